#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace varnel::server::test {

// A server program of the tests' own, started on 127.0.0.1 with a port the
// system picks, its log in a file. Ended (SIGKILL) when it goes out of scope.
class ServerProcess {
 public:
  ServerProcess(const std::string& binary, const std::vector<std::string>& args, const std::string& logFile);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  bool started() const { return port_ != 0; }
  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Resident memory in kB, from /proc.
  long rssKb() const;
  void kill9();
  // SIGTERM and wait; the exit status, or -1.
  int terminate();

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
};

// The varnel-server of this build.
std::string serverBinary();

}  // namespace varnel::server::test
