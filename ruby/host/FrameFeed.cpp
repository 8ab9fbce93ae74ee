/*
 * Swaps slot indices through one atomic, so blocks change hands without copying samples.
 */
#include "ruby/host/FrameFeed.h"

CFrameFeed::CFrameFeed() {
  for (SSlot& slot : m_slots) slot.data = std::make_unique<float[]>(kCapacity);
}

void CFrameFeed::Publish(int32_t count) {
  m_slots[m_write].count = count < 0 ? 0 : (count > kCapacity ? kCapacity : count);
  // The mask drops kFresh: 0 | 4 replaces 2, and the writer gets slot 2.
  m_write = m_middle.exchange(m_write | kFresh, std::memory_order_acq_rel) & 3;
}

bool CFrameFeed::Take() {
  if (!(m_middle.load(std::memory_order_acquire) & kFresh)) return false;
  m_read = m_middle.exchange(m_read, std::memory_order_acq_rel) & 3;
  return true;
}
