/*
 * Loads a non-empty file by mapping it read only, or reads it whole into a heap array when mapping
 * is not possible, and records in mapped_ which of the two the destructor has to undo.
 */
#include "engine/file_bytes.h"

#include <fstream>

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace plat {

std::shared_ptr<const FileBytes> FileBytes::open(const std::filesystem::path& file) {
  std::shared_ptr<FileBytes> out(new FileBytes);
#ifndef __EMSCRIPTEN__
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  void* at = MAP_FAILED;
  // mmap refuses a length of zero. Whatever fails here leaves `at` at MAP_FAILED, and the stream
  // below gets its try.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    at = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  // The mapping outlives the descriptor closed above.
  if (at != MAP_FAILED) {
    out->data_ = static_cast<const unsigned char*>(at);
    out->size_ = size_t(st.st_size);
    out->mapped_ = true;
    return out;
  }
#endif
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  const std::streamoff size = in.tellg();
  if (size <= 0) return nullptr;
  auto* bytes = new unsigned char[size_t(size)];
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes), size)) {
    delete[] bytes;
    return nullptr;
  }
  out->data_ = bytes;
  out->size_ = size_t(size);
  return out;
}

FileBytes::~FileBytes() {
#ifndef __EMSCRIPTEN__
  if (mapped_) {
    munmap(const_cast<unsigned char*>(data_), size_);
    return;
  }
#endif
  delete[] data_;
}

}  // namespace plat
