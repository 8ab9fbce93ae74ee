#include "audio/devices/DeviceThreadLock.h"

CDeviceThreadLock::CDeviceThreadLock(const std::atomic<bool>& stopping) {
  while (!stopping.load()) {
    if (GlobalAudioLock().Lock(1)) {
      m_owns = true;
      return;
    }
  }
}

CDeviceThreadLock::~CDeviceThreadLock() {
  if (m_owns) GlobalAudioLock().Unlock();
}
