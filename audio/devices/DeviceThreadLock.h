#pragma once
// The global audio lock as taken on a device back end's own thread. The main thread holds that
// lock while it stops a device and waits for the device's thread to finish its block; a device
// thread therefore never blocks on the lock: it retries until it gets it or the device is being
// stopped, in which case the block is skipped.
#include <atomic>

#include "platform/mfc/Locks.h"

class CDeviceThreadLock {
 public:
  explicit CDeviceThreadLock(const std::atomic<bool>& stopping);
  ~CDeviceThreadLock();
  CDeviceThreadLock(const CDeviceThreadLock&) = delete;
  CDeviceThreadLock& operator=(const CDeviceThreadLock&) = delete;
  bool Owns() const { return m_owns; }

 private:
  bool m_owns = false;
};
