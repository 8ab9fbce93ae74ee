#pragma once
// The MIDI device layer: input and output devices over the platform's MIDI back end, their
// exceptions, and two process-wide tables of 100 device slots (slot i holds the device of back-end
// index i) shared by every engine of the process. Each slot counts the engines that use it, so
// one engine closing lets go only of devices no other engine uses.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "engine/midi/MidiInReceiver.h"
#include "engine/midi/MidiMessage.h"
#include "platform/mfc/CString.h"
#include "platform/midi/MidiBackend.h"

constexpr int kMidiDeviceSlots = 100;
constexpr uint32_t kMidiSysexBufferSize = 1000;

// Exceptions of the layer. The device ones carry the back end's text for the failed call.
class CMIDIDeviceException : public std::exception {
 public:
  explicit CMIDIDeviceException(int code);
  const char* what() const noexcept override { return m_text; }
  int GetCode() const { return m_code; }

 private:
  int m_code;
  char m_text[128];
};
class CMIDIInException : public CMIDIDeviceException {
 public:
  using CMIDIDeviceException::CMIDIDeviceException;
};
class CMIDIOutException : public CMIDIDeviceException {
 public:
  using CMIDIDeviceException::CMIDIDeviceException;
};
class CMIDIInMemFailure : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "Memory allocation within a CMIDIInDevice object failed."; }
};
class CMIDIOutMemFailure : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "Memory allocation within a CMIDIOutDevice object failed."; }
};
class CMIDIInEventFailure : public std::exception {
 public:
  const char* what() const noexcept override { return "Unable to create a signalling event for CMIDIInDevice object."; }
};
class CMIDIOutEventFailure : public std::exception {
 public:
  const char* what() const noexcept override { return "Unable to create a signalling event for CMIDIOutDevice object."; }
};

// One long-message buffer lent to the back end; it owns its bytes.
class CMidiLongBuffer {
 public:
  // Size bytes of room (input), or a copy of the bytes (output).
  explicit CMidiLongBuffer(uint32_t size);
  CMidiLongBuffer(const uint8_t* bytes, uint32_t size);
  ~CMidiLongBuffer();
  CMidiLongBuffer(const CMidiLongBuffer&) = delete;
  CMidiLongBuffer& operator=(const CMidiLongBuffer&) = delete;
  SMidiLongBuffer* Header() { return &m_header; }

 private:
  SMidiLongBuffer m_header;
};

// First-in, first-out list of the buffers handed to the back end.
class CMidiLongBufferQueue {
 public:
  ~CMidiLongBufferQueue() { FreeAll(); }
  void Append(CMidiLongBuffer* buffer);
  // Deletes the oldest buffer; false when empty.
  bool ReleaseOldest();
  // Takes out the given buffer without deleting it; false when absent.
  bool Remove(CMidiLongBuffer* buffer);
  void FreeAll();
  size_t Count() const;

 private:
  mutable std::mutex m_lock;
  std::deque<CMidiLongBuffer*> m_buffers;
};

// A counting signal: each Signal wakes one Wait.
class CMidiSignal {
 public:
  void Signal();
  void Wait();
  // Drops signals nobody waited for (a worker that ended before its first wait leaves one).
  void Clear();

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  int m_count = 0;
};

class CMIDIInDevice {
 public:
  enum State { kClosed = 0, kOpened = 1, kRecording = 2 };
  CMIDIInDevice();
  ~CMIDIInDevice();
  CMIDIInDevice(const CMIDIInDevice&) = delete;
  CMIDIInDevice& operator=(const CMIDIInDevice&) = delete;

  // Waits for a delivery in progress, so the previous receiver is not called after it returns.
  void SetReceiver(IMIDIInReceiver* receiver);
  IMIDIInReceiver* GetReceiver() const { return m_receiver.load(); }
  void Open(int index);
  void AddSysexBuffer(uint32_t size);
  void StartRecording();
  void StopRecording();
  void Close();
  int GetState() const { return m_state.load(); }
  int GetDeviceIndex() const { return m_index; }
  size_t QueuedBufferCount() const { return m_buffers.Count(); }

  // The back end's callback; instance is the device.
  static void MidiInProc(void* instance, unsigned notice, uintptr_t param);

 private:
  void HeaderThread();
  void HandleLong(SMidiLongBuffer* header, bool error);

  IMidiInHandle* m_handle = nullptr;
  CMidiSignal m_event;
  std::thread m_worker;
  std::atomic<IMIDIInReceiver*> m_receiver{nullptr};
  std::recursive_mutex m_deliver;  // held while the callback hands a message on
  CMidiLongBufferQueue m_buffers;
  int m_index = -1;
  std::atomic<int> m_state{kClosed};
};

class CMIDIOutDevice {
 public:
  enum State { kClosed = 0, kOpened = 1 };
  CMIDIOutDevice();
  ~CMIDIOutDevice();
  CMIDIOutDevice(const CMIDIOutDevice&) = delete;
  CMIDIOutDevice& operator=(const CMIDIOutDevice&) = delete;

  void Open(int index);
  // Short messages go out at once; a system-exclusive message is sent from a copy of its bytes,
  // which lives until the back end reports it done.
  void SendMsg(const CMidiMessage& message);
  int GetState() const { return m_state.load(); }
  int GetDeviceIndex() const { return m_index; }
  size_t QueuedBufferCount() const { return m_buffers.Count(); }

  static void MidiOutProc(void* instance, unsigned notice, uintptr_t param);

 private:
  void HeaderThread();
  void Shut();

  IMidiOutHandle* m_handle = nullptr;
  CMidiSignal m_event;
  std::thread m_worker;
  CMidiLongBufferQueue m_buffers;
  int m_index = -1;
  std::atomic<int> m_state{kClosed};
  std::mutex m_sendLock;
};

// Table functions. The device counts are asked from the back end once and then kept.
int GetMidiInDeviceCount();
int GetMidiOutDeviceCount();
CString GetMidiInDeviceName(int index);
CString GetMidiOutDeviceName(int index);
// Opens input index for the receiver (which becomes the device's receiver and one of its users).
bool OpenMidiInDevice(IMIDIInReceiver* receiver, int index);
// Opens output index; user (the engine, as receiver) is counted as one of its users when given.
bool OpenMidiOutDevice(int index, const IMIDIInReceiver* user = nullptr);
bool SendMidiOutDevice(int index, CMidiMessage* message);
// Every input whose receiver is the given one passes to its previous user still there, else
// gets no receiver.
void DetachMidiInReceiver(IMIDIInReceiver* receiver);
// Takes the user off every slot and closes the devices that no user holds any more.
void ReleaseMidiDevices(const IMIDIInReceiver* user);
void CloseAllMidiInDevices();
void CloseAllMidiOutDevices();
// Closes every device and forgets the kept counts (when the back end changes).
void ResetMidiDeviceTables();
// For tests and diagnostics: the device in a slot (null when empty).
CMIDIInDevice* GetMidiInDeviceSlot(int index);
CMIDIOutDevice* GetMidiOutDeviceSlot(int index);
