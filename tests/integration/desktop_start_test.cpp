// How the program starts, or refuses to, as a separate process: without a
// display it says so and writes nothing; a second copy on the same data
// folder says the game is already running.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_dir.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> everythingIn(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path());
  return out;
}

class DesktopStart : public ::testing::Test {
 protected:
  struct Run {
    int code = -1;
    std::string err;
  };
  void SetUp() override {
    dir = varnel::testing_support::freshTestDir("varnel-start");
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "data");
  }
  void TearDown() override {
    if (first > 0) {
      kill(first, SIGKILL);
      waitpid(first, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  // The program with these arguments and only the environment given (a
  // fresh home), standard input closed; waits for it to end.
  Run run(std::vector<std::string> args, std::vector<std::string> env) {
    env.push_back("HOME=" + (dir / "home").string());
    env.push_back("PATH=/usr/bin:/bin");
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    const pid_t pid = spawn(args, env, -1, dir / "stderr");
    // One that runs on (an unseen window) is ended: the start failed.
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return {-1, readAll(dir / "stderr")};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(dir / "stderr")};
  }
  pid_t spawn(std::vector<std::string> args, std::vector<std::string> env, int input, const fs::path& errors) {
    args.insert(args.begin(), VARNEL_BINARY);
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = input >= 0 ? input : ::open("/dev/null", O_RDONLY);
      dup2(in, STDIN_FILENO);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, STDERR_FILENO);
      const int out = ::open("/dev/null", O_WRONLY);
      dup2(out, STDOUT_FILENO);
      std::vector<char*> argv, envp;
      for (std::string& a : args) argv.push_back(a.data());
      for (std::string& e : env) envp.push_back(e.data());
      argv.push_back(nullptr);
      envp.push_back(nullptr);
      execve(VARNEL_BINARY, argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }

  fs::path dir;
  pid_t first = -1;
};

// Debian's SDL would fall back to its offscreen driver: the game would run
// unseen for ever and save that invisible window's size.
TEST_F(DesktopStart, WithoutADisplayItSaysSoAndWritesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    const char* says;
  };
  const std::vector<Case> cases = {
      {"no DISPLAY", {}, "no display"},
      {"a display with no server", {"DISPLAY=:9731"}, "the display :9731 cannot be reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto started = std::chrono::steady_clock::now();
    const Run r = run({"--play", "classic"}, c.env);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_TRUE(everythingIn(dir / "home").empty()) << "wrote " << everythingIn(dir / "home").front();
  }
}

TEST_F(DesktopStart, ASecondGameOnTheSameDataFolderSaysTheFirstIsRunning) {
  const std::vector<std::string> args = {"--headless", "--script", "-", "--data-dir", (dir / "data").string()};
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);  // the game must not hold the writing end
  first = spawn(args, {"ASAN_OPTIONS=detect_leaks=0", "HOME=" + (dir / "home").string()}, pipeEnds[0],
                dir / "first.stderr");
  close(pipeEnds[0]);
  // Running once it holds the lock: its process number is in the lock file.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (readAll(dir / "data" / "varnel.lock") != std::to_string(first) + "\n" &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(readAll(dir / "data" / "varnel.lock"), std::to_string(first) + "\n");

  const Run second = run(args, {});
  EXPECT_EQ(second.code, 1) << second.err;
  EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("process " + std::to_string(first)), std::string::npos) << second.err;

  // The first ends (its input closes); the next start plays.
  close(pipeEnds[1]);
  int status = 0;
  waitpid(first, &status, 0);
  first = -1;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const Run third = run(args, {});
  EXPECT_EQ(third.code, 0) << third.err;

  // A killed game holds nothing: the system lets its lock go.
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);  // the game must not hold the writing end
  first = spawn(args, {"ASAN_OPTIONS=detect_leaks=0"}, pipeEnds[0], dir / "first.stderr");
  close(pipeEnds[0]);
  while (readAll(dir / "data" / "varnel.lock") != std::to_string(first) + "\n" &&
         std::chrono::steady_clock::now() < end + std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  first = -1;
  close(pipeEnds[1]);
  EXPECT_EQ(run(args, {}).code, 0);
}

}  // namespace
