#include "plugin/vst2/PluginEntry.h"

#include <dlfcn.h>

#include <exception>
#include <string>
#include <vector>

#include "platform/base/DebugOutput.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/MessageBox.h"
#include "plugin/vst2/PluginHeader.h"
#include "plugin/vst2/Vst2Synth.h"

namespace {

std::unique_ptr<CMemFile> PendingSchematicStream;
bool PayloadLoaded = false;
EmbeddedDllMap EmbeddedDlls;
int EntryCallCount = 0;
std::vector<ProcessStartHook>& StartHooks() {
  static std::vector<ProcessStartHook> hooks;
  return hooks;
}

void Report(const std::string& text) { DebugOutput("VSTPluginMain: " + text); }

AEffect* CreateInstance(audioMasterCallback audioMaster) {
  LoadPluginPayload();
  SetRunMode(2);
  if (EntryCallCount == 0) {
    for (ProcessStartHook hook : StartHooks()) hook();
  }
  ++EntryCallCount;

  uint16_t numPrograms = 0;
  uint16_t numParams = 0;
  PeekHeaderCounts(*PendingSchematicStream, &numPrograms, &numParams);
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;

  // The stream is consumed by this instance whatever happens: the next one reads the payload
  // again and gets its own copies of the user libraries.
  std::unique_ptr<CMemFile> stream = std::move(PendingSchematicStream);
  EmbeddedDllMap dlls = EmbeddedDlls;
  PayloadLoaded = false;
  auto* synth = new CVst2Synth(audioMaster, static_cast<int16_t>(numPrograms), static_cast<int16_t>(numParams),
                               *stream, dlls);
  stream.reset();
  if (synth->GetEngine()->HasFrontPanel() && !synth->getEditor()) {
    AfxMessageBox("Editor couldn't get instantiated", MB_OK);
    delete synth;
    return nullptr;
  }
  return synth->getAeffect();
}

}  // namespace

void LoadPluginPayload() {
  if (PayloadLoaded) return;
  const std::string& path = GetPluginFilePath();
  if (path.empty()) throw CTextException("File corrupted!");
  CPluginPayloadReader reader{CString(path)};
  std::vector<std::unique_ptr<CMemFile>> streams = reader.TakeStreams();
  if (streams.empty()) throw CTextException("File corrupted!");
  EmbeddedDlls = reader.TakeDllMap();
  PendingSchematicStream = std::move(streams.front());
  PayloadLoaded = true;
  // One more reference to the library per load, never released: the library stays mapped while
  // any instance or its code may still run.
  dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

AEffect* PluginMain(audioMasterCallback audioMaster) noexcept {
  try {
    return CreateInstance(audioMaster);
  } catch (const std::exception& e) {
    try {
      Report(e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      Report("unknown exception");
    } catch (...) {
    }
  }
  return nullptr;
}

void AddProcessStartHook(ProcessStartHook hook) {
  if (hook) StartHooks().push_back(hook);
}

bool IsPluginPayloadLoaded() { return PayloadLoaded; }
int GetEntryCallCount() { return EntryCallCount; }
CMemFile* GetPendingSchematicStream() { return PendingSchematicStream.get(); }
const EmbeddedDllMap& GetEmbeddedDllMap() { return EmbeddedDlls; }

void ResetPluginEntryState() {
  PendingSchematicStream.reset();
  PayloadLoaded = false;
  EmbeddedDlls.clear();
  EntryCallCount = 0;
}
