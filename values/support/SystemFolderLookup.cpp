/*
 * Finds the user's standard folders from the environment, the user-dirs file and built-in
 * defaults, and the running program's folder from /proc. The lookup takes the first source that
 * yields an absolute path; each helper answers an empty string to pass the question on to the next
 * source. The chosen folder is created before its path is returned.
 */
#include "values/support/SystemFolderLookup.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/core/RunMode.h"
#include "values/support/TextFileAccess.h"

namespace {

struct KnownFolder {
  int csidl;
  const char* variable;  // XDG user-dirs key; null for the data folder
  const char* fallback;  // under $HOME when nothing names it
};

// An empty fallback stands for the home folder itself. Rows with a null variable skip the
// user-dirs file and look at XDG_DATA_HOME instead.
constexpr KnownFolder kKnownFolders[] = {
    {0, "XDG_DESKTOP_DIR", "Desktop"}, {5, "XDG_DOCUMENTS_DIR", ""}, {13, "XDG_MUSIC_DIR", ""},
    {14, "XDG_VIDEOS_DIR", ""},        {26, nullptr, ".local/share"}, {28, nullptr, ".local/share"},
    {39, "XDG_PICTURES_DIR", ""},
};

// An absolute folder from the environment without trailing separators; relative values count as
// unset, as the XDG rules say.
std::string XdgEnvFolder(const char* name) {
  const char* value = std::getenv(name);
  if (!value || value[0] != '/') return std::string();
  std::string folder(value);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string XdgUnderHome(const std::string& home, const char* name) {
  if (home.empty()) return std::string();
  // With home "/home/u", the name ".config" gives "/home/u/.config" and an empty name gives
  // "/home/u".
  return *name ? home + "/" + name : home;
}

// KEY="$HOME/..." or KEY="/absolute" from user-dirs.dirs.
std::string XdgFromUserDirs(const std::string& home, const char* key) {
  std::string config = XdgEnvFolder("XDG_CONFIG_HOME");
  if (config.empty()) config = XdgUnderHome(home, ".config");
  if (config.empty()) return std::string();
  std::ifstream in(config + "/user-dirs.dirs");
  const std::string prefix = std::string(key) + "=";
  std::string line;
  while (std::getline(in, line)) {
    // The prefix includes the "=", so a longer key that starts with the same letters does not
    // match. The first matching line decides, and later ones are not read.
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) {
      if (home.empty()) return std::string();
      // Drops the 5 characters of "$HOME": "$HOME/Music" becomes "/home/u/Music" when home is
      // "/home/u".
      value = home + value.substr(5);
    }
    // A relative value counts as not named, which sends the caller to the default under the home
    // folder.
    if (value.empty() || value[0] != '/') return std::string();
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return value;
  }
  return std::string();
}

}  // namespace

CString GetShellFolderByNumber(int csidl) {
  const std::string home = XdgEnvFolder("HOME");
  for (const KnownFolder& known : kKnownFolders) {
    if (known.csidl != csidl) continue;
    std::string folder;
    if (known.variable) {
      folder = XdgEnvFolder(known.variable);
      if (folder.empty()) folder = XdgFromUserDirs(home, known.variable);
    } else {
      folder = XdgEnvFolder("XDG_DATA_HOME");
    }
    if (folder.empty()) folder = XdgUnderHome(home, known.fallback);
    if (!folder.empty()) CreateFoldersAlong(CString(folder));
    return CString(folder);
  }
  return CString();
}

CString GetRunningProgramFolder() {
  if (!IsEditorRunMode()) return CString();
  char path[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the returned length; a
  // failure returns -1.
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return CString();
  std::string program(path, static_cast<size_t>(n));
  const size_t slash = program.find_last_of('/');
  // A program directly under the root has its slash at 0, where the substring would be empty, so
  // "/" is given explicitly.
  return CString(slash == std::string::npos || slash == 0 ? std::string("/") : program.substr(0, slash));
}
