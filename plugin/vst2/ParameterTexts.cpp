/*
 * Stores each text as three atomic 64-bit words, so a read that overlaps a write can at worst
 * gather mixed words, which the sequence check then discards. The number is raised by a separate
 * load and store, so two writers on one slot would break the scheme.
 */
#include "plugin/vst2/ParameterTexts.h"

#include <cstring>

void CParameterTexts::Resize(int32_t count) {
  m_count = count > 0 ? count : 0;
  m_slots = m_count > 0 ? std::make_unique<Slot[]>(static_cast<size_t>(m_count)) : nullptr;
  m_anyStale = false;
}

void CParameterTexts::Write(int32_t index, const char* text) {
  if (index < 0 || index >= m_count) return;
  uint64_t words[kWords] = {};
  // At most 23 bytes go into the zeroed buffer, so the last byte stays a terminator; a null text
  // empties the slot.
  if (text) std::strncpy(reinterpret_cast<char*>(words), text, kTextSize - 1);
  Slot& slot = m_slots[index];
  const uint32_t sequence = slot.sequence.load(std::memory_order_relaxed);
  slot.sequence.store(sequence + 1, std::memory_order_relaxed);
  // Each word is published with release: a reader that sees one also sees the odd number before it.
  for (size_t w = 0; w < kWords; ++w) slot.words[w].store(words[w], std::memory_order_release);
  slot.sequence.store(sequence + 2, std::memory_order_release);
}

bool CParameterTexts::Read(int32_t index, char* out) const {
  if (index < 0 || index >= m_count || !out) return false;
  const Slot& slot = m_slots[index];
  uint64_t words[kWords];
  for (;;) {
    const uint32_t before = slot.sequence.load(std::memory_order_acquire);
    if (before & 1u) continue;
    // Acquire loads keep the second look at the number after the words.
    for (size_t w = 0; w < kWords; ++w) words[w] = slot.words[w].load(std::memory_order_acquire);
    if (slot.sequence.load(std::memory_order_relaxed) == before) break;
  }
  const char* text = reinterpret_cast<const char*>(words);
  if (text[0] == '\0') return false;
  std::memcpy(out, text, std::strlen(text) + 1);
  return true;
}

void CParameterTexts::MarkStale(int32_t index) {
  if (index < 0 || index >= m_count) return;
  // The slot's mark precedes the shared flag: WriteStale clears the flag before it scans, so a
  // mark its scan misses still raises the flag for the next call.
  m_slots[index].stale = true;
  m_anyStale = true;
}

void CParameterTexts::MarkAllStale() {
  for (int32_t i = 0; i < m_count; ++i) m_slots[i].stale = true;
  m_anyStale = true;
}
