// Binds the libgdiplus trampolines (generated from the flat declarations) on the first call of any
// flat function: libgdiplus is opened with RTLD_NOW | RTLD_LOCAL, once per process and serialised,
// and stays open. A process that never draws never maps it or the libraries below it. When the
// library cannot be opened or lacks a function, the reason goes to the debug output and to stderr
// once, and every flat function answers GdiplusNotInitialized, as a drawing layer that did not start.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/base/LocalLibrary.h"
#include "platform/gdiplus/base/GdiplusEnums.h"

extern "C" {
extern void* tw_gdiplus_slots[];
extern const char tw_gdiplus_names[];
extern const unsigned tw_gdiplus_count;
__attribute__((visibility("hidden"))) void* tw_gdiplus_bind(unsigned index);
}

namespace {

constexpr const char* kLibrary = "libgdiplus.so.0";

// What every flat function answers when the library is not there.
extern "C" Gdiplus::Status NoGdiplus() { return Gdiplus::GdiplusNotInitialized; }

void BindAll() {
  std::vector<const char*> names;
  for (const char* name = tw_gdiplus_names; *name; name += std::char_traits<char>::length(name) + 1)
    names.push_back(name);
  std::string failure;
  std::vector<void*> found;
  if (void* handle = OpenLocalLibrary(kLibrary, &failure)) FindLibraryFunctions(handle, names, found, &failure);
  for (size_t k = 0; k < names.size() && k < tw_gdiplus_count; ++k) {
    void* target = failure.empty() ? found[k] : reinterpret_cast<void*>(&NoGdiplus);
    __atomic_store_n(&tw_gdiplus_slots[k], target, __ATOMIC_RELEASE);
  }
  if (!failure.empty()) {
    const std::string line = "Library " + std::string(kLibrary) + " " + failure + "\n";
    DebugOutput(line);
    std::fputs(line.c_str(), stderr);
  }
}

}  // namespace

void* tw_gdiplus_bind(unsigned index) {
  static std::once_flag once;
  std::call_once(once, &BindAll);
  return __atomic_load_n(&tw_gdiplus_slots[index], __ATOMIC_ACQUIRE);
}
