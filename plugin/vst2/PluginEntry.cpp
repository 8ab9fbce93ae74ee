#include "plugin/vst2/PluginEntry.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/RunMode.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/MessageBox.h"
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

// One line to the debug output and to stderr, where a host's log shows it.
void ReportLine(const std::string& text) {
  const std::string line = text + "\n";
  DebugOutput(line);
  std::fputs(line.c_str(), stderr);
}

// Why the entry answers no effect: the check that failed, then what went wrong there.
void ReportRefusal(const std::string& text) { ReportLine("VSTPluginMain: plug-in refused: " + text); }

// A failed check of the entry, named in front of the failure it caught.
class CEntryRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class F>
auto RunCheck(const char* check, F&& step) {
  try {
    return step();
  } catch (const CEntryRefusal&) {
    throw;
  } catch (const std::exception& e) {
    throw CEntryRefusal(std::string(check) + ": " + e.what());
  }
}

AEffect* CreateInstance(audioMasterCallback audioMaster) {
  RunCheck("the payload of the plug-in file", [] { LoadPluginPayload(); });
  SetRunMode(ERunMode::Vst2Plugin);
  if (EntryCallCount == 0) {
    for (ProcessStartHook hook : StartHooks()) hook();
  }
  ++EntryCallCount;

  uint16_t numPrograms = 0;
  uint16_t numParams = 0;
  // The schematic inflated for its counts is the one the instance reads.
  std::unique_ptr<CMemFile> inflated;
  RunCheck("the plug-in header",
           [&] { PeekHeaderCounts(*PendingSchematicStream, &numPrograms, &numParams, &inflated); });
  if (!audioMaster) throw CEntryRefusal("the host passed no callback");
  if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
    throw CEntryRefusal("the host answered 0 to the VST version request");

  // The stream and the libraries are consumed by this instance whatever happens: the next one
  // reads the payload again and gets its own copies of the user libraries. The instance frees its
  // libraries when it closes; a schematic that does not load frees them here.
  std::unique_ptr<CMemFile> stream = std::move(PendingSchematicStream);
  EmbeddedDllMap dlls;
  dlls.swap(EmbeddedDlls);
  PayloadLoaded = false;
  CVst2Synth* synth = nullptr;
  try {
    synth = RunCheck("the schematic does not load", [&] {
      return new CVst2Synth(audioMaster, static_cast<int16_t>(numPrograms), static_cast<int16_t>(numParams),
                            inflated ? *inflated : *stream, dlls);
    });
  } catch (...) {
    FreeEmbeddedDlls(dlls);
    throw;
  }
  synth->AdoptPayloadLibraries(std::move(dlls));
  stream.reset();
  inflated.reset();
  if (synth->GetEngine()->HasFrontPanel() && !synth->getEditor()) {
    AfxMessageBox("Editor couldn't get instantiated", MB_OK);
    delete synth;
    throw CEntryRefusal("the front panel's editor could not be made");
  }
  return synth->getAeffect();
}

}  // namespace

void LoadPluginPayload() {
  if (PayloadLoaded) return;
  const std::string& path = GetPluginFilePath();
  if (path.empty()) throw CTextException("File corrupted! (the library did not find its own file)");
  CPluginPayloadReader reader{CString(path)};
  std::vector<std::unique_ptr<CMemFile>> streams = reader.TakeStreams();
  if (streams.empty()) throw CTextException("File corrupted! (no schematic in the payload: a bare template library)");
  // A library the loader could not load (no descriptor or memory left, a missing dependency, a
  // failing constructor) refuses the instance: it would run without code it was exported with.
  // An image of a format this platform cannot load at all (a Windows library) keeps its empty
  // entry, so that the components asking for it find it not loaded; that is reported too.
  for (const auto& [name, failure] : reader.GetDllFailures()) {
    if (failure.code != ERROR_BAD_EXE_FORMAT)
      throw CTextException("the library " + name.str() + " could not be loaded: " + failure.text);
  }
  for (const auto& [name, failure] : reader.GetDllFailures())
    ReportLine("VSTPluginMain: the library " + name.str() + " of the payload is not loaded: " + failure.text);
  EmbeddedDllMap dlls = reader.TakeDllMap();
  FreeEmbeddedDlls(EmbeddedDlls);
  EmbeddedDlls = std::move(dlls);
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
      ReportRefusal(e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      ReportRefusal("unknown exception");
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
  FreeEmbeddedDlls(EmbeddedDlls);
  EntryCallCount = 0;
}
