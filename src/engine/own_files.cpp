/*
 * Reads and writes whole files through POSIX descriptors, refusing a link as the last part of the
 * path. Failed system calls are turned into text for the caller, where an empty string means
 * success. A write checks or makes the folder, opens it, and then does every step relative to that
 * descriptor: create a part file, fill it, close it and rename it over the target.
 */
#include "engine/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace plat {

namespace fs = std::filesystem;

namespace {

// Closes on every path out.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// Reads errno, so it has to run before another call can overwrite it.
std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

const char* kindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

// A write may take only some of the bytes, so the rest is offered again, also after a signal
// interrupts the call. A result of 0 counts as failure, which keeps the loop from spinning.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

bool isLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

FileText readOwnFile(const fs::path& file, std::size_t maxBytes) {
  FileText out;
  // No link followed, and no wait on a pipe's writer.
  Fd f(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (f.fd < 0) {
    if (errno == ENOENT) {
      out.missing = true;
      return out;
    }
    // This is the error O_NOFOLLOW produces when the last part of the path is a link.
    if (errno == ELOOP) {
      out.problem = "it is a link";
      return out;
    }
    out.problem = errnoText("cannot open it");
    return out;
  }
  struct stat st {};
  // Asks the open descriptor rather than the path, so the type and size belong to the very file
  // that is read below.
  if (::fstat(f.fd, &st) != 0) {
    out.problem = errnoText("cannot look at it");
    return out;
  }
  if (!S_ISREG(st.st_mode)) {
    out.problem = std::string("it is ") + kindOf(st.st_mode);
    return out;
  }
  if (st.st_size < 0 || std::size_t(st.st_size) > maxBytes) {
    out.problem =
        "it is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) + " it may hold";
    return out;
  }
  std::string text(std::size_t(st.st_size), '\0');
  std::size_t have = 0;
  while (have < text.size()) {
    const ssize_t n = ::read(f.fd, text.data() + have, text.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.problem = errnoText("cannot read it");
      return out;
    }
    if (n == 0) break;  // shrank meanwhile: what is there
    have += std::size_t(n);
  }
  text.resize(have);
  // Set only on success, so an empty file yields an empty string while a missing or refused one
  // yields no value.
  out.text = std::move(text);
  return out;
}

std::string ownFolder(const fs::path& folder) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(folder, ec);
  // Tested before is_directory so that a link to a folder is refused too. A status that cannot be
  // read counts as not existing, and create_directories then supplies the error.
  if (fs::is_symlink(st)) return folder.string() + " is a link; the game writes only into a folder of its own";
  if (fs::exists(st)) {
    if (!fs::is_directory(st)) return folder.string() + " is not a folder";
    return {};
  }
  fs::create_directories(folder, ec);
  if (ec) return "cannot make " + folder.string() + ": " + ec.message();
  return {};
}

std::string writeOwnFile(const fs::path& file, std::string_view bytes, std::string_view partSuffix) {
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  if (std::string problem = ownFolder(folder); !problem.empty()) return problem;
  // The folder itself is opened without following a link, and everything
  // below happens in it, so a link swapped in meanwhile is not followed either.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (dir.fd < 0) return errnoText("cannot open " + folder.string());
  const std::string name = file.filename().string();
  // The part file sits in the target's own folder, so the rename stays within one file system and
  // replaces the target in one step.
  const std::string part = name + std::string(partSuffix);
  int fd = -1;
  // The second round exists for a leftover part file: the first fails with EEXIST and removes it,
  // the next creates it afresh. If the name is taken again, the write gives up.
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::openat(dir.fd, part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    // A part file left behind (or a link put there): removed, never written through.
    if (fd < 0 && errno == EEXIST && attempt == 0) ::unlinkat(dir.fd, part.c_str(), 0);
  }
  if (fd < 0) return errnoText("cannot make " + (folder / part).string());
  const bool wrote = writeAll(fd, bytes);
  // close stands first so that it runs even after a failed write; an error it reports also counts
  // as a failed write.
  if (::close(fd) != 0 || !wrote) {
    const std::string problem = errnoText("cannot write " + (folder / part).string());
    ::unlinkat(dir.fd, part.c_str(), 0);
    return problem;
  }
  if (::renameat(dir.fd, part.c_str(), dir.fd, name.c_str()) != 0) {
    const std::string problem = errnoText("cannot rename " + (folder / part).string());
    ::unlinkat(dir.fd, part.c_str(), 0);
    return problem;
  }
  return {};
}

}  // namespace plat
