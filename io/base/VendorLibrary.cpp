/*
 * Builds the list of absolute folders and tries a library name in each until one loads. The
 * environment's folders come first, so a library there wins over one of the same name in the fixed
 * folders.
 */
#include "io/base/VendorLibrary.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

std::vector<std::string> VendorLibraryFolders() {
  std::vector<std::string> folders;
  if (const char* list = std::getenv("TW_VENDOR_LIB_PATH")) {
    std::string rest = list;
    size_t start = 0;
    while (start <= rest.size()) {
      size_t end = rest.find(':', start);
      if (end == std::string::npos) end = rest.size();
      std::string folder = rest.substr(start, end - start);
      if (!folder.empty() && folder[0] == '/') folders.push_back(folder);
      start = end + 1;
    }
  }
  for (const char* folder : {"/usr/local/lib", "/usr/lib/x86_64-linux-gnu", "/usr/lib"}) folders.push_back(folder);
  return folders;
}

void* LoadVendorLibrary(const char* soname) {
  // A '/' would let the name lead out of the folder it is joined to.
  if (!soname || !*soname || std::strchr(soname, '/')) return nullptr;
  if (std::strcmp(soname, ".") == 0 || std::strcmp(soname, "..") == 0) return nullptr;
  for (const std::string& folder : VendorLibraryFolders()) {
    const std::string path = folder + "/" + soname;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    // RTLD_NOW makes a library with unresolved symbols fail here rather than at a later call; the
    // search then goes on to the next folder.
    if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
  }
  return nullptr;
}

bool LoadVendorLibraries(std::initializer_list<const char*> sonames) {
  for (const char* soname : sonames) {
    // Libraries loaded before the failing one stay loaded.
    if (!LoadVendorLibrary(soname)) return false;
  }
  return true;
}
