/*
 * Wraps dlopen and dlsym so that each failure becomes readable text; dlerror is called beforehand
 * to discard a stale message.
 */
#include "platform/base/LocalLibrary.h"

#include <dlfcn.h>

void* OpenLocalLibrary(const char* soname, std::string* failure) {
  ::dlerror();
  void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    *failure = std::string("cannot be opened: ") + (reason ? reason : "unknown reason");
  }
  return handle;
}

bool FindLibraryFunctions(void* handle, const std::vector<const char*>& names, std::vector<void*>& found,
                          std::string* failure) {
  // Sized up front, so the entries from a missing name onward are null.
  found.assign(names.size(), nullptr);
  for (size_t k = 0; k < names.size(); ++k) {
    ::dlerror();
    found[k] = ::dlsym(handle, names[k]);
    if (!found[k]) {
      const char* reason = ::dlerror();
      *failure = std::string("lacks the function ") + names[k] + ": " + (reason ? reason : "not found");
      // Entries before this one keep their addresses.
      return false;
    }
  }
  return true;
}
