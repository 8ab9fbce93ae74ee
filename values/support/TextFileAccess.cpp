/*
 * Resolves, reads and replaces text files, creates folder chains and reports free disk space.
 * Saving goes through a temporary file beside the target, which is renamed over it only after
 * writing, flushing and closing have all succeeded. Those three steps run through a replaceable
 * layer held in an atomic pointer; opening, reading and renaming call the system directly.
 */
#include "values/support/TextFileAccess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

#include "platform/base/PathParts.h"

namespace {

ITextFileLayer g_systemTextFileLayer;
std::atomic<ITextFileLayer*> g_textFileLayer{&g_systemTextFileLayer};


std::string TextPathFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

ssize_t ITextFileLayer::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int ITextFileLayer::Flush(int fd) { return ::fsync(fd); }
int ITextFileLayer::Close(int fd) { return ::close(fd); }

ITextFileLayer* SetTextFileLayer(ITextFileLayer* layer) {
  ITextFileLayer* old = g_textFileLayer.exchange(layer ? layer : &g_systemTextFileLayer);
  // The built-in layer is reported as null, and null selects it again, so passing the returned
  // value back restores the previous state either way.
  return old == &g_systemTextFileLayer ? nullptr : old;
}

CString ResolveTextFilePath(const CString& name, const CString& baseFolder) {
  const std::string& text = name.str();
  if (text.empty()) return CString();
  const bool absolute = text[0] == '/' || text[0] == '\\';
  if (!absolute && baseFolder.IsEmpty()) return CString();
  std::vector<std::string> kept;
  // Appends the parts of a path to kept and resolves dots on the way: base "/a/b" with name
  // "../c.txt" leaves "a" and "c.txt", giving "/a/c.txt". A ".." with nothing left to remove is
  // ignored, so the result cannot climb above the root.
  auto take = [&kept](const std::string& path) {
    for (const std::string& part : SplitPathParts(path)) {
      if (part.empty() || part == ".") continue;
      if (part == "..") {
        if (!kept.empty()) kept.pop_back();
        continue;
      }
      kept.push_back(part);
    }
  };
  if (!absolute) take(baseFolder.str());
  take(text);
  // A name that ends in a separator names a folder, not a file.
  if (kept.empty() || text.back() == '/' || text.back() == '\\') return CString();
  std::string path;
  for (const std::string& part : kept) path += "/" + part;
  return CString(path);
}

CString TextFileFolder(const CString& path) { return CString(TextPathFolder(path.str())); }

bool ReadWholeTextFile(const CString& path, CString& text) {
  if (path.IsEmpty()) return false;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // A folder can also be opened read-only, so the file type is checked on the open descriptor
  // before reading.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string bytes;
  char piece[65536];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(piece, static_cast<size_t>(n));
  }
  ::close(fd);
  // The text ends at the first zero byte; what follows it in the file is dropped. The result is
  // appended to what the caller's text already holds.
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  text += CString(std::move(bytes));
  return true;
}

bool GetFreeSpaceKB(const CString& folder, int& kb) {
  struct statvfs vfs;
  if (folder.IsEmpty() || ::statvfs(folder, &vfs) != 0) return false;
  const unsigned long long bytes = static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize;
  // Capped because the count may exceed an int: 4 TiB free is 4294967296 KB and is reported as
  // 2147483647.
  kb = static_cast<int>(std::min<unsigned long long>(bytes / 1024, INT_MAX));
  return true;
}

void CreateFoldersAlong(const CString& folder) {
  const std::string& path = folder.str();
  // Starts at 1 to pass over a leading slash, and runs to the size so that the last part is made
  // too: "/a/b" creates "/a" at 2 and "/a/b" at 4.
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    ::mkdir(path.substr(0, at).c_str(), 0777);  // an existing part just fails
  }
}

bool ReplaceFileContent(const CString& path, const std::string& bytes) {
  static std::atomic<unsigned> counter{0};
  const std::string target = path.str();
  const std::string folder = TextPathFolder(target);
  // A target without any slash has no folder part and is refused.
  if (target.empty() || folder.empty()) return false;
  // Loaded once, so one save uses the same layer for all its steps even if another is set
  // meanwhile.
  ITextFileLayer* layer = g_textFileLayer.load();
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    char suffix[64];
    // The process number separates running programs and the atomic counter separates saves within
    // one, so concurrent saves get different names.
    std::snprintf(suffix, sizeof suffix, ".saving-%d-%u", static_cast<int>(::getpid()), counter++);
    temporary = target + suffix;
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL refuses an existing file, such as one left by an earlier process with the same
    // number; the next count is then tried. Other errors end the save at once.
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  // A replaced file keeps its permissions.
  struct stat old;
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  bool ok = true;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = layer->Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    // A write may take fewer bytes than offered, so the loop continues from the count written so
    // far.
    done += static_cast<size_t>(n);
  }
  // The call stands before "&& ok" here and below so that it runs even after a failed write;
  // otherwise the descriptor would stay open.
  ok = layer->Flush(fd) == 0 && ok;
  ok = layer->Close(fd) == 0 && ok;
  // The temporary file lies in the target's folder, so the rename replaces the old file in one
  // step, and until then the old content stays intact.
  if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}
