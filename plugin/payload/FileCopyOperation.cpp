/*
 * Copies files pairwise from two zero-separated path lists. AddPath extends a list, and Run splits
 * both lists again and copies pair by pair, stopping at the first error. The m_flags value is read
 * when Run starts copying, so it has to be set before that call.
 */
#include "plugin/payload/FileCopyOperation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// The first empty path ends the list. For the bytes a, 0, b, 0, 0 the paths start at 0 and 2, and
// the zero at 4 stops the loop.
std::vector<std::string> Paths(const std::vector<char>& list) {
  std::vector<std::string> paths;
  size_t at = 0;
  while (at < list.size() && list[at] != '\0') {
    std::string path(&list[at]);
    at += path.size() + 1;
    paths.push_back(std::move(path));
  }
  return paths;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, since repeating it might never end.
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Copies one file; 0 or the error number.
int CopyOne(const std::string& source, const std::string& target, bool filesOnly) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  // The type and mode come from the open descriptor, so they belong to the very file that is read
  // below, even if the path is replaced meanwhile.
  if (fstat(in, &st) != 0) {
    const int error = errno;
    close(in);
    return error;
  }
  if (filesOnly && !S_ISREG(st.st_mode)) {
    close(in);
    return EISDIR;
  }
  // A link put where the target should be is not followed.
  const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, st.st_mode & 07777);
  if (out < 0) {
    const int error = errno;
    close(in);
    return error;
  }
  int result = 0;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = errno;
    if (n <= 0) break;
    if (!WriteAll(out, buffer.data(), static_cast<size_t>(n))) {
      // A zero-byte write need not set errno, and a result of 0 would pass for success, hence EIO.
      result = errno ? errno : EIO;
      break;
    }
  }
  // The mode given to open is cut by the umask and ignored for an existing file, so the bits are
  // set again here.
  if (result == 0 && fchmod(out, st.st_mode & 07777) != 0) result = errno;
  close(in);
  // Closing can report a delayed write error; it counts only when no earlier error is held.
  if (close(out) != 0 && result == 0) result = errno;
  return result;
}

}  // namespace

void CFileCopyOperation::AddPath(int list, const CString& path) {
  std::vector<char>& buffer = list == kSources ? m_sources : m_targets;
  if (!buffer.empty()) buffer.pop_back();  // the list's final zero moves behind the new path
  const std::string& text = path.str();
  buffer.insert(buffer.end(), text.begin(), text.end());
  buffer.push_back('\0');
  buffer.push_back('\0');
}

int CFileCopyOperation::Run() {
  m_aborted = false;
  const std::vector<std::string> sources = Paths(m_sources);
  const std::vector<std::string> targets = Paths(m_targets);
  if (sources.empty() || sources.size() != targets.size()) return EINVAL;
  for (size_t k = 0; k < sources.size(); ++k)
    if (const int error = CopyOne(sources[k], targets[k], (m_flags & FOF_FILESONLY) != 0)) return error;
  return 0;
}
