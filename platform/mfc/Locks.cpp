#include "platform/mfc/Locks.h"

#include <chrono>
#include <thread>

namespace {
// A wait with a time-out tries the lock against a steady deadline. The library's timed wait goes
// through pthread_mutex_clocklock, which the thread checker does not see: it would take every
// unlock after such a wait for the unlock of a mutex nobody holds.
bool TimedLock(std::recursive_timed_mutex& m, uint32_t timeoutMs) {
  if (timeoutMs == INFINITE) {
    m.lock();
    return true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!m.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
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
