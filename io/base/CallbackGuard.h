#pragma once
// The one pointer a vendor library hands back to a component's callbacks. Callbacks run on the
// library's threads and reach the component only through it, under its lock; the component clears
// it before it closes its device or unregisters, so a callback that is running finishes first and
// a later one finds nothing. The component and the library's registration share it.
#include <mutex>

template <typename TInst>
class CCallbackGuard {
 public:
  explicit CCallbackGuard(TInst* inst) : m_inst(inst) {}

  // Library threads: runs fn with the component while it is there. Answers 0, as callbacks must.
  template <typename Fn>
  static int Run(void* user, Fn&& fn) {
    auto* guard = static_cast<CCallbackGuard*>(user);
    if (!guard) return 0;
    std::lock_guard<std::mutex> hold(guard->m_lock);
    if (guard->m_inst) fn(guard->m_inst);
    return 0;
  }
  // UI thread: no callback reaches the component once this returns.
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_inst = nullptr;
  }

 private:
  std::mutex m_lock;
  TInst* m_inst;
};
