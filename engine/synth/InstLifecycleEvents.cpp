/*
 * Turns moments in a schematic's life into output triggers. The close and load components put
 * themselves on the engine's listener lists when built or reattached and leave when detached or
 * destroyed, while the duplicate component simply fires on RefreshLinks. For a close,
 * WaitForCloseRelease notifies the listeners, which set their hold flag in OnAboutToClose, and
 * then polls IsClosePending until a release trigger has cleared the flags or the time is up.
 */
#include "engine/synth/InstLifecycleEvents.h"

#include <chrono>
#include <thread>

#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/synth/Synth.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/StringTable.h"
#include "platform/ui/window/UiLoop.h"

// --- CInstAboutToClose -----------------------------------------------------------------------

CInstAboutToClose::CInstAboutToClose(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IAboutToCloseListener(synth ? synth : CInst::GetSynth()) {
  IAboutToCloseListener::Subscribe();
}

CInstAboutToClose::~CInstAboutToClose() { IAboutToCloseListener::Unsubscribe(); }

void CInstAboutToClose::DetachLinks() {
  IAboutToCloseListener::Unsubscribe();
  CInst::DetachLinks();
}

void CInstAboutToClose::ReattachLinks() {
  CInst::ReattachLinks();
  IAboutToCloseListener::Subscribe();
}

void CInstAboutToClose::OnAboutToClose() {
  CConnectorIn* hold = GetInputAt(AboutToClosePins::In::kHold);
  // The hold is read before the closing output fires. A release trigger set off by that firing
  // then clears a flag that is already set; in the other order the release would be overwritten
  // and the close would wait for nothing.
  m_hold = hold && hold->GetBoolean(NewTriggerId());
  if (CConnectorOut* out = GetOutputAt(AboutToClosePins::Out::kClosing)) out->Trigger(NewTriggerId());
}

void CInstAboutToClose::L2R_TriggerId(TriggerId, int i) {
  if (i == AboutToClosePins::In::kRelease) m_hold = false;
}

bool WaitForCloseRelease(CSynth* engine, void (*pump)(), int timeoutMs) {
  if (!engine) return true;
  engine->NotifyAboutToClose();
  const auto pending = [engine] {
    for (IAboutToCloseListener* l : std::vector<IAboutToCloseListener*>(engine->GetAboutToCloseListeners()))
      if (l->IsClosePending()) return true;
    return false;
  };
  // A steady clock is used, so a change of the system time neither shortens nor stretches the
  // wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (pending()) {
    // The time is checked only while something is pending. With a timeout of 0 a held close gives
    // up at once without pumping, and one that nobody holds still returns true.
    if (std::chrono::steady_clock::now() >= deadline) {
      DebugOutput("Close: the schematic did not release the close in time; closing anyway");
      return false;
    }
    if (pump) pump();
  }
  return true;
}

void PumpMainThread() {
  UiLoop& loop = UiLoop::Instance();
  if (loop.IsRunning() && loop.IsUiThread()) loop.RunPending(64);
  // The sleep runs in both cases and keeps WaitForCloseRelease from spinning at full speed.
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// --- CInstAfterDuplicate ---------------------------------------------------------------------

CInstAfterDuplicate::CInstAfterDuplicate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstAfterDuplicate::RefreshLinks() {
  if (CConnectorOut* out = GetOutputAt(AfterDuplicatePins::Out::kDuplicated)) out->Trigger(NewTriggerId());
}

// --- CInstAfterLoad --------------------------------------------------------------------------

CInstAfterLoad::CInstAfterLoad(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IAfterLoadListener(synth ? synth : CInst::GetSynth()) {
  IAfterLoadListener::Register();
}

CInstAfterLoad::~CInstAfterLoad() { IAfterLoadListener::Unregister(); }

void CInstAfterLoad::DetachLinks() {
  IAfterLoadListener::Unregister();
  CInst::DetachLinks();
}

void CInstAfterLoad::ReattachLinks() {
  CInst::ReattachLinks();
  IAfterLoadListener::Register();
}

void CInstAfterLoad::OnAfterLoad() {
  if (CConnectorOut* out = GetOutputAt(AfterLoadPins::Out::kLoaded)) out->Trigger(NewTriggerId());
}
