#pragma once
// The display text of every host parameter, as the host's GUI thread reads it: written where a
// parameter's value changes (under the audio lock, one writer at a time), read by any thread
// without a lock. Each slot is guarded by a sequence number that is odd while a write is under
// way; a reader copies the text and tries again when the number moved meanwhile.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class CParameterTexts {
 public:
  // The host's buffer for a parameter text, terminator included.
  static constexpr size_t kTextSize = 24;

  // Before any reader: one empty slot per parameter.
  void Resize(int32_t count);
  int32_t GetCount() const { return m_count; }
  // The text as the host receives it (cut to kTextSize - 1 bytes); an index out of range does nothing.
  void Write(int32_t index, const char* text);
  // Copies the slot's text into out (kTextSize bytes); false (out untouched) for an index out of
  // range or an empty text.
  bool Read(int32_t index, char* out) const;

  // Marks a parameter whose text is to be written by the next holder of the audio lock that looks.
  void MarkStale(int32_t index);
  void MarkAllStale();
  bool HasStale() const { return m_anyStale.load(std::memory_order_relaxed); }
  // Takes the marks: calls write(index) for each marked parameter.
  template <typename Write>
  void WriteStale(Write write) {
    if (!m_anyStale.exchange(false)) return;
    for (int32_t i = 0; i < m_count; ++i)
      if (m_slots[i].stale.exchange(false)) write(i);
  }

 private:
  static constexpr size_t kWords = kTextSize / sizeof(uint64_t);
  static_assert(kTextSize % sizeof(uint64_t) == 0);
  struct Slot {
    std::atomic<uint32_t> sequence{0};
    std::atomic<uint64_t> words[kWords] = {};
    std::atomic<bool> stale{false};
  };
  std::unique_ptr<Slot[]> m_slots;
  int32_t m_count = 0;
  std::atomic<bool> m_anyStale{false};
};
