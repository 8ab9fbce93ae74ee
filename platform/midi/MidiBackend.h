#pragma once
// The MIDI device service: a list of input and output devices of the system, opened by index.
// Inputs report through a callback (short messages, filled long-message buffers, errors); outputs
// take short messages and long messages and report finished long messages through a callback.
// Two back ends: the ALSA sequencer (real devices) and an in-memory one (tests).
#include <cstdint>
#include <string>

// Result codes of back-end calls. Negative codes are errors of the system library (-errno).
enum : int {
  kMidiNoError = 0,
  kMidiErrBadDevice = 2,
  kMidiErrAllocated = 4,
  kMidiErrInvalidHandle = 5,
  kMidiErrNoMemory = 7,
  kMidiErrInvalidParam = 11,
  kMidiErrStillPlaying = 65,
  kMidiErrNotReady = 67,
  kMidiErrNoDevice = 68,
};

// Notices of an input callback.
enum : unsigned {
  kMidiInOpen = 0x3C1,
  kMidiInClose = 0x3C2,
  kMidiInData = 0x3C3,       // param: packed short message
  kMidiInLongData = 0x3C4,   // param: the SMidiLongBuffer handed back
  kMidiInError = 0x3C5,      // param: packed message that broke the stream rules
  kMidiInLongError = 0x3C6,  // param: the SMidiLongBuffer of a broken system-exclusive message
};
// Notice of an output callback: a long message was sent and its buffer may go.
enum : unsigned { kMidiOutDone = 0x3C9 };

// A long-message buffer lent to the back end.
struct SMidiLongBuffer {
  uint8_t* data = nullptr;
  uint32_t length = 0;    // size of data in bytes
  uint32_t recorded = 0;  // bytes filled by an input
  uint32_t flags = 0;     // kMidiBufferDone once handed back
  void* user = nullptr;
};
enum : uint32_t { kMidiBufferDone = 1, kMidiBufferQueued = 4 };

// Called on the back end's thread (inputs) or the sender's thread (outputs).
using MidiInCallback = void (*)(void* instance, unsigned notice, uintptr_t param);
using MidiOutCallback = void (*)(void* instance, unsigned notice, uintptr_t param);

class IMidiInHandle {
 public:
  virtual ~IMidiInHandle() = default;
  // Queues a buffer for system-exclusive input.
  virtual int AddBuffer(SMidiLongBuffer* buffer) = 0;
  virtual int Start() = 0;
  virtual int Stop() = 0;
  // Stops input and hands every queued buffer back (kMidiInLongData, recorded as far as filled).
  virtual int Reset() = 0;
  // Fails with kMidiErrStillPlaying while buffers are queued; the handle is deleted on success.
  virtual int Close() = 0;
};

class IMidiOutHandle {
 public:
  virtual ~IMidiOutHandle() = default;
  virtual int ShortMsg(uint32_t packed) = 0;
  // Sends the buffer's length bytes; kMidiOutDone follows when the back end is done with them.
  virtual int LongMsg(SMidiLongBuffer* buffer) = 0;
  // The handle is deleted on success.
  virtual int Close() = 0;
};

class IMidiBackend {
 public:
  virtual ~IMidiBackend() = default;
  virtual int GetInputCount() = 0;
  virtual int GetOutputCount() = 0;
  virtual int GetInputName(int index, std::string& name) = 0;
  virtual int GetOutputName(int index, std::string& name) = 0;
  virtual int OpenInput(int index, MidiInCallback callback, void* instance, IMidiInHandle** handle) = 0;
  virtual int OpenOutput(int index, MidiOutCallback callback, void* instance, IMidiOutHandle** handle) = 0;
};

// The system's text of a result code (at most 127 characters).
std::string GetMidiErrorText(int code);

// The process-wide back end: the ALSA sequencer unless another was installed.
IMidiBackend* GetMidiBackend();
// Installs a back end (null restores the system one) and returns the previous one.
IMidiBackend* SetMidiBackend(IMidiBackend* backend);
