// The shared library a VST 2 host loads: its own path, found by a constructor that does nothing
// else, and the exported entry. The version script exports VSTPluginMain and, as an alias of the
// same function, main.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <string>

#include "editor/hosting/Vst2Editor.h"
#include "platform/base/ProcessValues.h"
#include "platform/vst2/Vst2Abi.h"
#include "plugin/classes/SystemStart.h"
#include "plugin/vst2/PluginEntry.h"

namespace {

__attribute__((constructor)) void FindOwnLibraryPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&FindOwnLibraryPath), &info) || !info.dli_fname) return;
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) SetPluginFilePath(resolved);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  try {
    // Once per process, before the first instance.
    StartSystem(kSystemPlugin);
    // Instances open the schematic window as their editor.
    InstallVst2Editor();
  } catch (...) {
    return nullptr;
  }
  return PluginMain(audioMaster);
}

