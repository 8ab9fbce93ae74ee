#pragma once
// Calls from the plug-in into its host that arise on the plug-in's own UI thread: a host expects
// them on one of its threads, so they wait here until the next dispatcher call (idle calls
// included) and are made there, in the order they arose. A repeated display update, I/O change
// or MIDI wish that is still waiting is made once; a parameter's automated values that follow
// one another keep only the last.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

class CHostCallQueue {
 public:
  enum class Kind : uint8_t { UpdateDisplay, IoChanged, WantEvents, SizeWindow, BeginEdit, EndEdit, Automate };
  struct Call {
    Kind kind;
    int32_t index;  // parameter, width or event filter
    int32_t value;  // height
    float opt;      // automated value
  };

  void Push(const Call& call);
  // The waiting calls in order; the queue is empty afterwards.
  std::vector<Call> Take();
  bool HasCalls() const { return m_pending.load(std::memory_order_acquire); }

 private:
  mutable std::mutex m_lock;
  std::vector<Call> m_calls;  // under m_lock
  std::atomic<bool> m_pending{false};
};
