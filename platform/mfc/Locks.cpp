#include "platform/mfc/Locks.h"

namespace {
bool TimedLock(std::recursive_timed_mutex& m, uint32_t timeoutMs) {
  if (timeoutMs == INFINITE) {
    m.lock();
    return true;
  }
  return m.try_lock_for(std::chrono::milliseconds(timeoutMs));
}
}  // namespace

bool CMutex::Lock(uint32_t timeoutMs) { return TimedLock(m_mutex, timeoutMs); }
bool CMutex::Unlock() {
  m_mutex.unlock();
  return true;
}

bool CCriticalSection::Lock(uint32_t timeoutMs) { return TimedLock(m_mutex, timeoutMs); }
bool CCriticalSection::Unlock() {
  m_mutex.unlock();
  return true;
}

CSingleLock::CSingleLock(CSyncObject* object, bool initialLock) : m_object(object) {
  if (initialLock) Lock();
}

CSingleLock::~CSingleLock() { Unlock(); }

bool CSingleLock::Lock(uint32_t timeoutMs) {
  if (m_locked || !m_object) return m_locked;
  m_locked = m_object->Lock(timeoutMs);
  return m_locked;
}

bool CSingleLock::Unlock() {
  if (m_locked && m_object) {
    m_object->Unlock();
    m_locked = false;
  }
  return true;
}

CMutex& GlobalAudioLock() {
  static CMutex* lock = new CMutex;  // never destroyed: audio threads may outlive static destructors
  return *lock;
}
