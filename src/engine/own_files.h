#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The game's own files (settings, cached pictures, the lock) in its own
// folders, read and written without following a link out of them and
// without trusting what is there: a link, a FIFO, a device or a file past
// its size limit is refused with a reason, never opened as a file.

// Small files: the window settings and the like.
inline constexpr std::size_t kSmallFileLimit = 64 * 1024;

struct FileText {
  std::optional<std::string> text;  // empty: missing or refused
  bool missing = false;             // nothing there (not an error)
  std::string problem;              // why it was refused or unreadable
};
// A regular file of at most maxBytes, read whole.
FileText readOwnFile(const std::filesystem::path& file, std::size_t maxBytes = kSmallFileLimit);

// Writes the bytes to a part file made afresh beside `file` (exclusive
// create; a part file left by an earlier run, or a link in its place, is
// removed first), then renames it over `file`: a reader sees the old file
// or the new one, and a link where `file` was is replaced, not written
// through. `partSuffix` tells writers of one folder apart. Empty when
// written, else why not.
std::string writeOwnFile(const std::filesystem::path& file, std::string_view bytes,
                         std::string_view partSuffix = ".part");

// Makes the folder when it is missing (its parents too). Empty when it is a
// folder of its own; else why not (a link, a file, no permission).
std::string ownFolder(const std::filesystem::path& folder);

// True when the path itself (not what it points to) is a symbolic link.
bool isLink(const std::filesystem::path& path);

}  // namespace plat
