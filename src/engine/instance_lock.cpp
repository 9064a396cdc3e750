/*
 * Keeps a second game off a data folder by holding an flock on one open file in it. The descriptor
 * in fd_ stands for the lock: take() stores it, and closing it, in the destructor, on assignment
 * or in a later successful take(), lets the lock go. The process number in the file only feeds the
 * message of a refused start.
 */
#include "engine/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/own_files.h"

namespace plat {

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

InstanceLock& InstanceLock::operator=(InstanceLock&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.fd_;
    o.fd_ = -1;
  }
  return *this;
}

InstanceLock::Result InstanceLock::take(const std::filesystem::path& folder) {
  if (std::string problem = ownFolder(folder); !problem.empty()) return {Outcome::Unavailable, problem};
  const std::filesystem::path file = folder / kFileName;
  // No O_TRUNC here: the file may belong to a running holder, whose number has to stay readable.
  // O_CLOEXEC keeps an executed child from inheriting the descriptor and the lock with it.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) return {Outcome::Unavailable, "cannot open " + file.string() + ": " + std::strerror(errno)};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved first, since pread and close may overwrite errno.
    const int error = errno;
    // The holder wrote its process number into the file.
    char pid[32] = {};
    const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    if (error != EWOULDBLOCK)
      return {Outcome::Unavailable, "cannot lock " + file.string() + ": " + std::strerror(error)};
    // "4242\n" ends up as "process 4242"; an empty file or anything but digits becomes "another
    // process".
    std::string holder = n > 0 ? std::string(pid, size_t(n)) : std::string();
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    return {Outcome::HeldElsewhere, holder.find_first_not_of("0123456789") == std::string::npos && !holder.empty()
                                        ? "process " + holder
                                        : std::string("another process")};
  }
  // An earlier lock is dropped only once the new one is won, so a failed take leaves it held.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd_, 0) == 0) {
    const ssize_t written = ::pwrite(fd_, pid.data(), pid.size(), 0);
    (void)written;  // only a courtesy for the message of a second start
  }
  return {Outcome::Taken, {}};
}

}  // namespace plat
