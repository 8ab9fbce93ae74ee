#pragma once
// The module libraries of the install folder: each library folder holds category folders, and a
// name may begin with an order prefix such as "(12) Filters".
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

struct ModuleCategory {
  CString m_path;
  CString m_name;
  int32_t m_order = 9999;
};

struct ModuleLibrary {
  CString m_path;
  CString m_name;
  std::vector<ModuleCategory> m_categories;
  int32_t m_order = 9999;
};

// "(12) Filters" -> order 12, name "Filters"; names without a prefix keep order 9999.
void ParseOrderPrefix(CString& name, int32_t& order);
// The libraries of GetModulesFolder() (not "Deleted Modules"), each with its categories; both
// sorted by order, then by name in byte order.
std::vector<ModuleLibrary> EnumerateModuleLibraries();
// The folder of the first category with exactly this display name; empty when there is none.
CString FindModuleCategoryFolder(const CString& name);
// The path for a new module file ".dav" of that name in the library's folder, counted up until it
// is not taken. Empty when the folder is not known.
CString GetModuleLibraryFilePath(const CString& name, const CString& libraryName);
