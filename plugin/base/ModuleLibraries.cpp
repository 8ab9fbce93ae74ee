/*
 * Reads module libraries from a two-level folder tree and picks file paths for new modules. Each
 * enumeration reads the disk afresh and keeps nothing, so folder changes show up on the next call.
 * Order prefixes are split off the display names while the paths keep the real folder names, so
 * lookups by name must use the text without the prefix.
 */
#include "plugin/base/ModuleLibraries.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>

#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"

namespace {

// Sub-folder names of a folder other than "." and "..".
std::vector<std::string> ListSubfolders(const CString& folder) {
  std::vector<std::string> names;
  if (folder.IsEmpty()) return names;
  DIR* dir = ::opendir(folder);
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // FolderExists filters out plain files, so what remains can be treated as a library or
    // category.
    if (FolderExists(JoinPath(folder, entry->d_name))) names.push_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

template <class T>
void SortByOrderAndName(std::vector<T>& items) {
  std::stable_sort(items.begin(), items.end(), [](const T& a, const T& b) {
    if (a.m_order != b.m_order) return a.m_order < b.m_order;
    return a.m_name.Compare(b.m_name) < 0;
  });
}

}  // namespace

void ParseOrderPrefix(CString& name, int32_t& order) {
  order = 9999;
  if (name.GetLength() < 4 || name[0] != '(') return;
  int close = name.Find(')');
  // At least one character must stand between the brackets. For "(12) Filters" the bracket is at
  // 3, so Mid(1, 2) gives "12" and the rest, trimmed, is "Filters".
  if (close < 2) return;
  order = ParseInt32Saturated(name.Mid(1, close - 1));
  CString rest = name.Mid(close + 1);
  rest.TrimLeft();
  name = rest;
}

std::vector<ModuleLibrary> EnumerateModuleLibraries() {
  std::vector<ModuleLibrary> libraries;
  CString modules = GetModulesFolder();
  for (const std::string& entry : ListSubfolders(modules)) {
    if (entry == "Deleted Modules") continue;
    ModuleLibrary library;
    library.m_path = JoinPath(modules, entry.c_str());
    library.m_name = entry.c_str();
    ParseOrderPrefix(library.m_name, library.m_order);
    for (const std::string& sub : ListSubfolders(library.m_path)) {
      ModuleCategory category;
      category.m_path = JoinPath(library.m_path, sub.c_str());
      category.m_name = sub.c_str();
      ParseOrderPrefix(category.m_name, category.m_order);
      library.m_categories.push_back(category);
    }
    // Sorting also settles which category FindModuleCategoryFolder returns when several share a
    // name.
    SortByOrderAndName(library.m_categories);
    libraries.push_back(library);
  }
  SortByOrderAndName(libraries);
  return libraries;
}

CString FindModuleCategoryFolder(const CString& name) {
  for (const ModuleLibrary& library : EnumerateModuleLibraries())
    for (const ModuleCategory& category : library.m_categories)
      if (category.m_name == name) return category.m_path;
  return CString();
}

CString GetModuleLibraryFilePath(const CString& name, const CString& libraryName) {
  CString folder = FindModuleCategoryFolder(libraryName);
  if (folder.IsEmpty()) folder = GetModulesFolder();
  // These three names override any category found above. Other names that match no category end up
  // in the modules folder itself.
  if (libraryName == "Deleted Modules") folder = JoinPath(GetUserModulesFolder(), "Deleted Modules");
  else if (libraryName == "User") folder = JoinPath(GetUserModulesFolder(), "User");
  else if (libraryName == "System") folder = JoinPath(GetModulesFolder(), "System");
  if (folder.IsEmpty()) return CString();
  CString fileName = name.IsEmpty() ? CString("noname") : name;
  // Changes fileName to a cleaned name that isn't taken, so the path must be joined afterwards.
  MakeUniqueFilePath(folder, fileName, ".dav");
  return JoinPath(folder, fileName + ".dav");
}
