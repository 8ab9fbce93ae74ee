/*
 * Provides a random number drawn on a trigger and a float that slides to its target on a timer.
 * The generator state belongs to the thread, so the components drawing on one thread share a
 * single sequence. In the slide, triggers update target, interval and step and start the timer
 * when there is a way to go; each tick then moves the value, stops the timer on arrival and fires
 * the output. Receivers read the held value back by a pull, so it must be updated before firing.
 * Removing or detaching the slide, or closing, stops the timer.
 */
#include "values/logic/InstTimedValues.h"

#include <cmath>
#include <ctime>
#include <mutex>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "values/support/FloatListSupport.h"

namespace ThreadRandom {

namespace {
thread_local uint32_t t_state = 1;
}

void Seed(uint32_t seed) { t_state = seed; }

int32_t Next() {
  // Unsigned arithmetic supplies the modulo 2^32. From state 1 the next state is 214013 + 2531011
  // = 2745024, and its upper bits give 41 as the first number.
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int32_t>((t_state >> 16) & 0x7FFFu);
}

}  // namespace ThreadRandom

namespace TimedValuesImpl {

uint16_t Pos(int v) { return static_cast<uint16_t>(v); }

}  // namespace TimedValuesImpl

// --- Random numbers ---------------------------------------------------------------------------

CInstFloatRand::CInstFloatRand(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, TimedValuesImpl::Pos(x), TimedValuesImpl::Pos(y)),
      m_number(ThreadRandom::Next()) {}

void CInstFloatRand::L2R_TriggerId(TriggerId id, int i) {
  using namespace FloatRandPins;
  if (i == In::kSeed) {
    const int32_t seed = InputInt(this, In::kSeed, id);
    // Seeding draws nothing and fires nothing: the held number stays until the next trigger on
    // input 0. Seed 0 cannot be chosen as a state, since it selects the time.
    ThreadRandom::Seed(seed != 0 ? static_cast<uint32_t>(seed) : static_cast<uint32_t>(std::time(nullptr)));
    return;
  }
  if (i != In::kNext || id == m_lastTriggerId) return;
  const TriggerId out = RefreshTriggerId(&id);
  m_lastTriggerId = out;
  // The draw comes before the fire because receivers pull m_number while FireOutput runs.
  m_number = ThreadRandom::Next();
  FireOutput(this, Out::kNumber, out);
}

int32_t CInstFloatRand::R2L_GetInt(TriggerId, int o) { return o == FloatRandPins::Out::kNumber ? m_number : 0; }
// Replaces the number drawn in the constructor, so the output again shows the saved one. That
// constructor draw has still advanced the thread's sequence.
void CInstFloatRand::LoadState(CArchive& ar, int) { ar >> m_number; }
void CInstFloatRand::SaveState(CArchive& ar) { ar << m_number; }

// --- Slide ------------------------------------------------------------------------------------

CInstFloatSlide::CInstFloatSlide(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, TimedValuesImpl::Pos(x), TimedValuesImpl::Pos(y)),
      IAboutToCloseListener(synth) {
  SetListenerEngine(GetSynth());
  AddToModuleNotifyList();
  IAboutToCloseListener::Subscribe();
  QueueForRelink();
}

CInstFloatSlide::~CInstFloatSlide() {
  // The timer goes first, since it holds a pointer to this object and calls back into it.
  m_timer.reset();
  IAboutToCloseListener::Unsubscribe();
  RemoveFromModuleNotifyList();
}

void CInstFloatSlide::StopTimer() { m_timer.reset(); }

void CInstFloatSlide::StartTimerIfNeeded() {
  const bool away = m_value != m_target || std::isnan(m_value) || std::isnan(m_target);
  // A running timer is left alone, so callers that need a new interval must stop it first. Without
  // a step or a positive interval the value stays where it is.
  if (!away || m_step == 0.0f || m_interval <= 0 || m_timer) return;
  // Ticks run holding the engine's mutex, under which triggers stop the timer.
  IEngineServices* engine = GetEngine();
  m_timer = std::make_unique<CWindowsTimer>(m_interval, this, engine ? &engine->GetEngineMutex() : nullptr);
}

void CInstFloatSlide::L2R_TriggerId(TriggerId id, int i) {
  using namespace FloatSlidePins;
  switch (i) {
    case In::kTarget:
      // Stopping first makes the wait start anew, so the first step toward a new target comes a
      // full interval after the trigger.
      StopTimer();
      m_target = InputFloat(this, In::kTarget, id);
      // The first target has no earlier value to slide from, so the value jumps to it and fires at
      // once.
      if (!m_started) {
        m_value = m_target;
        m_started = true;
        FireOutput(this, Out::kValue, RefreshTriggerId(&id));
        return;
      }
      StartTimerIfNeeded();
      break;
    case In::kInterval: {
      StopTimer();
      const int32_t interval = InputInt(this, In::kInterval, id);
      m_interval = interval < 1 ? 0 : interval;
      StartTimerIfNeeded();
      break;
    }
    case In::kStep:
      // The timer need not stop here, because OnTimer reads m_step on each tick. A step of 0 makes
      // the next tick fire once more and then stop.
      m_step = InputFloat(this, In::kStep, id);
      StartTimerIfNeeded();
      break;
    case In::kSetValue:
      // Neither fires nor starts the timer; a running slide continues from the new value.
      m_value = InputFloat(this, In::kSetValue, id);
      break;
    default:
      break;
  }
}

float CInstFloatSlide::R2L_GetFloat(TriggerId, int o) { return o == FloatSlidePins::Out::kValue ? m_value : 0.0f; }

void CInstFloatSlide::RefreshLinks() {
  using namespace FloatSlidePins;
  CInst::RefreshLinks();
  // Value and target start equal, so the slide is at rest after relinking, and with m_started set
  // the next target is approached in steps instead of by a jump.
  m_value = m_target = InputFloat(this, In::kTarget, NewTriggerId());
  m_started = true;
  const int32_t interval = InputInt(this, In::kInterval, NewTriggerId());
  m_interval = interval < 1 ? 0 : interval;
  m_step = InputFloat(this, In::kStep, NewTriggerId());
}

void CInstFloatSlide::UpdateInputType(int) {
  using namespace FloatSlidePins;
  // The changed input is ignored and all three needed ones are checked, since losing the link to
  // one of them ends the slide. The set-value input is not needed for it.
  for (int i : {In::kTarget, In::kInterval, In::kStep}) {
    CConnectorIn* in = GetInput(i);
    if (!in || !in->HasLinks()) StopTimer();
  }
}

void CInstFloatSlide::OnRemove() {
  StopTimer();
  CInst::OnRemove();
}

void CInstFloatSlide::DetachLinks() {
  StopTimer();
  IAboutToCloseListener::Unsubscribe();
  RemoveFromModuleNotifyList();
  CInst::DetachLinks();
}

void CInstFloatSlide::ReattachLinks() {
  CInst::ReattachLinks();
  IAboutToCloseListener::Subscribe();
  AddToModuleNotifyList();
}

void CInstFloatSlide::OnAboutToClose() { StopTimer(); }

void CInstFloatSlide::OnTimer() {
  if (!m_timer) {
    AfxMessageBox("Error: Timer trigger when inactive", MB_OK);
    return;
  }
  IEngineServices* engine = GetEngine();
  // Declared outside the if so that the lock lasts to the end of the method, over the change of
  // the value and the fire.
  std::unique_lock<CMutex> hold;
  if (engine) hold = std::unique_lock<CMutex>(engine->GetEngineMutex());
  float d = std::fabs(m_step);
  if (m_value > m_target) d = -d;
  m_value += d;
  // Cuts off an overshoot in either direction: from 0.75 with step 0.5 and target 1, the sum 1.25
  // becomes 1. This also makes the equality test below succeed.
  if ((d > 0.0f && m_value > m_target) || (d < 0.0f && m_value < m_target)) m_value = m_target;
  // Must come before the fire: a receiver may send a new target back and start a new timer, which
  // a later stop would end.
  if (m_value == m_target || m_step == 0.0f) StopTimer();
  FireOutput(this, FloatSlidePins::Out::kValue, NewTriggerId());
}
