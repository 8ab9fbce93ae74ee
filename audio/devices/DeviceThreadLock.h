#pragma once
// The locks a device back end's own thread takes around a block: the process-wide audio lock
// (the device back ends') and then the audio lock of the engine the device feeds. The main thread
// holds the process-wide lock while it stops a device and waits for the device's thread to finish
// its block; a device thread therefore never blocks on either lock: it retries until it gets both
// or the device is being stopped, in which case the block is skipped. It lets the process-wide lock
// go while the engine's is busy, so that work holding the engine's lock may take the process-wide
// one after it (the order everywhere else).
#include <atomic>

#include "platform/mfc/Locks.h"

class CInst;

class CDeviceThreadLock {
 public:
  // engineLock: asked under the process-wide lock for the engine's lock (null: no engine bound).
  CDeviceThreadLock(const std::atomic<bool>& stopping, CMutex* (*engineLock)(void*), void* context);
  ~CDeviceThreadLock();
  CDeviceThreadLock(const CDeviceThreadLock&) = delete;
  CDeviceThreadLock& operator=(const CDeviceThreadLock&) = delete;
  bool Owns() const { return m_owns; }

 private:
  bool m_owns = false;
  CMutex* m_engine = nullptr;
};

// A device component's change of what its device thread reads: the component's engine's audio
// lock, then the process-wide one.
class CDeviceChangeLock {
 public:
  explicit CDeviceChangeLock(CInst* inst);
  ~CDeviceChangeLock();
  CDeviceChangeLock(const CDeviceChangeLock&) = delete;
  CDeviceChangeLock& operator=(const CDeviceChangeLock&) = delete;

 private:
  CMutex& m_engine;
};
