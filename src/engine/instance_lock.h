#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace plat {

// One running game per data folder: a lock on a file in it, held while the
// game runs and let go by the system however the process ends (a crash or a
// kill included), so a lock is never stale.
class InstanceLock {
 public:
  enum class Outcome { Taken, HeldElsewhere, Unavailable };
  struct Result {
    Outcome outcome;
    std::string problem;  // HeldElsewhere: who holds it; Unavailable: why there is none
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(InstanceLock&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  InstanceLock& operator=(InstanceLock&& o) noexcept;
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock on `folder`/varnel.lock (the folder is made when missing).
  // Unavailable (a read-only folder, a link in the lock's place) leaves the
  // game to run without one: only another game holding it keeps it out.
  Result take(const std::filesystem::path& folder);
  bool held() const { return fd_ >= 0; }

  static constexpr const char* kFileName = "varnel.lock";

 private:
  int fd_ = -1;
};

}  // namespace plat
