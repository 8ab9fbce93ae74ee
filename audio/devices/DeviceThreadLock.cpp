/*
 * Takes the process-wide and engine audio locks in opposite orders for device threads and for
 * component changes, which can't deadlock because the device thread only tries the engine's lock.
 */
#include "audio/devices/DeviceThreadLock.h"

#include <chrono>
#include <thread>

#include "engine/component/Inst.h"

CDeviceThreadLock::CDeviceThreadLock(const std::atomic<bool>& stopping, CMutex* (*engineLock)(void*), void* context) {
  while (!stopping.load()) {
    // The limited wait returns to the loop test, so a stop is noticed while another thread holds
    // the lock.
    if (!GlobalAudioLock().Lock(1)) continue;
    CMutex* engine = engineLock ? engineLock(context) : nullptr;
    if (!engine || engine->try_lock()) {
      m_engine = engine;
      m_owns = true;
      return;
    }
    GlobalAudioLock().Unlock();
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

CDeviceThreadLock::~CDeviceThreadLock() {
  if (!m_owns) return;
  if (m_engine) m_engine->unlock();
  GlobalAudioLock().Unlock();
}

CDeviceChangeLock::CDeviceChangeLock(CInst* inst) : m_engine(inst->AudioLock()) {
  m_engine.Lock();
  GlobalAudioLock().Lock();
}

CDeviceChangeLock::~CDeviceChangeLock() {
  GlobalAudioLock().Unlock();
  m_engine.Unlock();
}
