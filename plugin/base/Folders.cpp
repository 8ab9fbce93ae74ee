/*
 * Works out where the program's data, documents, modules and templates live, from XDG variables,
 * the user-dirs file and the location of the running program. The shell folder lookup creates
 * missing folders, and the user folders fall back to the application folder when it yields
 * nothing. An unknown folder travels as empty text through JoinPath, so paths built on it stay
 * empty. The application folder override and the cached data folder share one mutex, which is not
 * recursive and must be free when calling functions that take it.
 */
#include "plugin/base/Folders.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unistd.h>

#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "plugin/base/FileOperations.h"

namespace {

// Template libraries in the install folder, for 32 and for 64 bit.
const char* const kExeTemplates[2] = {"tarnwick_app_x86", "tarnwick_app"};
const char* const kVst2Templates[2] = {"libtarnwick_vst2_x86.so", "libtarnwick_vst2.so"};
const char* const kVst3Templates[2] = {"libtarnwick_vst3_x86.so", "libtarnwick_vst3.so"};

std::mutex g_folderMutex;
CString g_appDataFolder;
CString g_applicationFolder;

// Trailing slashes are cut so that joined paths have no doubled separator, but "/" itself stays:
// "/data//" becomes "/data".
CString EnvFolder(const char* name) {
  const char* value = std::getenv(name);
  // Relative values are ignored, as the XDG rules say.
  if (!value || value[0] != '/') return CString();
  CString folder(value);
  while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '/') folder.Truncate(folder.GetLength() - 1);
  return folder;
}

CString DataHome() {
  CString data = EnvFolder("XDG_DATA_HOME");
  return data.IsEmpty() ? JoinPath(GetHomeFolder(), ".local/share") : data;
}

CString ConfigHome() {
  CString config = EnvFolder("XDG_CONFIG_HOME");
  return config.IsEmpty() ? JoinPath(GetHomeFolder(), ".config") : config;
}

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs ("$HOME/..." or an absolute path).
CString XdgDocumentsFolder() {
  CString fromEnv = EnvFolder("XDG_DOCUMENTS_DIR");
  if (!fromEnv.IsEmpty()) return fromEnv;
  CString config = ConfigHome();
  if (config.IsEmpty()) return CString();
  std::ifstream in(JoinPath(config, "user-dirs.dirs").GetString());
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    // With home "/home/ann", the value "$HOME/Documents" keeps its text from position 5 and
    // becomes "/home/ann/Documents". Without a home the entry can't be resolved.
    if (value.compare(0, 5, "$HOME") == 0) {
      CString home = GetHomeFolder();
      if (home.IsEmpty()) return CString();
      value = std::string(home.GetString()) + value.substr(5);
    }
    // The first matching line decides: a value that isn't absolute ends the search with an empty
    // result, and the caller then falls back to the home folder.
    if (value.empty() || value[0] != '/') return CString();
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    return CString(value);
  }
  return CString();
}

// ReverseFind gives -1 for a missing character, so the larger index is the last separator of
// either kind, or -1 when there is none.
int LastSeparator(const CString& path) {
  int slash = path.ReverseFind('/');
  int backslash = path.ReverseFind('\\');
  return slash > backslash ? slash : backslash;
}

}  // namespace

CString JoinPath(const CString& folder, const CString& name) {
  if (folder.IsEmpty()) return CString();
  char last = folder[folder.GetLength() - 1];
  if (last == '/' || last == '\\') return folder + name;
  return folder + "/" + name;
}

CString GetHomeFolder() { return EnvFolder("HOME"); }

void SetApplicationFolder(const CString& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  g_applicationFolder = folder;
}

CString GetApplicationFolder() {
  // Outside the editor this is empty, even when a folder was set with SetApplicationFolder.
  if (!IsEditorRunMode()) return CString();
  {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (!g_applicationFolder.IsEmpty()) return g_applicationFolder;
  }
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the text is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return CString();
  return GetPathFolder(CString(buffer, static_cast<int>(n)));
}

CString GetPluginFolder() { return GetPathFolder(CString(GetPluginFilePath())); }

CString GetShellFolderPath(int csidl) {
  CString folder;
  switch (csidl) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
      folder = DataHome();
      break;
    case CSIDL_PERSONAL:
      folder = XdgDocumentsFolder();
      if (folder.IsEmpty()) folder = GetHomeFolder();
      break;
    default:
      return CString();
  }
  // CreateFolderPath returns false for a folder it has just created, so its result says nothing
  // about success. The second FolderExists test decides instead.
  if (!folder.IsEmpty() && !FolderExists(folder)) CreateFolderPath(folder);
  return FolderExists(folder) ? folder : CString();
}

CString GetUserAppDataFolder() {
  CString folder = GetShellFolderPath(CSIDL_APPDATA);
  return folder.IsEmpty() ? GetApplicationFolder() : folder;
}

CString GetDocumentsFolder() {
  CString folder = GetShellFolderPath(CSIDL_PERSONAL);
  return folder.IsEmpty() ? GetApplicationFolder() : folder;
}

CString GetAppDataFolder() {
  {
    std::lock_guard<std::mutex> lock(g_folderMutex);
    if (!g_appDataFolder.IsEmpty()) return g_appDataFolder;
  }
  // The mutex is released while the folder is worked out, because GetApplicationFolder locks it as
  // well and would deadlock.
  CString folder;
  CString data = GetShellFolderPath(CSIDL_APPDATA);
  if (!data.IsEmpty()) {
    folder = JoinPath(data, GetProductName());
    CreateFolderPath(folder);
  } else {
    folder = GetApplicationFolder();
  }
  std::lock_guard<std::mutex> lock(g_folderMutex);
  // Two threads may get here together; the first result stored is the one both return. An empty
  // result isn't kept as final, so a later call tries again.
  if (g_appDataFolder.IsEmpty()) g_appDataFolder = folder;
  return g_appDataFolder;
}

// Beside the program (a build tree), else where an installation puts the library for a program in
// PREFIX/bin: PREFIX/lib/tarnwick/Modules.
CString GetModulesFolder() {
  const CString beside = JoinPath(GetApplicationFolder(), "Modules");
  // Empty means there is no application folder, and the installed location would be empty too.
  if (beside.IsEmpty() || FolderExists(beside)) return beside;
  const CString installed = JoinPath(GetApplicationFolder(), "../lib/tarnwick/Modules");
  // When neither folder exists, the path beside the program is returned, so a non-empty result may
  // name a missing folder.
  return FolderExists(installed) ? installed : beside;
}
CString GetUserModulesFolder() { return JoinPath(GetAppDataFolder(), "Modules"); }
CString GetIconFilePath() { return JoinPath(GetApplicationFolder(), "icon.ico"); }
CString GetUpxPath() { return JoinPath(GetApplicationFolder(), "upx"); }
CString GetExeTemplatePath(bool is64Bit) { return JoinPath(GetApplicationFolder(), kExeTemplates[is64Bit ? 1 : 0]); }
CString GetVst2TemplatePath(bool is64Bit) { return JoinPath(GetApplicationFolder(), kVst2Templates[is64Bit ? 1 : 0]); }
CString GetVst3TemplatePath(bool is64Bit) { return JoinPath(GetApplicationFolder(), kVst3Templates[is64Bit ? 1 : 0]); }

// The separator itself is dropped: "/usr/bin/tool" gives "/usr/bin", while "/tool" gives empty
// text.
CString GetPathFolder(const CString& path) {
  int at = LastSeparator(path);
  return at < 0 ? CString() : path.Left(at);
}

CString GetPathFileName(const CString& path) {
  int at = LastSeparator(path);
  return at < 0 ? path : path.Mid(at + 1);
}

// "kick.v2.wav" becomes "kick.v2" and ".wav" is returned, so joining the two restores the
// original.
CString SplitOffExtension(CString& path) {
  int dot = path.ReverseFind('.');
  if (dot < 0) return CString();
  CString extension = path.Mid(dot);
  path.Truncate(dot);
  return extension;
}
