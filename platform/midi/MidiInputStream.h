#pragma once
// The input side shared by the back ends: turns a MIDI byte stream into the notices of an input
// callback. Running status is applied, real-time bytes pass through at once (also inside a
// system-exclusive message), system-exclusive bytes fill the queued buffers in order, and a
// buffer goes back when it is full or the message ends. Nothing is reported unless started.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "platform/midi/MidiBackend.h"

// Number of data bytes that follow a status byte (0 for real-time and unknown bytes).
int MidiDataByteCount(uint8_t statusByte);

class CMidiInputStream {
 public:
  CMidiInputStream(MidiInCallback callback, void* instance) : m_callback(callback), m_instance(instance) {}

  int AddBuffer(SMidiLongBuffer* buffer);
  void Start();
  void Stop();
  // Stops and hands back every queued buffer.
  void Reset();
  bool HasBuffers() const;
  // Bytes from the device (any thread; callbacks run on it).
  void Feed(const uint8_t* bytes, size_t count);

 private:
  void Emit(unsigned notice, uintptr_t param);
  void HandBack(unsigned notice);
  void SysexByte(uint8_t byte);

  MidiInCallback m_callback;
  void* m_instance;
  mutable std::recursive_mutex m_mutex;
  std::deque<SMidiLongBuffer*> m_buffers;
  bool m_started = false;
  bool m_inSysex = false;
  uint8_t m_running = 0;  // running status, 0 none
  uint8_t m_data[2] = {0, 0};
  int m_have = 0;
};

// An input handle whose device bytes go through a CMidiInputStream: buffers, start, stop and reset
// are the stream's. Close is refused while buffers are queued; otherwise the handle lets go of its
// device (OnClose), reports the close to the callback and deletes itself.
class CStreamMidiInHandle : public IMidiInHandle {
 public:
  CStreamMidiInHandle(MidiInCallback callback, void* instance)
      : m_stream(callback, instance), m_callback(callback), m_instance(instance) {}
  int AddBuffer(SMidiLongBuffer* buffer) override;
  int Start() override;
  int Stop() override;
  int Reset() override;
  int Close() override;
  CMidiInputStream& Stream() { return m_stream; }

 protected:
  // Called by a Close that goes ahead, before the close is reported.
  virtual void OnClose() {}

  CMidiInputStream m_stream;

 private:
  MidiInCallback m_callback;
  void* m_instance;
};
