/*
 * Runs the loader set for a library family and, when there is none or it fails, can show that
 * family's message. The loaders, message ids and warned flags are parallel tables indexed by the
 * DllCheck value. The named checks at the end only pass their own value to RunDllCheck, so the
 * whole policy sits there. A loader must be set before its check can succeed.
 */
#include "io/base/DllChecks.h"

#include <atomic>

#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

constexpr int kChecks = static_cast<int>(DllCheck::Count);

// In the order of DllCheck, not of the ids: VlcVideo is 3 and so gives 19217. A new check needs
// its id at its own position.
constexpr unsigned kMessageIds[kChecks] = {19213, 19215, 19218, 19217, 19216, 19211, 19219, 19212, 19214, 19210};

std::atomic<DllFamilyLoader> g_loaders[kChecks] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr};
std::atomic<bool> g_warned[kChecks];

}  // namespace

DllFamilyLoader SetDllFamilyLoader(DllCheck check, DllFamilyLoader loader) {
  return g_loaders[static_cast<int>(check)].exchange(loader);
}

unsigned DllCheckMessageId(DllCheck check) { return kMessageIds[static_cast<int>(check)]; }

void ResetDllCheckWarnings() {
  for (auto& warned : g_warned) warned = false;
}

bool RunDllCheck(DllCheck check, bool warn, bool once) {
  const int k = static_cast<int>(check);
  const DllFamilyLoader loader = g_loaders[k].load();
  // The loader runs again on each call, since a success is not remembered here.
  if (loader && loader()) return true;
  if (!warn) return false;
  if (once && g_warned[k].load()) return false;
  // Set before the box opens, and also when `once` is false, so a later call with `once` stays
  // silent after either kind of warning.
  g_warned[k] = true;
  ShowMessageBox(CString(LoadResString(kMessageIds[k]).c_str()), CString(), MB_OK);
  return false;
}

bool CheckOpenCVDlls(bool warn, bool once) { return RunDllCheck(DllCheck::OpenCV, warn, once); }
bool CheckPhidgetsDll(bool warn, bool once) { return RunDllCheck(DllCheck::Phidgets, warn, once); }
bool CheckXInputDll(bool warn, bool once) { return RunDllCheck(DllCheck::XInput, warn, once); }
bool CheckVlcDlls(bool warn, bool once) { return RunDllCheck(DllCheck::VlcVideo, warn, once); }
bool CheckVlcAudioDlls(bool warn, bool once) { return RunDllCheck(DllCheck::VlcAudio, warn, once); }
bool CheckLabJackDlls(bool warn, bool once) { return RunDllCheck(DllCheck::LabJack, warn, once); }
bool CheckXimeaDll(bool warn, bool once) { return RunDllCheck(DllCheck::Ximea, warn, once); }
bool CheckZigBeeDlls(bool warn, bool once) { return RunDllCheck(DllCheck::ZigBee, warn, once); }
bool CheckOwlDlls(bool warn, bool once) { return RunDllCheck(DllCheck::Owl, warn, once); }
bool CheckFtdiDll(bool warn, bool once) { return RunDllCheck(DllCheck::Ftdi, warn, once); }
