/*
 * Push merges a new call with the waiting ones by its kind, and Take hands over the whole list in
 * one swap. Both hold m_lock, while m_pending lets HasCalls answer without it.
 */
#include "plugin/vst2/HostCallQueue.h"

#include <algorithm>

namespace {

bool IsOnceOnly(CHostCallQueue::Kind kind) {
  return kind == CHostCallQueue::Kind::UpdateDisplay || kind == CHostCallQueue::Kind::IoChanged ||
         kind == CHostCallQueue::Kind::WantEvents;
}

}  // namespace

void CHostCallQueue::Push(const Call& call) {
  std::lock_guard<std::mutex> guard(m_lock);
  if (IsOnceOnly(call.kind)) {
    const bool waiting = std::any_of(m_calls.begin(), m_calls.end(), [&](const Call& c) {
      return c.kind == call.kind && c.index == call.index;
    });
    if (waiting) return;
  } else if (call.kind == Kind::Automate && !m_calls.empty()) {
    // Only the last entry is compared: 0.2 then 0.5 for one parameter leaves a single call with
    // 0.5, but an EndEdit between them keeps both.
    Call& last = m_calls.back();
    if (last.kind == Kind::Automate && last.index == call.index) {
      last.opt = call.opt;
      return;
    }
  } else if (call.kind == Kind::SizeWindow) {
    // Only the latest size matters.
    m_calls.erase(std::remove_if(m_calls.begin(), m_calls.end(), [](const Call& c) { return c.kind == Kind::SizeWindow; }),
                  m_calls.end());
  }
  m_calls.push_back(call);
  m_pending.store(true, std::memory_order_release);
}

std::vector<CHostCallQueue::Call> CHostCallQueue::Take() {
  std::vector<Call> calls;
  std::lock_guard<std::mutex> guard(m_lock);
  calls.swap(m_calls);
  // Cleared under the lock that covers the swap, so a concurrent Push cannot have its flag wiped
  // while its call waits.
  m_pending.store(false, std::memory_order_release);
  return calls;
}
