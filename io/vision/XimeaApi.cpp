/*
 * Binds four camera calls from the vendor library and hands them out as one table. Ximea() itself
 * loads nothing: it answers null until the registered loader has succeeded.
 */
#include "io/vision/XimeaApi.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

#include "io/base/DllChecks.h"
#include "io/base/VendorLibrary.h"

namespace {

std::mutex g_ximeaLock;
XimeaApi g_ximeaApi;
std::atomic<bool> g_ximeaLoaded{false};

template <typename F>
bool ResolveXimea(void* library, const char* name, F* slot) {
  *slot = reinterpret_cast<F>(::dlsym(library, name));
  return *slot != nullptr;
}

bool LoadXimea() {
  std::lock_guard<std::mutex> hold(g_ximeaLock);
  if (g_ximeaLoaded) return true;
  void* library = LoadVendorLibrary("libm3api.so.2");
  if (!library) return false;
  // Filled locally first, so a missing symbol leaves the shared table untouched.
  XimeaApi api{};
  if (!ResolveXimea(library, "xiOpenDevice", &api.xiOpenDevice) || !ResolveXimea(library, "xiCloseDevice", &api.xiCloseDevice) ||
      !ResolveXimea(library, "xiSetParam", &api.xiSetParam) || !ResolveXimea(library, "xiGetImage", &api.xiGetImage)) {
    return false;
  }
  g_ximeaApi = api;
  // Set last: a reader that sees true also sees the complete table.
  g_ximeaLoaded = true;
  return true;
}

}  // namespace

const XimeaApi* Ximea() { return g_ximeaLoaded ? &g_ximeaApi : nullptr; }

void RegisterXimeaFamily() { SetDllFamilyLoader(DllCheck::Ximea, &LoadXimea); }
