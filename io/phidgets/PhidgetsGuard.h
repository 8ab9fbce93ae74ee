#pragma once
// The one pointer the Phidgets library hands back to every handler of a device. Handlers run on
// the library's threads and reach the component only through it, under its lock; the component
// clears it before it closes and deletes its device, so a handler that is running finishes first
// and a later one finds nothing. It lives, shared, until the device object is deleted.
#include <memory>
#include <mutex>

class CInstPhidgets;

class CPhidgetsGuard {
 public:
  explicit CPhidgetsGuard(CInstPhidgets* inst) : m_inst(inst) {}

  // Library threads: runs fn with the component while it is there. Answers 0, as handlers must.
  template <typename Fn>
  static int Run(void* user, Fn&& fn) {
    auto* guard = static_cast<CPhidgetsGuard*>(user);
    if (!guard) return 0;
    std::lock_guard<std::mutex> hold(guard->m_lock);
    if (guard->m_inst) fn(guard->m_inst);
    return 0;
  }
  // UI thread: no handler reaches the component once this returns.
  void Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_inst = nullptr;
  }

 private:
  std::mutex m_lock;
  CInstPhidgets* m_inst;
};
