// A headless run that is asked to end (SIGTERM, as a service manager or a
// terminal would) hears the focus go first and ends cleanly.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

TEST(HeadlessSignal, SigtermWhileWaitingForCommandsSavesThroughFocusLoss) {
  fs::path dir = fs::temp_directory_path() / ("varnel-signal-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::path err = dir / "stderr.txt";
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    FILE* e = freopen(err.c_str(), "w", stderr);
    (void)e;
    execl(VARNEL_BINARY, VARNEL_BINARY, "--headless", "--script", "-", "--seed", "3", "--data-dir", dir.c_str(),
          nullptr);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  // One command, then the run waits on standard input.
  const char cmd[] = "prefs set probe 1\n";
  ASSERT_EQ(write(in[1], cmd, sizeof cmd - 1), ssize_t(sizeof cmd - 1));
  // The answer line, however the pipe splits it.
  std::string answer;
  char c = 0;
  while (answer.size() < 16 && read(out[0], &c, 1) == 1) {
    answer += c;
    if (c == '\n') break;
  }
  EXPECT_EQ(answer, "ok\n");

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  pid_t done = 0;
  // Sanitized builds on a busy machine can take a while to wind down.
  for (int i = 0; i < 400 && (done = waitpid(pid, &status, WNOHANG)) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the run did not end after SIGTERM";
  }
  close(in[1]);
  close(out[0]);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::stringstream log;
  log << std::ifstream(err).rdbuf();
  EXPECT_NE(log.str().find("Focus lost"), std::string::npos) << log.str();
  // The value set in memory was made durable on the way out.
  std::string again = std::string("printf 'prefs get probe\\n' | ") + VARNEL_BINARY + " --headless --data-dir " +
                      dir.string() + " 2>/dev/null";
  std::string read;
  if (FILE* p = popen(again.c_str(), "r")) {
    char buf[64] = {};
    while (fgets(buf, sizeof buf, p)) read += buf;
    pclose(p);
  }
  EXPECT_EQ(read, "1\n");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
