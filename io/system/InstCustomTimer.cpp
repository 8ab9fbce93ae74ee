/*
 * Drives a repeating tick from a timer object that the component owns. Period and start triggers
 * both go through StartTimer, which replaces the running timer, and each expiry comes back through
 * OnTimer, which fires the output under the engine's mutex when there is an engine. m_active
 * records that a start was given, separately from whether a timer exists.
 */
#include "io/system/InstCustomTimer.h"

#include "engine/core/EngineServices.h"
#include "io/base/IoPins.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace CT = CustomTimerPins;

CInstCustomTimer::CInstCustomTimer(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IAboutToCloseListener(synth) {
  IAboutToCloseListener::Subscribe();
}

CInstCustomTimer::~CInstCustomTimer() {
  // The timer was given this object as its receiver, so it goes before anything else is torn down.
  m_timer.reset();
  IAboutToCloseListener::Unsubscribe();
}

bool CInstCustomTimer::TriggerOnLinkChange(int) { return false; }

void CInstCustomTimer::StartTimer(TriggerId id) {
  // The old timer goes first, so a new period begins a fresh interval. A period of 0 leaves no
  // timer but keeps m_active, so a later period of 50 ticks again without another start.
  m_timer.reset();
  const int32_t period = InInt(this, CT::In::kPeriod, id);
  if (!m_active || period < 1) return;
  // Ticks run holding the engine's mutex, under which a stop trigger destroys the timer.
  IEngineServices* engine = GetEngine();
  m_timer = std::make_unique<CWindowsTimer>(period, this, engine ? &engine->GetEngineMutex() : nullptr);
}

void CInstCustomTimer::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case CT::In::kPeriod:
      StartTimer(id);
      return;
    case CT::In::kStart:
      m_active = true;
      StartTimer(id);
      return;
    case CT::In::kStop:
      m_active = false;
      m_timer.reset();
      return;
    default:
      return;
  }
}

void CInstCustomTimer::OnTimer() {
  if (!m_active) {
    ShowMessageBox("Error: Timer trigger when inactive", CString(), MB_OK);
    return;
  }
  if (IEngineServices* engine = GetEngine()) {
    CSingleLock hold(&engine->GetEngineMutex(), true);
    FireOut(this, CT::Out::kTick, NewTriggerId());
  } else {
    FireOut(this, CT::Out::kTick, NewTriggerId());
  }
}

void CInstCustomTimer::OnAboutToClose() { m_timer.reset(); }

void CInstCustomTimer::OnRemove() {
  m_timer.reset();
  CInst::OnRemove();
}

void CInstCustomTimer::DetachLinks() {
  CInst::DetachLinks();
  IAboutToCloseListener::Unsubscribe();
}

void CInstCustomTimer::ReattachLinks() {
  CInst::ReattachLinks();
  IAboutToCloseListener::Subscribe();
}
