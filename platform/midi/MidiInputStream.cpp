/*
 * Turns a raw MIDI byte stream into callback notices, and holds the input handle calls that pass
 * straight to it. Feed keeps its state between calls, so a message may arrive split at any byte.
 * Short messages are packed into one number; system-exclusive bytes go into the queued buffers in
 * the order they were added. One recursive mutex guards the state and is held during callbacks,
 * which may call back into the stream on the same thread.
 */
#include "platform/midi/MidiInputStream.h"

// 0x90 gives 2, 0xC0 gives 1 and 0xF2 gives 2. 0xF0 gives 0 because its length is open and Feed
// collects it separately.
int MidiDataByteCount(uint8_t statusByte) {
  if (statusByte < 0x80) return 0;
  if (statusByte < 0xF0) {
    const uint8_t kind = statusByte & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
  }
  switch (statusByte) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    default:
      return 0;
  }
}

int CMidiInputStream::AddBuffer(SMidiLongBuffer* buffer) {
  if (!buffer || !buffer->data || buffer->length == 0) return kMidiErrInvalidParam;
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // A buffer that comes back for reuse starts empty again.
  buffer->recorded = 0;
  buffer->flags = kMidiBufferQueued;
  m_buffers.push_back(buffer);
  return kMidiNoError;
}

void CMidiInputStream::Start() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_started = true;
}

void CMidiInputStream::Stop() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  m_started = false;
  // Drops a half-received message, so a restart begins clean. Queued buffers stay, including one
  // that is partly filled.
  m_inSysex = false;
  m_running = 0;
  m_have = 0;
}

void CMidiInputStream::Reset() {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // Locks the mutex a second time, which works only because it is recursive.
  Stop();
  while (!m_buffers.empty()) HandBack(kMidiInLongData);
}

bool CMidiInputStream::HasBuffers() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return !m_buffers.empty();
}

void CMidiInputStream::Emit(unsigned notice, uintptr_t param) {
  if (m_callback) m_callback(m_instance, notice, param);
}

void CMidiInputStream::HandBack(unsigned notice) {
  SMidiLongBuffer* b = m_buffers.front();
  // Taken off the queue before the notice, so the callback can add the same buffer again.
  m_buffers.pop_front();
  b->flags = kMidiBufferDone;
  Emit(notice, reinterpret_cast<uintptr_t>(b));
}

void CMidiInputStream::SysexByte(uint8_t byte) {
  if (m_buffers.empty()) return;  // no room: the bytes are lost, as on a driver without buffers
  SMidiLongBuffer* b = m_buffers.front();
  b->data[b->recorded++] = byte;
  // A message longer than the buffer is spread over several: with length 4, F0 01 02 03 04 F7
  // comes back as F0 01 02 03 and then 04 F7.
  if (byte == 0xF7 || b->recorded >= b->length) HandBack(kMidiInLongData);
}

void CMidiInputStream::Feed(const uint8_t* bytes, size_t count) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (size_t i = 0; i < count; ++i) {
    // Checked for every byte, since a callback may have stopped the stream.
    if (!m_started) return;
    const uint8_t b = bytes[i];
    if (b >= 0xF8) {  // real time: never disturbs a message in progress
      Emit(kMidiInData, b);
      continue;
    }
    if (m_inSysex) {
      if (b < 0x80 || b == 0xF7) {
        SysexByte(b);
        if (b == 0xF7) m_inSysex = false;
        continue;
      }
      // A status byte breaks the message off: what was collected goes back as an error.
      m_inSysex = false;
      // An untouched buffer stays queued. The status byte itself is then handled below like any
      // other.
      if (!m_buffers.empty() && m_buffers.front()->recorded > 0) HandBack(kMidiInLongError);
    }
    if (b == 0xF0) {
      m_inSysex = true;
      m_running = 0;
      SysexByte(b);
      continue;
    }
    if (b >= 0x80) {
      m_running = b < 0xF0 ? b : 0;  // system common messages cancel running status
      m_have = 0;
      if (MidiDataByteCount(b) == 0) {
        // 0xF7 is an error here because no system-exclusive message is open.
        Emit(b == 0xF7 ? kMidiInError : kMidiInData, b);
      } else if (b >= 0xF0) {
        m_running = b;  // collect the data of this one message
      }
      continue;
    }
    // A data byte.
    if (m_running == 0) {
      // A data byte with no status to belong to.
      Emit(kMidiInError, b);
      continue;
    }
    m_data[m_have++] = b;
    if (m_have < MidiDataByteCount(m_running)) continue;
    // 90 3C 64 becomes 0x643C90. With one data byte, m_data[1] may still hold an older value and
    // is left out.
    const uint32_t packed = m_running | (m_data[0] << 8) | (m_have > 1 ? m_data[1] << 16 : 0);
    m_have = 0;
    // A channel status stays set, so further data bytes start another message of the same kind.
    if (m_running >= 0xF0) m_running = 0;
    Emit(kMidiInData, packed);
  }
}

int CStreamMidiInHandle::AddBuffer(SMidiLongBuffer* buffer) { return m_stream.AddBuffer(buffer); }

int CStreamMidiInHandle::Start() {
  m_stream.Start();
  return kMidiNoError;
}

int CStreamMidiInHandle::Stop() {
  m_stream.Stop();
  return kMidiNoError;
}

int CStreamMidiInHandle::Reset() {
  m_stream.Reset();
  return kMidiNoError;
}

int CStreamMidiInHandle::Close() {
  if (m_stream.HasBuffers()) return kMidiErrStillPlaying;
  // Unregisters before the notice. The handle is gone after a successful Close, but remains usable
  // when buffers are still queued.
  OnClose();
  if (m_callback) m_callback(m_instance, kMidiInClose, 0);
  delete this;
  return kMidiNoError;
}
