/*
 * Keeps integer state that moves when triggers arrive. L2R_TriggerId picks the action by input
 * number, pulls the inputs it needs, updates the members and fires; a new count or index is stored
 * before it is announced, so a component that pulls in answer through R2L_GetInt sees it. The
 * up/down counter works on cached copies of its settings, which have to be refreshed in the right
 * order. The loop holds a flag that turns away triggers returning to it while it runs.
 */
#include "values/logic/InstCounters.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"

namespace CountersImpl {

uint16_t Pos(int v) { return static_cast<uint16_t>(v); }

// A missing input counts as unlinked.
bool Linked(CInst* inst, int i) {
  CConnectorIn* in = inst->GetInput(i);
  return in && in->HasLinks();
}

// The maximum an unlinked maximum input gives.
constexpr int32_t kUnlinkedMaximum = 2147483646;

}  // namespace CountersImpl

// --- Counter ----------------------------------------------------------------------------------

CInstCounter::CInstCounter(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, CountersImpl::Pos(x), CountersImpl::Pos(y)) {}

bool CInstCounter::TriggerOnLinkChange(int) { return false; }

// Fires whichever input was triggered, even when a reset finds the count at 0 already.
void CInstCounter::L2R_TriggerId(TriggerId id, int i) {
  const TriggerId out = RefreshTriggerId(&id);
  // Compared before adding, because stepping past INT32_MAX would be signed overflow, which is
  // undefined.
  if (i == CounterPins::In::kCount) m_count = m_count == INT32_MAX ? 0 : m_count + 1;
  else if (i == CounterPins::In::kReset) m_count = 0;
  FireOutput(this, CounterPins::Out::kCount, out);
}

int32_t CInstCounter::R2L_GetInt(TriggerId, int o) { return o == CounterPins::Out::kCount ? m_count : 0; }
// Reads exactly what SaveState writes, one 32-bit count, whatever the version.
void CInstCounter::LoadState(CArchive& ar, int) { ar >> m_count; }
void CInstCounter::SaveState(CArchive& ar) { ar << m_count; }

// --- Up/down counter --------------------------------------------------------------------------

CInstCounterUpDown::CInstCounterUpDown(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, CountersImpl::Pos(x), CountersImpl::Pos(y)) {
  QueueForRelink();
}

bool CInstCounterUpDown::TriggerOnLinkChange(int) { return false; }

// Replays a change on a settings input as a trigger, so that its cached copy is read again. The
// test relies on the enum order: step and reset come before kMaximum and must not be run from
// here.
void CInstCounterUpDown::UpdateInputType(int i) {
  if (i >= CounterUpDownPins::In::kMaximum && i < GetInputCount()) L2R_TriggerId(NewTriggerId(), i);
}

void CInstCounterUpDown::RefreshLinks() {
  using namespace CounterUpDownPins;
  CInst::RefreshLinks();
  // Newer records got their settings from LoadState. The flag is not cleared here, so an old
  // record reads its inputs again on later calls too.
  if (!m_oldRecord) return;
  m_maximum = InputInt(this, In::kMaximum, NewTriggerId());
  m_minimum = InputInt(this, In::kMinimum, NewTriggerId());
  m_mode = InputInt(this, In::kMode, NewTriggerId());
  // Comes last because it needs both bounds just read.
  m_resetValue = std::min(std::max(InputInt(this, In::kResetValue, NewTriggerId()), m_minimum), m_maximum);
}

void CInstCounterUpDown::Fire(int o) { FireOutput(this, o, NewTriggerId()); }

int32_t CInstCounterUpDown::ReadResetValue() {
  using namespace CounterUpDownPins;
  // Unlinked means the current minimum, so m_minimum must be up to date before the call.
  return CountersImpl::Linked(this, In::kResetValue) ? InputInt(this, In::kResetValue, NewTriggerId()) : m_minimum;
}

void CInstCounterUpDown::ClampToBounds() {
  // If the bounds cross, say minimum 10 and maximum 5, the outer min gives 5.
  m_count = std::min(std::max(m_count, m_minimum), m_maximum);
  m_resetValue = std::min(std::max(m_resetValue, m_minimum), m_maximum);
}

// Moves one step by mode and fires a limit output on arrival at a limit, not while resting there.
// Those outputs fire before the count output, which L2R_TriggerId sends after this returns.
void CInstCounterUpDown::Step() {
  using namespace CounterUpDownPins;
  const int32_t before = m_count;
  // One step from the count before, in 64 bits so that the int limits do not overflow.
  const auto up = [&] { return static_cast<int32_t>(std::min<int64_t>(int64_t{before} + 1, m_maximum)); };
  const auto down = [&] { return static_cast<int32_t>(std::max<int64_t>(int64_t{before} - 1, m_minimum)); };
  switch (m_mode) {
    case 0:
      // With maximum 3, a step from 2 gives 3 and fires; the next one stays at 3 silently.
      m_count = up();
      if (m_count == m_maximum && before != m_maximum) Fire(Out::kReachedMaximum);
      break;
    case 1:
      m_count = down();
      if (m_count == m_minimum && before != m_minimum) Fire(Out::kReachedMinimum);
      break;
    case 2:
      // With bounds 0 and 2 the count runs 0, 1, 2, 1, 0, 1, turning at both ends.
      if (m_up) {
        m_count = up();
        if (m_count == m_maximum) {
          // Turned before firing, so a step set off by the output already counts down. A count
          // that was at the maximum beforehand spends this step on turning.
          m_up = false;
          if (before != m_maximum) Fire(Out::kReachedMaximum);
        }
      } else {
        m_count = down();
        if (m_count == m_minimum) {
          m_up = true;
          if (before != m_minimum) Fire(Out::kReachedMinimum);
        }
      }
      break;
    default:
      break;
  }
  // Also brings the count into range in a mode that does not step; the minimum is applied last.
  m_count = std::max(std::min(m_count, m_maximum), m_minimum);
}

void CInstCounterUpDown::Reset() {
  using namespace CounterUpDownPins;
  const int32_t before = m_count;
  m_count = m_resetValue;
  if (m_count != before) {
    // When both bounds equal the reset value, the minimum output alone fires.
    if (m_resetValue == m_minimum) Fire(Out::kReachedMinimum);
    else if (m_resetValue == m_maximum) Fire(Out::kReachedMaximum);
  }
  // The direction is up even after a reset to the maximum; the next step then just turns it.
  if (m_mode == 2) m_up = true;
}

void CInstCounterUpDown::L2R_TriggerId(TriggerId id, int i) {
  using namespace CounterUpDownPins;
  const TriggerId out = RefreshTriggerId(&id);
  const int32_t before = m_count;
  switch (i) {
    case In::kStep:
      Step();
      break;
    case In::kReset:
      Reset();
      break;
    case In::kMaximum:
      m_maximum = CountersImpl::Linked(this, In::kMaximum) ? InputInt(this, In::kMaximum, NewTriggerId())
                                                           : CountersImpl::kUnlinkedMaximum;
      // Read again because the cached copy may have been cut: with 8 linked, raising the maximum
      // from 5 to 10 restores 8.
      m_resetValue = ReadResetValue();
      // Lowering the maximum to 5 pulls a count of 8 down to 5; the count output then fires, but
      // not the limit output.
      ClampToBounds();
      break;
    case In::kMinimum:
      m_minimum = InputInt(this, In::kMinimum, NewTriggerId());
      m_resetValue = ReadResetValue();
      ClampToBounds();
      break;
    case In::kMode:
      m_mode = InputInt(this, In::kMode, NewTriggerId());
      // The count has not moved, so nothing is fired.
      return;
    case In::kResetValue:
      m_resetValue = ReadResetValue();
      ClampToBounds();
      return;
    default:
      return;
  }
  // A step that stays at a limit is not passed on.
  if (m_count != before) FireOutput(this, Out::kCount, out);
}

int32_t CInstCounterUpDown::R2L_GetInt(TriggerId, int o) { return o == CounterUpDownPins::Out::kCount ? m_count : 0; }

void CInstCounterUpDown::LoadState(CArchive& ar, int version) {
  uint8_t up = 0;
  ar >> m_count >> up;
  m_up = up != 0;
  m_oldRecord = version <= 101;
  // Old records end after the direction byte; reading on would take bytes that belong to whatever
  // follows.
  if (m_oldRecord) return;
  ar >> m_maximum >> m_minimum >> m_mode >> m_resetValue;
}

// The order must match LoadState. The settings are written unconditionally, so the record needs a
// version above 101 to be read back whole.
void CInstCounterUpDown::SaveState(CArchive& ar) {
  ar << m_count << static_cast<uint8_t>(m_up ? 1 : 0) << m_maximum << m_minimum << m_mode << m_resetValue;
}

// --- Loop -------------------------------------------------------------------------------------

CInstIntLoop::CInstIntLoop(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, CountersImpl::Pos(x), CountersImpl::Pos(y)) {}

int32_t CInstIntLoop::R2L_GetInt(TriggerId, int o) { return o == IntLoopPins::Out::kIndex ? m_index : 0; }

// The links that are delivering a trigger into input 2 right now carried the re-entry.
void CInstIntLoop::MarkReentry() {
  CConnectorIn* go = GetInput(IntLoopPins::In::kGo);
  if (!go) return;
  for (CLink* link : go->GetLinks())
    if (link->GetTriggerDepth() > 0) link->SetLimitFlag(true, true);
}

void CInstIntLoop::L2R_TriggerId(TriggerId id, int i) {
  using namespace IntLoopPins;
  if (i != In::kGo) return;
  // An output wired back to this input arrives here while the loop below is still firing.
  if (m_running) {
    MarkReentry();
    return;
  }
  // The destructor clears the flag on any way out, an exception included; left set, it would turn
  // away later triggers for good.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(m_running);
  m_noLimit = InputBoolean(this, In::kNoLimit, id);
  // Count and start are read once, so changes made during the run do not move its end.
  const int32_t count = InputInt(this, In::kCount, NewTriggerId());
  const int32_t start = InputInt(this, In::kStart, NewTriggerId());
  // Start 5 and count 3 give end 8 and passes 5, 6, 7. The unsigned sum wraps instead of
  // overflowing: 2147483647 plus 1 becomes the lowest int and no pass runs.
  const int32_t end = static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(count));
  int passes = 0;
  for (int32_t value = start; value < end; ++value) {
    m_index = value;
    FireOutput(this, Out::kIndex, NewTriggerId());
    FireOutput(this, Out::kPass, NewTriggerId());
    // Counted after firing, so pass 1000 still goes out.
    if (++passes >= kPassLimit && !m_noLimit) break;
  }
  // Fires after a cut-off run too. A count of 0 comes straight here and leaves the index as it
  // was.
  FireOutput(this, Out::kDone, NewTriggerId());
}

// --- Transition -------------------------------------------------------------------------------

CInstIntTransition::CInstIntTransition(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, CountersImpl::Pos(x), CountersImpl::Pos(y)) {
  QueueForRelink();
}

void CInstIntTransition::RefreshLinks() {
  CInst::RefreshLinks();
  // Takes the present value as the starting point, so relinking does not itself look like a
  // transition.
  m_lastValue = InputInt(this, IntTransitionPins::In::kValue, NewTriggerId());
}

void CInstIntTransition::L2R_TriggerId(TriggerId id, int i) {
  using namespace IntTransitionPins;
  if (i != In::kValue) return;
  const int32_t from = InputInt(this, In::kFrom, NewTriggerId());
  const int32_t to = InputInt(this, In::kTo, NewTriggerId());
  const int32_t value = InputInt(this, In::kValue, NewTriggerId());
  // From 1 to 2, the values 1, 2 fire but 1, 3, 2 do not. With both set to 2, a repeated 2 fires.
  if (from == m_lastValue && to == value) FireOutput(this, Out::kTransition, id);
  // Stored whether or not it fired, so the next trigger is compared with its direct predecessor.
  m_lastValue = value;
}
