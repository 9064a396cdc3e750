/*
 * Runs a server program as a child process and learns its port from what it first prints. The
 * constructor blocks until a full line, the end of the child's output or 30 seconds; port_ stays 0
 * if no port was read. pid_ is positive only while there is a child still to be reaped, and both
 * kill9 and terminate reset it after waiting.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace varnel::server::test {

ServerProcess::ServerProcess(const std::string& binary, const std::vector<std::string>& args,
                             const std::string& logFile) {
  int out[2];
  if (pipe(out) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(out[1], 1);
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (log >= 0) dup2(log, 2);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // Reached only if execv fails; _exit skips the exit handlers and buffered output copied from
    // the parent at fork.
    _exit(127);
  }
  // With this end still open in the parent, read would never report end of file when the child
  // dies.
  close(out[1]);
  // The first line says where it listens: "... listening on http://127.0.0.1:PORT".
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    // Waiting in steps of 200 ms keeps the deadline in force for a child that prints nothing.
    if (poll(&p, 1, 200) <= 0) continue;
    char c[256];
    const ssize_t n = read(out[0], c, sizeof c);
    if (n <= 0) break;
    line.append(c, std::size_t(n));
  }
  close(out[0]);
  const auto colon = line.rfind(':');
  if (line.find("listening on") != std::string::npos && colon != std::string::npos)
    port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
}

ServerProcess::~ServerProcess() { kill9(); }

long ServerProcess::rssKb() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  std::string key;
  while (in >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      in >> kb;
      return kb;
    }
  }
  return -1;
}

void ServerProcess::kill9() {
  // Without this guard kill(-1) would signal every process this user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

int ServerProcess::terminate() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once reaped, the pid may be reused, so the destructor must not signal it.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    usleep(20000);
  }
  kill9();
  return -1;
}

std::string serverBinary() { return VARNEL_SERVER; }

}  // namespace varnel::server::test
