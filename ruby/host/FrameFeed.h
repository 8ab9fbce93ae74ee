#pragma once
// CFrameFeed: hands blocks of up to kCapacity samples from an audio-side writer to the readers of
// one script Frame without locks on the writer's side and without allocating. Triple buffering:
// the writer fills its own slot and swaps it with the middle one; a reader swaps the middle slot
// with its own when the writer has published since. One writer thread at a time, one reader (the
// Ruby thread).
#include <atomic>
#include <cstdint>
#include <memory>

class CFrameFeed {
 public:
  // The most samples a value event carries (CTimedEventValue::kMaxSamples).
  static constexpr int32_t kCapacity = 8192;

  CFrameFeed();
  CFrameFeed(const CFrameFeed&) = delete;
  CFrameFeed& operator=(const CFrameFeed&) = delete;

  // Writer: the slot to fill (kCapacity floats), then Publish with the number of samples filled.
  float* WriteBuffer() { return m_slots[m_write].data.get(); }
  void Publish(int32_t count);

  // Reader: moves the newest published block into the reader's slot; false when nothing new.
  bool Take();
  // The reader's slot as of the last Take.
  const float* ReadSamples() const { return m_slots[m_read].data.get(); }
  int32_t ReadCount() const { return m_slots[m_read].count; }

 private:
  static constexpr int kFresh = 4;  // in m_middle: published and not yet taken

  struct SSlot {
    int32_t count = 0;
    std::unique_ptr<float[]> data;
  };
  SSlot m_slots[3];
  int m_write = 0;
  int m_read = 1;
  std::atomic<int> m_middle{2};
};
