/*
 * Wraps the system's file calls for the jobs the program needs: making names valid and unique,
 * testing and creating paths, walking and copying folder trees, reading files, measuring free disk
 * space and running another process. The existence tests follow symbolic links, while the folder
 * walks check for real folders and do not descend through links. Failure is reported by a false
 * result or a length of -1, though copying a tree reports nothing and CanOpenFile throws for a
 * missing file. The only shared state is the callback used while a process runs, guarded by a
 * mutex.
 */
#include "plugin/base/FileOperations.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/base/Process.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "plugin/base/Folders.h"
#include "engine/support/TextHelpers.h"

namespace {

const char kForbiddenFileNameChars[] = "\\/:*?\"<>|";

std::mutex g_pumpMutex;
std::function<void()> g_pump;

// Follows symbolic links, so a dangling link counts as missing here but not in EntryExists.
bool PathExists(const CString& path) {
  struct stat st;
  return !path.IsEmpty() && ::stat(path, &st) == 0;
}

// True when a directory entry of that name exists, also a dangling symbolic link.
bool EntryExists(const CString& path) {
  struct stat st;
  return !path.IsEmpty() && ::lstat(path, &st) == 0;
}

// True for a folder, but not for a symbolic link to one (so that walks cannot loop).
bool IsRealFolder(const CString& path) {
  struct stat st;
  return ::lstat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// True when `inner` is `outer` or lies inside it (both resolved).
bool IsSameOrInside(const CString& inner, const CString& outer) {
  char a[PATH_MAX], b[PATH_MAX];
  // Resolving removes links and dot parts so that the texts can be compared. It fails for a path
  // that does not exist, and the answer is then false.
  if (!::realpath(inner, a) || !::realpath(outer, b)) return false;
  size_t n = std::strlen(b);
  // The character after the prefix must end a path part: "/a/bc" is not inside "/a/b", but
  // "/a/b/c" is. The root needs its own case, as its single slash is already part of the prefix.
  return std::strncmp(a, b, n) == 0 && (a[n] == 0 || a[n] == '/' || (n == 1 && b[0] == '/'));
}

// The entry names of a folder other than "." and "..", in byte order.
std::vector<std::string> ListFolder(const CString& folder) {
  std::vector<std::string> names;
  if (folder.IsEmpty()) return names;
  DIR* dir = ::opendir(folder);
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  ::closedir(dir);
  // readdir promises no order, so sorting makes walks repeatable. The names are complete and the
  // folder closed before callers recurse, so deep trees do not pile up open handles.
  std::sort(names.begin(), names.end());
  return names;
}

bool CopyFile(const CString& source, const CString& target, bool overwrite) {
  int in = ::open(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  ::fstat(in, &st);
  // Without overwrite, O_EXCL makes the open itself fail if the entry exists, with no separate
  // test beforehand.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL);
  // A newly created file takes the source's permission bits, less the process's umask, so a copied
  // program stays executable.
  int out = ::open(target, flags, st.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // A write may take fewer bytes than offered: if 40000 of 65536 go out, the next round offers
    // the remaining 25536 from offset 40000.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // Some write errors surface only on closing, so that result counts too. The close stands first
  // in the expression so that it also runs after a failed copy.
  ok = (::close(out) == 0) && ok;
  return ok;
}

}  // namespace

CString MakeValidFileName(const CString& name) {
  static const char* const kReserved[] = {"con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4",
                                          "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3",
                                          "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
  CString base = name;
  // Windows reserves these device names with an extension as well, so the extension is set aside
  // for the test. The lower-case copy serves only the comparison: "CON" becomes "fn_CON".
  CString extension = SplitOffExtension(base);
  CString lower = base;
  lower.MakeLower();
  for (const char* reserved : kReserved) {
    if (lower == reserved) {
      base = "fn_" + base;
      break;
    }
  }
  CString result = base + extension;
  // Characters are replaced rather than removed, so "a/b?" becomes "a_b_" and the length stays the
  // same.
  for (const char* c = "\\/:*?\"<>|\t\n\r"; *c; ++c) result.Replace(*c, '_');
  return result;
}

// Changes name in place and leaves the extension for the caller to add. If "take.wav" and
// "take-1.wav" exist, "take" becomes "take-2"; counting always starts from the cleaned base, so
// suffixes do not pile up. With an empty folder the name is only cleaned.
void MakeUniqueFilePath(const CString& folder, CString& name, const CString& extension) {
  RemoveChars(name, kForbiddenFileNameChars);
  if (folder.IsEmpty()) return;
  const CString base = name;
  for (int counter = 1; EntryExists(JoinPath(folder, name + extension)); ++counter) name = FormatString("%s-%d", base.GetString(), counter);
}

bool FolderExists(const CString& path) {
  struct stat st;
  return !path.IsEmpty() && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const CString& path) {
  struct stat st;
  // Anything that is not a folder counts as a file, devices and pipes included.
  return !path.IsEmpty() && ::stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

bool CanOpenFile(const CString& path) {
  // The caller must already know that the file exists; false is kept for a file that is there but
  // cannot be opened.
  if (!FileExists(path)) throw CTextException("Assumed existing file, actually doesn't exist");
  CFile file;
  if (!file.Open(path.str(), CFile::modeRead | CFile::shareDenyWrite)) return false;
  file.Close();
  return true;
}

bool CreateFolderPath(const CString& path) {
  if (path.IsEmpty()) return false;
  // True means something was already at this path, be it a folder or a file. After creating
  // folders the result is false, so false alone does not signal failure.
  if (PathExists(path)) return true;
  // Starts at 1 to skip a leading slash. For "/a/b/c" the loop makes "/a" and "/a/b", and the call
  // after it makes the last folder.
  for (int i = 1; i < path.GetLength(); ++i) {
    if (path[i] != '/' && path[i] != '\\') continue;
    CString part = path.Left(i);
    if (!PathExists(part)) ::mkdir(part, 0777);
  }
  ::mkdir(path, 0777);
  return false;
}

// The target folder must already exist, since only folders below it are created. Existing
// subfolders are merged into, and a file that fails to copy does not stop the rest.
void CopyFolderTree(const CString& source, const CString& target, bool overwrite) {
  if (source.IsEmpty() || target.IsEmpty()) return;
  // A target inside the source would be copied into itself without end.
  if (IsSameOrInside(target, source)) return;
  for (const std::string& name : ListFolder(source)) {
    CString from = JoinPath(source, name.c_str());
    CString to = JoinPath(target, name.c_str());
    // This test follows links, so a link to a folder lands here and is skipped, while a link to a
    // file goes to CopyFile, which copies the content it points to.
    if (FolderExists(from)) {
      if (!IsRealFolder(from)) continue;  // links to folders are not followed
      ::mkdir(to, 0777);
      CopyFolderTree(from, to, overwrite);
    } else {
      CopyFile(from, to, overwrite);
    }
  }
}

void EnumerateSubfolders(const CString& folder, std::vector<CString>& paths, std::vector<int>& depths,
                         int& depthCounter) {
  for (const std::string& name : ListFolder(folder)) {
    CString path = JoinPath(folder, name.c_str());
    // Symbolic links to folders are not followed, so a link cycle cannot recurse forever.
    if (!IsRealFolder(path)) continue;
    // Parents come before their children, and the counter is back at the caller's value on return.
    // Starting from 0, a folder a holding b, followed by c, gives depths 1, 2, 1. Both vectors are
    // appended to and stay parallel.
    ++depthCounter;
    paths.push_back(path);
    depths.push_back(depthCounter);
    EnumerateSubfolders(path, paths, depths, depthCounter);
    --depthCounter;
  }
}

void ReadFileIntoBuffer(const CString& path, void* buffer, int& length) {
  CFile file;
  if (!buffer || length <= 0 || !FileExists(path) ||
      !file.Open(path.str(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyWrite)) {
    length = -1;
    return;
  }
  try {
    uint64_t size = file.GetLength();
    // length comes in as the buffer's capacity and goes out as the bytes read. The minimum is
    // taken in 64 bits, so a file over 4 GB is cut to the capacity before narrowing. An empty file
    // gives 0, not -1, and no terminating zero is added.
    unsigned wanted = static_cast<unsigned>(std::min<uint64_t>(size, static_cast<uint64_t>(length)));
    length = static_cast<int>(file.Read(buffer, wanted));
  } catch (const CFileException&) {
    length = -1;
  }
}

bool ReadTextFile(const CString& path, CString& text) {
  CFile file;
  if (!FileExists(path) || !file.Open(path.str(), CFile::modeRead | CFile::shareDenyWrite)) return false;
  // The text ends at the first zero byte of the whole file, wherever the reads split it.
  std::string bytes;
  try {
    char piece[4096];
    for (;;) {
      unsigned n = file.Read(piece, sizeof piece);
      bytes.append(piece, n);
      // A short read marks the end; a file of exactly 4096 bytes takes a second read that returns
      // 0.
      if (n < sizeof piece) break;
    }
  } catch (const CFileException&) {
  }
  const size_t zero = bytes.find('\0');
  // Appends to whatever text already holds. After a read error the bytes gathered so far are still
  // delivered and the result is true.
  text.Append(bytes.data(), static_cast<int>(zero == std::string::npos ? bytes.size() : zero));
  return true;
}

void DiskFreeSpaceFromBytes(uint64_t freeBytes, int& kb, int& mb, float& gb) {
  // Capped so the count fits an int. All three results derive from the capped value, so they top
  // out at 2147483647 KB, 2097151 MB and about 2048 GB.
  uint64_t kilobytes = std::min<uint64_t>(freeBytes / 1024, INT_MAX);
  kb = static_cast<int>(kilobytes);
  mb = kb / 1024;
  gb = static_cast<float>(kb) / 1048576.0f;
}

bool GetDiskFreeSpaceKB(const CString& path, int& kb, int& mb, float& gb) {
  struct statvfs vfs;
  if (path.IsEmpty() || ::statvfs(path, &vfs) != 0) return false;
  // Widened before multiplying, so large block counts do not overflow a narrower type.
  DiskFreeSpaceFromBytes(static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize, kb, mb, gb);
  return true;
}

CString RunProcessCaptureOutput(const CString& program, const std::vector<CString>& arguments,
                                const CString& folder, bool pumpMessages) {
  std::vector<std::string> args;
  for (const CString& a : arguments) args.push_back(a.str());
  std::function<void()> idle;
  if (pumpMessages) {
    std::lock_guard<std::mutex> lock(g_pumpMutex);
    // Copying the callback releases the lock before the process starts, so SetProcessWaitPump is
    // not blocked for the whole run. A new callback takes effect from the next run.
    idle = g_pump;
  }
  return CString(RunProcess(program.str(), args, folder.str(), idle).output);
}

// An empty function removes the callback. Whatever it captures must stay valid until it is
// replaced and runs holding a copy have ended.
void SetProcessWaitPump(std::function<void()> pump) {
  std::lock_guard<std::mutex> lock(g_pumpMutex);
  g_pump = std::move(pump);
}
