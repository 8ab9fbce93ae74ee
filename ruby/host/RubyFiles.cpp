/*
 * Finds the program's data and application folders and does plain file work with quiet failure:
 * file system calls take an error code instead of throwing, and problems come back as false, an
 * empty string or a shorter list. An empty folder passes through Join as an empty path, which the
 * readers, writers and listers turn down, so callers can chain these functions without checking in
 * between.
 */
#include "ruby/host/RubyFiles.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"

namespace fs = std::filesystem;

namespace rubyfiles {

namespace {

// An absolute value of an environment variable, else empty.
std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  // The XDG rules have relative paths ignored, so these count as unset.
  return value && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string AppDataFolder() {
  std::string data = AbsoluteEnv("XDG_DATA_HOME");
  if (data.empty()) {
    const std::string home = AbsoluteEnv("HOME");
    if (home.empty()) return std::string();
    data = home + "/.local/share";
  }
  const std::string folder = data + "/" + GetProductName();
  std::error_code error;
  fs::create_directories(folder, error);
  // Returned even when it could not be created; a later read or write then fails.
  return folder;
}

std::string ApplicationFolder() {
  if (RunMode != ERunMode::Editor) return std::string();
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink adds no terminating zero, so the string is built from the length it returns.
  return n > 0 ? FolderOf(std::string(buffer, static_cast<size_t>(n))) : std::string();
}

std::string PluginFolder() { return FolderOf(GetPluginFilePath()); }

std::string FolderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string NameOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder.empty() ? std::string() : folder + "/" + name;
}

bool MakeFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code error;
  fs::create_directories(path, error);
  return IsFolder(path);
}

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

void ListSubfolders(const std::string& folder, int depth, std::vector<std::pair<std::string, int>>& out) {
  if (folder.empty()) return;
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code e;
    // is_directory follows links, so links are dropped separately; one pointing to a parent would
    // otherwise send the recursion round in circles.
    if (it->is_directory(e) && !it->is_symlink(e)) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // From depth 0, folder A with x inside and folder B give A at 1, A/x at 2, B at 1.
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    out.emplace_back(path, depth + 1);
    ListSubfolders(path, depth + 1, out);
  }
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code e;
    const std::string name = it->path().filename().string();
    // The length check keeps the subtraction below from wrapping around for names shorter than the
    // extension.
    if (!it->is_regular_file(e) || name.size() < extension.size()) continue;
    if (name.compare(name.size() - extension.size(), extension.size(), extension) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ReadText(const std::string& path, CString& text) {
  std::ifstream in(path, std::ios::binary);
  // Linux lets a folder be opened for reading, hence the IsFile test.
  if (!in || !IsFile(path)) return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  // Appends, so a caller that wants only the file's text passes an empty one.
  text += CString(bytes.c_str());
  return true;
}

bool WriteText(const std::string& path, const CString& text) {
  if (path.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(text.GetString(), text.GetLength());
  // Closing flushes the buffer, so a full disk shows up here, before the result is taken.
  out.close();
  return !out.fail();
}

void CopyTreeKeepingFiles(const std::string& source, const std::string& target) {
  if (!IsFolder(source) || target.empty()) return;
  std::error_code error;
  fs::create_directories(target, error);
  fs::copy(source, target, fs::copy_options::recursive | fs::copy_options::skip_existing, error);
}

}  // namespace rubyfiles
