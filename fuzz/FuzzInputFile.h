#pragma once
// A file that holds the current fuzz input, for readers that take a path. The bytes go into an
// anonymous memory file, named through /proc/self/fd, so nothing is left on disk and no two
// fuzzing processes share a file. Header-only: each target program makes its own.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tw::fuzz {

class FuzzInputFile {
 public:
  explicit FuzzInputFile(const char* name) : m_fd(memfd_create(name, MFD_CLOEXEC)) {
    if (m_fd < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
  }
  ~FuzzInputFile() { ::close(m_fd); }
  FuzzInputFile(const FuzzInputFile&) = delete;
  FuzzInputFile& operator=(const FuzzInputFile&) = delete;

  // Replaces the file's contents with the bytes and answers its path.
  const std::string& Write(const uint8_t* data, size_t size) {
    if (::ftruncate(m_fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(m_fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
    return m_path;
  }
  const std::string& Path() const { return m_path; }

 private:
  int m_fd;
  std::string m_path;
};

}  // namespace tw::fuzz
