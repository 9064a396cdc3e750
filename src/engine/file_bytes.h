#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>

namespace plat {

// A file's bytes, read only, shared by whoever holds them. Mapped from the
// system's file cache where it can be, so only the pages read are loaded
// (a font of hundreds of kilobytes, of which a screen's labels touch a few
// tables and glyphs); read whole where it cannot.
class FileBytes {
 public:
  // Null when the file cannot be read or is empty.
  static std::shared_ptr<const FileBytes> open(const std::filesystem::path& file);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  FileBytes() = default;
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace plat
