#pragma once
// Worker-thread events: components fed by worker threads derive from CSyncInst; a worker wraps
// each result in a SyncEvent and posts it through the component. Events go into one process-wide
// first-in, first-out queue that the UI thread drains as soon as something is posted (the post
// wakes the UI loop; nothing runs while the queue is empty). Events point at the
// component through a reference-counted handle that the component clears when it goes, so
// events still queued for a deleted component are dropped unseen.
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/component/Inst.h"

class CSyncInst;
class SyncEvent;

class CSyncInstHandle {
 public:
  explicit CSyncInstHandle(CSyncInst* inst) : m_pInst(inst) {}
  CSyncInstHandle(const CSyncInstHandle&) = delete;
  CSyncInstHandle& operator=(const CSyncInstHandle&) = delete;

  // UI thread only.
  void Detach() { m_pInst = nullptr; }
  CSyncInst* GetInst() const { return m_pInst; }
  // Any thread.
  CSyncInstHandle* AddRef();
  // The release that brings the count to 0 deletes the handle.
  void Release();
  int32_t GetRefCount();

 private:
  ~CSyncInstHandle() = default;
  CSyncInst* m_pInst;
  int32_t m_refCount = 1;  // the component's own reference
  std::mutex m_lock;
};

// A record a worker hands to the UI thread whole (a socket event with the socket it concerns); the
// event owns it, so a record of an event that is dropped undelivered is freed with the event.
class SyncRecord {
 public:
  virtual ~SyncRecord() = default;
};

// The 80-byte record of a spatial sensor, copied whole.
struct SpatialRecord {
  uint8_t bytes[80];
};

class SyncEvent {
 public:
  explicit SyncEvent(int32_t code) : m_code(code) {}
  SyncEvent(const SyncEvent&) = delete;
  SyncEvent& operator=(const SyncEvent&) = delete;
  // Releases the handle reference.
  virtual ~SyncEvent();
  virtual float* AsFloat() { return nullptr; }
  virtual int32_t* AsInt() { return nullptr; }
  virtual bool* AsBool() { return nullptr; }
  virtual CString* AsString() { return nullptr; }
  virtual SpatialRecord* AsSpatial() { return nullptr; }
  virtual SyncRecord* AsRecord() { return nullptr; }

  int32_t GetCode() const { return m_code; }
  CSyncInstHandle* GetHandle() const { return m_pHandle; }
  void AttachHandle(CSyncInstHandle* handle) { m_pHandle = handle; }

 private:
  CSyncInstHandle* m_pHandle = nullptr;
  int32_t m_code;
};

class SyncEventBool : public SyncEvent {
 public:
  SyncEventBool(bool value, int32_t code) : SyncEvent(code), m_value(value) {}
  bool* AsBool() override { return &m_value; }

 private:
  bool m_value;
};

class SyncEventInt : public SyncEvent {
 public:
  SyncEventInt(int32_t value, int32_t code) : SyncEvent(code), m_value(value) {}
  int32_t* AsInt() override { return &m_value; }

 private:
  int32_t m_value;
};

class SyncEventFloat : public SyncEvent {
 public:
  SyncEventFloat(float value, int32_t code) : SyncEvent(code), m_value(value) {}
  float* AsFloat() override { return &m_value; }

 private:
  float m_value;
};

class SyncEventString : public SyncEvent {
 public:
  SyncEventString(const CString& value, int32_t code) : SyncEvent(code), m_value(value) {}
  CString* AsString() override { return &m_value; }

 private:
  CString m_value;  // a copy of its own: the poster may change its string at once
};

class SyncEventSpatial : public SyncEvent {
 public:
  SyncEventSpatial(const SpatialRecord& record, int32_t code) : SyncEvent(code), m_record(record) {}
  SpatialRecord* AsSpatial() override { return &m_record; }

 private:
  SpatialRecord m_record;
};

class SyncEventRecord : public SyncEvent {
 public:
  SyncEventRecord(std::unique_ptr<SyncRecord> record, int32_t code) : SyncEvent(code), m_record(std::move(record)) {}
  SyncRecord* AsRecord() override { return m_record.get(); }

 private:
  std::unique_ptr<SyncRecord> m_record;
};

class CSyncInst : public CInst {
 public:
  CSyncInst(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  // Clears the handle so that queued events are dropped, then drops the component's reference.
  ~CSyncInst() override;

  // Any thread: the event takes a handle reference and joins the queue, which owns it from then on.
  void PostSyncEvent(SyncEvent* event);
  // Any thread: the events join the queue together, so one drain delivers them all, in order.
  void PostSyncEvents(std::initializer_list<SyncEvent*> events);
  // UI thread, from the drain; the event is deleted right after the call.
  virtual void OnSyncEvent(SyncEvent* event);

  CSyncInstHandle* GetSyncHandle() const { return m_pHandle; }

 private:
  CSyncInstHandle* m_pHandle;
};

// The process-wide queue of worker events.
class CSyncEventQueue {
 public:
  static CSyncEventQueue& Instance();

  // Any thread: the events join the queue under one lock (null ones are left out).
  void Append(std::initializer_list<SyncEvent*> events);
  // UI thread: delivers the queued events in posting order. Each event is taken off under the
  // lock and delivered with the lock released, so a worker that posts meanwhile never waits for a
  // component. A pass delivers the events queued when it begins and those its handlers post;
  // what other threads post meanwhile waits for the next pass, which their post brings.
  void Drain();
  // From now on a post wakes the UI loop to drain (process start-up), events queued before
  // included; false when it is already started.
  bool Start();
  // Stops the wake-ups and deletes the events left (process end).
  void Shutdown();
  size_t GetCount();
  bool IsStarted();
  // The UI loop dropped a posted drain unrun (it stopped): the next post sends another.
  void DrainGone();

 private:
  CSyncEventQueue() = default;
  // Under the lock: posts one drain to the UI loop unless one is on its way.
  void PostDrainLocked();

  std::deque<SyncEvent*> m_events;
  std::mutex m_lock;
  bool m_started = false;
  bool m_drainPosted = false;  // a drain is queued on the UI loop and has not begun
  bool m_draining = false;     // a pass runs on m_drainThread
  std::thread::id m_drainThread;
  size_t m_passExtra = 0;      // events its handlers posted, for the running pass
};
