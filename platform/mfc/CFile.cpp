/*
 * Reads and writes bytes through a C stdio stream, or through a growable vector with its own
 * position, behind one set of virtual calls. A disk file must be open before Read, Write, Seek or
 * SetLength, which otherwise throw invalidFile, while GetLength and GetPosition then return 0. The
 * memory variant needs no opening. ReadWholeFile stands apart: it works on a raw descriptor and
 * reports failure through its result.
 */
#include "platform/mfc/CFile.h"

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

CFile::CFile(const std::string& path, unsigned flags) {
  CFileException error;
  if (!Open(path, flags, &error)) throw error;
}

CFile::~CFile() {
  // Calls fclose directly because Close can throw, which a destructor must not do. The result is
  // dropped, so a caller that must learn of a failed last write calls Close first.
  if (m_file) std::fclose(m_file);
}

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error) {
  Close();
  m_path = path;
  unsigned access = flags & 3;
  const char* mode = "rb";
  if (access == modeRead) {
    mode = "rb";
  } else if (flags & modeCreate) {
    if (flags & modeNoTruncate) {
      // Create when missing, keep the contents otherwise.
      std::FILE* probe = std::fopen(path.c_str(), "ab");
      if (probe) std::fclose(probe);
      // The probe only makes the file exist. Append mode would force each write to the end, so the
      // real stream uses r+b, which starts at 0 and can write anywhere.
      mode = "r+b";
    } else {
      mode = access == modeWrite ? "wb" : "w+b";
    }
  } else {
    mode = "r+b";
  }
  m_file = std::fopen(path.c_str(), mode);
  if (!m_file) {
    // Saved at once, since building the exception's strings may change errno.
    int os = errno;
    if (error) {
      int cause = os == ENOENT ? CFileException::fileNotFound
                  : (os == EACCES || os == EPERM) ? CFileException::accessDenied
                  : CFileException::genericException;
      *error = CFileException(cause, os, path);
    }
    return false;
  }
  struct stat st {};
  // On Linux fopen can open a directory for reading and only the later reads fail, so it is
  // refused here.
  if (fstat(fileno(m_file), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(m_file);
    m_file = nullptr;
    if (error) *error = CFileException(CFileException::accessDenied, EISDIR, path);
    return false;
  }
  return true;
}

unsigned CFile::Read(void* buffer, unsigned count) {
  if (!m_file) throw CFileException(CFileException::invalidFile, 0, m_path);
  size_t n = std::fread(buffer, 1, count, m_file);
  // A short count alone means end of file; it takes the stream's error flag to make it an
  // exception.
  if (n < count && std::ferror(m_file)) throw CFileException(CFileException::hardIO, errno, m_path);
  return static_cast<unsigned>(n);
}

void CFile::Write(const void* buffer, unsigned count) {
  if (!m_file) throw CFileException(CFileException::invalidFile, 0, m_path);
  if (count && std::fwrite(buffer, 1, count, m_file) != count) {
    // The stream buffers, so a full disk may surface only in Flush or Close, which report hardIO.
    throw CFileException(errno == ENOSPC ? CFileException::diskFull : CFileException::hardIO, errno, m_path);
  }
}

uint64_t CFile::Seek(int64_t offset, unsigned from) {
  if (!m_file) throw CFileException(CFileException::invalidFile, 0, m_path);
  int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
  if (fseeko(m_file, offset, whence) != 0) throw CFileException(CFileException::badSeek, errno, m_path);
  return static_cast<uint64_t>(ftello(m_file));
}

uint64_t CFile::GetLength() const {
  if (!m_file) return 0;
  // fstat sees only what has reached the descriptor, not bytes still in the stream's buffer.
  std::fflush(m_file);
  struct stat st {};
  if (fstat(fileno(m_file), &st) != 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

void CFile::SetLength(uint64_t length) {
  if (!m_file) throw CFileException(CFileException::invalidFile, 0, m_path);
  // Bytes left in the buffer would be written after the cut and could lengthen the file again.
  std::fflush(m_file);
  if (ftruncate(fileno(m_file), static_cast<off_t>(length)) != 0) {
    throw CFileException(CFileException::hardIO, errno, m_path);
  }
}

uint64_t CFile::GetPosition() const {
  if (!m_file) return 0;
  return static_cast<uint64_t>(ftello(m_file));
}

void CFile::Flush() {
  if (m_file && std::fflush(m_file) != 0) throw CFileException(CFileException::hardIO, errno, m_path);
}

void CFile::Close() {
  if (m_file) {
    std::FILE* f = m_file;
    // Cleared before fclose, which gives up the stream even when it fails; the destructor then
    // cannot close it twice.
    m_file = nullptr;
    if (std::fclose(f) != 0) throw CFileException(CFileException::hardIO, errno, m_path);
  }
}

CMemFile::CMemFile(unsigned) {}

CMemFile::CMemFile(const void* data, size_t size)
    : m_data(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

unsigned CMemFile::Read(void* buffer, unsigned count) {
  // Seek may leave the position past the end, where the unsigned subtraction below would wrap.
  if (m_position >= m_data.size()) return 0;
  uint64_t n = std::min<uint64_t>(count, m_data.size() - m_position);
  std::memcpy(buffer, m_data.data() + m_position, n);
  m_position += n;
  return static_cast<unsigned>(n);
}

void CMemFile::Write(const void* buffer, unsigned count) {
  if (!count) return;
  // Writing 3 bytes at position 6 of a 4-byte file resizes it to 9, and bytes 4 and 5 become zero.
  if (m_position + count > m_data.size()) m_data.resize(m_position + count);
  std::memcpy(m_data.data() + m_position, buffer, count);
  m_position += count;
}

uint64_t CMemFile::Seek(int64_t offset, unsigned from) {
  int64_t base = from == begin ? 0 : from == current ? static_cast<int64_t>(m_position) : static_cast<int64_t>(m_data.size());
  int64_t target = base + offset;
  if (target < 0) throw CFileException(CFileException::badSeek);
  m_position = static_cast<uint64_t>(target);
  return m_position;
}

void CMemFile::SetLength(uint64_t length) {
  m_data.resize(length);
  if (m_position > length) m_position = length;
}

void CMemFile::Attach(std::vector<uint8_t> data) {
  m_data = std::move(data);
  m_position = 0;
}

std::vector<uint8_t> CMemFile::Detach() {
  std::vector<uint8_t> out;
  out.swap(m_data);
  m_position = 0;
  return out;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.clear();
  // A regular file gets room for its size up front (plug-ins run to tens of megabytes). The bytes
  // pass through a small buffer that stays in the cache and are appended: sizing the vector first
  // would zero all of it only to overwrite it, one more pass over the whole file. They are copied
  // with memcpy, not a range insert: that one moves them with memmove, which the address-checked
  // build's run time does a byte at a time.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
  std::vector<uint8_t> chunk(size_t{1} << 18);
  ssize_t n = 0;
  for (;;) {
    n = ::read(fd, chunk.data(), chunk.size());
    // A signal interrupted the read before any data came, so it is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(n));
    std::memcpy(out.data() + at, chunk.data(), static_cast<size_t>(n));
  }
  ::close(fd);
  // Zero means the end was reached. After a read error, out keeps the bytes read so far.
  return n == 0;
}
