#pragma once
// Locks in the platform's shape. Both CMutex and CCriticalSection are recursive, as on the original
// platform. GlobalAudioLock() is the process-wide recursive lock of what all engines of a process
// share around their audio: the device back ends (their start and stop, the bindings of the
// engine a device feeds, a device thread's block). Each engine's blocks, compilation and code
// swaps run under that engine's own audio lock instead (see engine/synth/Synth.h).
#include <chrono>
#include <cstdint>
#include <mutex>

constexpr uint32_t INFINITE = 0xFFFFFFFFu;

class CSyncObject {
 public:
  virtual ~CSyncObject() = default;
  virtual bool Lock(uint32_t timeoutMs = INFINITE) = 0;
  virtual bool Unlock() = 0;
};

class CMutex : public CSyncObject {
 public:
  bool Lock(uint32_t timeoutMs = INFINITE) override;
  bool Unlock() override;
  // For std::lock_guard / std::unique_lock.
  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool try_lock() { return m_mutex.try_lock(); }

 private:
  std::recursive_timed_mutex m_mutex;
};

class CCriticalSection : public CSyncObject {
 public:
  bool Lock(uint32_t timeoutMs = INFINITE) override;
  bool Unlock() override;
  void lock() { m_mutex.lock(); }
  void unlock() { m_mutex.unlock(); }
  bool try_lock() { return m_mutex.try_lock(); }

 private:
  std::recursive_timed_mutex m_mutex;
};

// Holds a sync object for its lifetime once locked; unlocks on destruction.
class CSingleLock {
 public:
  explicit CSingleLock(CSyncObject* object, bool initialLock = false);
  CSingleLock(const CSingleLock&) = delete;
  CSingleLock& operator=(const CSingleLock&) = delete;
  ~CSingleLock();
  bool Lock(uint32_t timeoutMs = INFINITE);
  bool Unlock();
  bool IsLocked() const { return m_locked; }

 private:
  CSyncObject* m_object;
  bool m_locked = false;
};

CMutex& GlobalAudioLock();
