/*
 * Plays the part of MIDI hardware in memory. Output handles turn messages into bytes and pass them
 * to Write, which records them per output and feeds them to the looped input if that is open. The
 * input's stream then calls its callback on the sender's thread, before the send returns. Open
 * handles register themselves by device index and are taken out on Close; the maps, the loops, the
 * record and the held long buffers are shared under one recursive mutex.
 */
#include "platform/midi/MemoryMidiBackend.h"

#include <algorithm>

// An input whose bytes come from Write or FeedInput rather than from a thread of its own. Injected
// failures return before the stream is touched, so a refused buffer is not queued.
class CMemoryMidiBackend::CInHandle : public CStreamMidiInHandle {
 public:
  CInHandle(CMemoryMidiBackend* owner, int index, MidiInCallback callback, void* instance)
      : CStreamMidiInHandle(callback, instance), m_owner(owner), m_index(index) {}
  int AddBuffer(SMidiLongBuffer* buffer) override {
    if (int code = m_owner->m_failAddBuffer) return code;
    return CStreamMidiInHandle::AddBuffer(buffer);
  }
  int Start() override {
    if (int code = m_owner->m_failStart) return code;
    return CStreamMidiInHandle::Start();
  }

 private:
  // Called by Close once no buffers are queued and before the kMidiInClose notice, so the device
  // can already be opened again inside that notice.
  void OnClose() override {
    std::lock_guard<std::recursive_mutex> lock(m_owner->m_mutex);
    m_owner->m_openInputs.erase(m_index);
  }

  CMemoryMidiBackend* m_owner;
  int m_index;
};

// Keeps running status per open output and reports long buffers done, either at once or when they
// are released.
class CMemoryMidiBackend::COutHandle : public IMidiOutHandle {
 public:
  COutHandle(CMemoryMidiBackend* owner, int index, MidiOutCallback callback, void* instance)
      : m_owner(owner), m_index(index), m_callback(callback), m_instance(instance) {}
  int ShortMsg(uint32_t packed) override {
    if (int code = m_owner->m_failShortMsg) return code;
    const uint8_t status = static_cast<uint8_t>(packed & 0xFF);
    if (status < 0x80) return kMidiErrInvalidParam;
    uint8_t bytes[3];
    size_t n = 0;
    // Running status: a repeated channel status byte is left out.
    if (status >= 0xF8) {
      // Real-time bytes may fall between other messages, so they leave the running status alone.
      bytes[n++] = status;
    } else {
      // Sending 0x643C90 twice writes 90 3C 64 3C 64. System common bytes are written every time
      // and clear m_running, so the next channel message carries its status again.
      if (status >= 0xF0 || status != m_running) bytes[n++] = status;
      m_running = status < 0xF0 ? status : 0;
      const int data = MidiDataByteCount(status);
      if (data >= 1) bytes[n++] = static_cast<uint8_t>((packed >> 8) & 0x7F);
      if (data >= 2) bytes[n++] = static_cast<uint8_t>((packed >> 16) & 0x7F);
    }
    m_owner->Write(m_index, bytes, n);
    return kMidiNoError;
  }
  int LongMsg(SMidiLongBuffer* buffer) override {
    if (!buffer || !buffer->data || buffer->length == 0) return kMidiErrInvalidParam;
    // A long message ends running status too.
    m_running = 0;
    bool hold;
    {
      std::lock_guard<std::recursive_mutex> lock(m_owner->m_mutex);
      hold = m_owner->m_holdLong;
      // Only the pointer is kept: the caller's buffer must stay valid until it is reported done.
      if (hold) m_owner->m_pendingLong.push_back({this, buffer});
    }
    // Sent after the lock above is released, so the done callback doesn't run inside it.
    if (!hold) Transmit(buffer);
    return kMidiNoError;
  }
  int Close() override {
    {
      std::lock_guard<std::recursive_mutex> lock(m_owner->m_mutex);
      // The list holds the buffers of all outputs, so only those of this handle are taken. They
      // are reported done although their bytes are not written, which gives them back to their
      // owner.
      auto& p = m_owner->m_pendingLong;
      for (auto it = p.begin(); it != p.end();) {
        if (it->handle == this) {
          Done(it->buffer);
          it = p.erase(it);
        } else {
          ++it;
        }
      }
      m_owner->m_openOutputs.erase(m_index);
    }
    delete this;
    return kMidiNoError;
  }
  // Writes the bytes out (read only now, as a driver reads them while it sends) and reports done.
  void Transmit(SMidiLongBuffer* buffer) {
    m_owner->Write(m_index, buffer->data, buffer->length);
    Done(buffer);
  }
  void Done(SMidiLongBuffer* buffer) {
    // Set before the callback, which may look at the flag or reuse the buffer.
    buffer->flags = kMidiBufferDone;
    if (m_callback) m_callback(m_instance, kMidiOutDone, reinterpret_cast<uintptr_t>(buffer));
  }

 private:
  CMemoryMidiBackend* m_owner;
  int m_index;
  MidiOutCallback m_callback;
  void* m_instance;
  // 0 means that the next channel message must write its status byte.
  uint8_t m_running = 0;
};

CMemoryMidiBackend::CMemoryMidiBackend(std::vector<std::string> inputs, std::vector<std::string> outputs)
    : m_inputNames(std::move(inputs)), m_outputNames(std::move(outputs)) {}

CMemoryMidiBackend::~CMemoryMidiBackend() {
  // Handles still open belong to devices that outlive the back end in a broken test; drop them.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // The maps only point at the handles, so clearing them deletes none; a handle is deleted by its
  // own Close.
  m_openInputs.clear();
  m_openOutputs.clear();
}

int CMemoryMidiBackend::GetInputCount() { return static_cast<int>(m_inputNames.size()); }
int CMemoryMidiBackend::GetOutputCount() { return static_cast<int>(m_outputNames.size()); }

int CMemoryMidiBackend::GetInputName(int index, std::string& name) {
  if (index < 0 || index >= GetInputCount()) return kMidiErrBadDevice;
  name = m_inputNames[index];
  return kMidiNoError;
}

int CMemoryMidiBackend::GetOutputName(int index, std::string& name) {
  if (index < 0 || index >= GetOutputCount()) return kMidiErrBadDevice;
  name = m_outputNames[index];
  return kMidiNoError;
}

int CMemoryMidiBackend::OpenInput(int index, MidiInCallback callback, void* instance, IMidiInHandle** handle) {
  if (!handle) return kMidiErrInvalidParam;
  *handle = nullptr;
  if (index < 0 || index >= GetInputCount()) return kMidiErrBadDevice;
  // The code is not cleared here, so every valid open fails with it until FailOpenInput(0).
  if (int code = m_failOpenInput) return code;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // One handle per device at a time; the index is free again once Close has erased it.
  if (m_openInputs.count(index)) return kMidiErrAllocated;
  auto* h = new CInHandle(this, index, callback, instance);
  m_openInputs[index] = h;
  *handle = h;
  // The mutex is still held here. It is recursive, so the callback may call the back end again on
  // this thread.
  if (callback) callback(instance, kMidiInOpen, 0);
  return kMidiNoError;
}

// Checks in the same order as OpenInput but sends no open notice. The bytes recorded for the
// device stay, so SentBytes runs on across a close and a new open.
int CMemoryMidiBackend::OpenOutput(int index, MidiOutCallback callback, void* instance, IMidiOutHandle** handle) {
  if (!handle) return kMidiErrInvalidParam;
  *handle = nullptr;
  if (index < 0 || index >= GetOutputCount()) return kMidiErrBadDevice;
  if (int code = m_failOpenOutput) return code;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (m_openOutputs.count(index)) return kMidiErrAllocated;
  auto* h = new COutHandle(this, index, callback, instance);
  m_openOutputs[index] = h;
  *handle = h;
  return kMidiNoError;
}

// An output has at most one target, and a second call replaces it; several outputs may share an
// input. The input need not be open yet, as Write looks it up each time.
void CMemoryMidiBackend::Loop(int output, int input) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  if (input < 0) {
    m_loops.erase(output);
  } else {
    m_loops[output] = input;
  }
}

// The lock is held while feeding, so another thread's Close can't take the input out of the map in
// the middle. The input's callback therefore runs with the mutex held.
void CMemoryMidiBackend::Write(int output, const uint8_t* bytes, size_t count) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto& sent = m_sent[output];
  sent.insert(sent.end(), bytes, bytes + count);
  auto loop = m_loops.find(output);
  if (loop == m_loops.end()) return;
  auto in = m_openInputs.find(loop->second);
  if (in != m_openInputs.end()) in->second->Stream().Feed(bytes, count);
}

// True says only that the input is open: a stream that isn't started ignores the bytes.
bool CMemoryMidiBackend::FeedInput(int input, const std::vector<uint8_t>& bytes) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto in = m_openInputs.find(input);
  if (in == m_openInputs.end()) return false;
  in->second->Stream().Feed(bytes.data(), bytes.size());
  return true;
}

std::vector<uint8_t> CMemoryMidiBackend::SentBytes(int output) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  auto it = m_sent.find(output);
  // A copy, so later sends don't change it; empty for an output that has sent nothing.
  return it == m_sent.end() ? std::vector<uint8_t>() : it->second;
}

bool CMemoryMidiBackend::IsInputOpen(int input) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_openInputs.count(input) != 0;
}

bool CMemoryMidiBackend::IsOutputOpen(int output) const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_openOutputs.count(output) != 0;
}

int CMemoryMidiBackend::OpenInputCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return static_cast<int>(m_openInputs.size());
}

int CMemoryMidiBackend::OpenOutputCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return static_cast<int>(m_openOutputs.size());
}

int CMemoryMidiBackend::PendingLongOutputs() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Counts the held buffers of all outputs together.
  return static_cast<int>(m_pendingLong.size());
}

void CMemoryMidiBackend::ReleaseLongOutputs() {
  std::vector<PendingLong> pending;
  {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Takes the whole list first, so that the callbacks run without this lock and a buffer held
    // meanwhile waits for the next release. The hold setting itself doesn't change.
    pending.swap(m_pendingLong);
  }
  for (auto& p : pending) p.handle->Transmit(p.buffer);
}
