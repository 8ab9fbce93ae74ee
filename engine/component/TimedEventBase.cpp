/*
 * Numbers, delivers and disposes of timed events. Execute prefers the source connector to the
 * target, and disposal either deletes the event on the spot or passes its ownership to the
 * installed disposer.
 */
#include "engine/component/TimedEventBase.h"

#include <atomic>

#include "engine/component/ConnectorOut.h"
#include "engine/component/Inst.h"

namespace {
std::atomic<int32_t> s_nextSerial{0};
std::atomic<ITimedEventDisposer*> s_disposer{nullptr};
}  // namespace

// The counter's old value is taken, so the first event gets 0 and, at equal times, runs before the
// second.
CTimedEventBase::CTimedEventBase(CInst* target, double time)
    : m_serial(s_nextSerial.fetch_add(1, std::memory_order_relaxed)), m_pTarget(target), m_time(time) {}

void CTimedEventBase::Execute() {
  if (m_pSource) {
    m_pSource->T_Event(this);
    return;
  }
  // GetInst is virtual, so a derived event can name a receiver other than m_pTarget.
  CInst* target = GetInst();
  if (target) target->T_Event(this, m_index);
}

CInst* CTimedEventBase::GetConcernedInst() const { return m_pSource ? m_pSource->GetOwner() : GetInst(); }

ITimedEventDisposer* SetTimedEventDisposer(ITimedEventDisposer* disposer) { return s_disposer.exchange(disposer); }

void DisposeTimedEvent(CTimedEventBase* event, bool discard) {
  if (!event) return;
  if (event->GetReleaseOnScriptThread() && !discard) {
    if (ITimedEventDisposer* disposer = s_disposer.load()) {
      disposer->DisposeOnScriptThread(event);
      return;
    }
  }
  delete event;
}
