/*
 * Talks to a HID device through short letter commands, with a reader thread applying the replies.
 * A writer sets a pending flag or a phase, WriteCommand sends the report, and ApplyReply clears
 * the flag or moves the phase on; the next step of a longer exchange is left to the caller. Phase
 * 0 is idle and a negative phase is a failure. m_textLock guards the message texts, m_writeLock
 * the writes and the release of the handle.
 */
#include "io/gsmio/EmacsysDevice.h"

#include <cstdio>
#include <cstring>

#include "io/hid/HidBackend.h"

namespace {

// The text of a reply from byte `from` up to its first zero byte or the report's end.
std::string ReplyText(const uint8_t* report, size_t count, size_t from) {
  std::string text;
  for (size_t k = from; k < count && report[k] != 0; ++k) text += static_cast<char>(report[k]);
  return text;
}

// Reads the leading number and ignores what follows: "12,3" gives 12, and text without a number
// gives 0.
int Decimal(const std::string& text) {
  int value = 0;
  return std::sscanf(text.c_str(), "%d", &value) == 1 ? value : 0;
}

}  // namespace

CSlotList<CEmacsysDevice>& CEmacsysDevice::Devices() {
  static CSlotList<CEmacsysDevice> devices;
  return devices;
}

CEmacsysDevice::~CEmacsysDevice() { Close(); }

bool CEmacsysDevice::Open() {
  if (m_open) return true;
  IHidBackend& backend = HidBackend();
  for (const HidEntry& e : backend.Enumerate()) {
    char id[40];
    std::snprintf(id, sizeof id, "vid_%04x&pid_%04x&rev_%04x", e.vendor, e.product, e.release);
    // The id is built in lower-case hex with four digits per field, so kDeviceId must be written
    // the same way. Only the first match is opened; if that fails, Open fails.
    if (std::strstr(id, kDeviceId) == nullptr) continue;
    m_handle = backend.Open(e.path);
    break;
  }
  if (!m_handle) return false;
  // The flags must be set before the thread starts, as Read tests m_stop, and m_open must be true
  // before WriteCommand will send anything.
  m_stop = false;
  m_readFailed = false;
  m_open = true;
  m_reader = std::thread(&CEmacsysDevice::Read, this);
  WriteCommand("S");
  return true;
}

void CEmacsysDevice::Close() {
  m_stop = true;
  // Read uses m_handle without a lock, so the thread has to end before the handle is released. For
  // the same reason Close must not run on the reader thread, which cannot join itself.
  if (m_reader.joinable()) m_reader.join();
  m_open = false;
  {
    // Waits for a write in progress. A writer that gets the lock afterwards finds the handle null
    // and returns false.
    std::lock_guard<std::mutex> hold(m_writeLock);
    m_handle.reset();
  }
  m_readFailed = false;
  m_signal = 99;
  m_registered = false;
  m_networkStatus = 0;
  m_messageWaiting = false;
  m_pageCounter = 0;
  m_partCounter = 0;
  m_sendPhase = 0;
  m_receivePhase = 0;
  m_statusPending = m_signalPending = m_ioPending = false;
  m_waitCounter = 0;
}

bool CEmacsysDevice::WriteCommand(const std::string& bytes) {
  if (!m_open || bytes.size() > 64) return false;
  // Byte 0 is the report number, 0 here, and the command follows from byte 1. That leaves 64 bytes
  // for it, with the unused rest sent as zeros.
  uint8_t report[65] = {0};
  std::memcpy(report + 1, bytes.data(), bytes.size());
  std::lock_guard<std::mutex> hold(m_writeLock);
  return m_handle && m_handle->Write(report, sizeof report) >= 0;
}

// Each writer sets the state its reply will move on before the report leaves, so a fast reply
// never finds the state of the step before.
void CEmacsysDevice::WriteBB(int mask) {
  if (!m_open) return;
  m_ioPending = true;
  // The mask travels low byte first: 0x0102 is sent as 02 01. The length comes from the string's
  // size, so a zero byte in the mask does not cut the command short.
  WriteCommand(std::string("BB") + static_cast<char>(mask & 0xFF) + static_cast<char>((mask >> 8) & 0xFF));
}

void CEmacsysDevice::WriteKA() {
  if (!m_open) return;
  m_signalPending = true;
  WriteCommand("KA");
}

void CEmacsysDevice::WriteKB() {
  if (!m_open) return;
  m_statusPending = true;
  WriteCommand("KB");
}

void CEmacsysDevice::WriteKC(char flag) {
  if (m_open) WriteCommand(std::string("KC") + flag);
}

void CEmacsysDevice::WriteKD() {
  if (!m_open) {
    m_sendPhase = -1;
    return;
  }
  m_sendPhase = 2;
  WriteCommand("KD");
}

void CEmacsysDevice::WriteKS() {
  if (!m_open) {
    m_sendPhase = -1;
    return;
  }
  m_sendPhase = 9999;
  WriteCommand("KS");
}

void CEmacsysDevice::WriteKN() {
  if (!m_open) {
    m_receivePhase = -1;
    return;
  }
  m_receivePhase = 1;
  // Asks for 40 characters from the current page's offset; page 2 sends "KN80,40,".
  WriteCommand("KN" + std::to_string(m_pageCounter * 40) + ",40,");
}

void CEmacsysDevice::WriteKP() {
  if (!m_open) {
    m_receivePhase = -1;
    return;
  }
  m_receivePhase = 4;
  WriteCommand("KP");
}

// Grants an operation when the device is idle, and those above kStatus only once registered.
// Refused calls double as the timeout clock: they count only when they repeat the last granted
// operation, so the limits are numbers of calls, not times.
bool CEmacsysDevice::RequestOperation(int operation) {
  // Any nonzero phase blocks, including the failure values and the finished value 1111.
  const bool sending = m_sendPhase != 0, receiving = m_receivePhase != 0;
  if (m_open && !sending && !receiving && !m_statusPending && !m_signalPending && !m_ioPending &&
      (operation <= kStatus || m_registered)) {
    m_waitCounter = 0;
    m_operation = operation;
    return true;
  }
  if (m_open && operation == m_operation) {
    ++m_waitCounter;
    if (!sending && !receiving) {
      if (m_ioPending && m_waitCounter > 10) {
        m_ioPending = false;
      } else if (m_statusPending && m_waitCounter > 5) {
        m_statusPending = false;
      } else if (m_signalPending && m_waitCounter > 10) {
        m_signalPending = false;
      }
    } else if (m_waitCounter > 100) {
      // After more than 100 refused calls a running exchange is marked failed, with -2 for sending
      // to tell it from the -1 of an error reply. Phases already negative are kept.
      if (m_sendPhase > 0) m_sendPhase = -2;
      if (m_receivePhase > 0) m_receivePhase = -1;
    }
  }
  return false;
}

void CEmacsysDevice::PollIO(int mask) {
  // The reader thread only records a failed read; the device is closed here because Close has to
  // join that thread. The request below is then refused.
  if (m_readFailed) Close();
  if (RequestOperation(kIo)) WriteBB(mask);
}

void CEmacsysDevice::StartReceive() {
  // A finished reception (1111) counts as running too, so its text is not cleared until the phase
  // has gone back to 0, as the reply to KC does, or has failed.
  if (m_receivePhase > 0) return;
  if (!m_open) {
    m_receivePhase = -1;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(m_textLock);
    m_received.clear();
  }
  m_pageCounter = 0;
  WriteKN();
}

void CEmacsysDevice::SendMessage(const std::string& text, const std::string& number) {
  m_partCounter = 0;
  {
    std::lock_guard<std::mutex> hold(m_textLock);
    m_outgoing = text;
  }
  // A longer number would not fit the report.
  if (!m_open || number.empty() || number.size() > kMaxNumber) {
    m_sendPhase = -1;
    return;
  }
  m_sendPhase = 4;
  // The number ends with a zero byte of its own, added as a one-character string because a literal
  // would lose it.
  WriteCommand("KT" + number + std::string(1, '\0'));
}

bool CEmacsysDevice::HasOutgoingText() const {
  std::lock_guard<std::mutex> hold(m_textLock);
  return !m_outgoing.empty();
}

std::string CEmacsysDevice::ReceivedText() const {
  std::lock_guard<std::mutex> hold(m_textLock);
  return m_received;
}

std::string CEmacsysDevice::Sender() const {
  std::lock_guard<std::mutex> hold(m_textLock);
  return m_sender;
}

// Sends the next piece of at most 50 characters. A text of 160 goes out as 50, 50, 50 and 10, at
// offsets 0, 50, 100 and 150; the offset relies on m_partCounter, which rises only when a part is
// acknowledged.
void CEmacsysDevice::SendNextPart() {
  if (!m_open) {
    m_sendPhase = -1;
    return;
  }
  std::string part;
  int count;
  {
    std::lock_guard<std::mutex> hold(m_textLock);
    if (m_outgoing.size() > 160) m_outgoing.resize(160);
    part = m_outgoing.substr(0, 50);
    if (m_outgoing.size() >= 50) {
      m_outgoing.erase(0, 50);
      count = 50;
    } else {
      m_outgoing.clear();
      // The announced length includes the zero byte, so the last 10 characters are sent with a
      // count of 11. A part of exactly 50 carries no zero.
      count = static_cast<int>(part.size()) + 1;  // the part is followed by a zero byte
    }
  }
  m_sendPhase = 6;
  std::string report = "KM" + std::to_string(m_partCounter * 50) + "," + std::to_string(count) + "," + part;
  if (count != 50) report += '\0';
  WriteCommand(report);
}

void CEmacsysDevice::Read() {
  uint8_t report[65];
  while (!m_stop) {
    if (m_readFailed) {
      // After a failure the thread idles, still checking m_stop, until Close ends it.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    const int n = m_handle->Read(report, sizeof report, 20);
    if (n > 0) {
      ApplyReply(report, static_cast<size_t>(n));
    } else if (n < 0) {
      m_readFailed = true;
    }
  }
}

void CEmacsysDevice::ApplyReply(const uint8_t* report, size_t count) {
  // Guarantees the three letters below and keeps count - 4 from wrapping in the signal case.
  if (count < 4) return;
  const char kind = static_cast<char>(report[1]), group = static_cast<char>(report[2]);
  const char letter = static_cast<char>(report[3]);
  // An error reply names the refused command. It clears that command's pending flag or sets its
  // phase to -1, so waiting ends without the timeout.
  if (kind == 'E') {
    if (group == 'B' && letter == 'B') m_ioPending = false;
    if (group != 'K') return;
    if (letter == 'A') m_signalPending = false;
    if (letter == 'B') m_statusPending = false;
    if (letter == 'C' || letter == 'N' || letter == 'P') m_receivePhase = -1;
    if (letter == 'D' || letter == 'M' || letter == 'S' || letter == 'T') m_sendPhase = -1;
    return;
  }
  if (kind != 'R') return;
  if (group == 'B' && letter == 'B') {
    // The last analog byte is at 9 + 2 * 7 = 23. A shorter report is dropped whole, and the
    // request stays pending until RequestOperation gives up on it.
    if (count < 24) return;
    for (int k = 0; k < 8; ++k) {
      // The first state byte holds inputs 8 to 15 and the second 0 to 7.
      m_states[8 + k] = (report[4] & (1 << k)) != 0;
      m_states[k] = (report[5] & (1 << k)) != 0;
    }
    // Analog values come high byte first: 01 02 gives 258.
    for (int k = 0; k < 8; ++k) m_analog[k] = (report[8 + 2 * k] << 8) | report[9 + 2 * k];
    m_ioPending = false;
    return;
  }
  if (letter == 'D' && (group == 'K' || group == 0)) {
    m_sendPhase = 3;
    return;
  }
  if (group != 'K') return;
  switch (letter) {
    case 'A':
      m_signal = Decimal(std::string(reinterpret_cast<const char*>(report + 4), std::min<size_t>(3, count - 4)));
      m_signalPending = false;
      break;
    case 'B':
      m_registered = count > 4 && report[4] == '1';
      m_networkStatus = count > 10 ? Decimal(ReplyText(report, count, 10)) : 0;
      m_messageWaiting = count > 12 && report[12] == '1';
      m_statusPending = false;
      break;
    case 'C':
      m_messageWaiting = false;
      m_receivePhase = 0;
      break;
    case 'T': m_sendPhase = 5; break;
    case 'M':
      // Counted on the acknowledgement, so SendNextPart takes the following offset. Phase 5 is the
      // same one that the KT reply sets: ready for a part.
      ++m_partCounter;
      m_sendPhase = 5;
      break;
    case 'S': m_sendPhase = 1111; break;
    case 'N': {
      const std::string text = ReplyText(report, count, 4);
      // The page text starts after the second comma. If there are fewer than two, the page is
      // empty and reception ends in phase 3.
      size_t at = text.find(',');
      if (at != std::string::npos) at = text.find(',', at + 1);
      const std::string page = at == std::string::npos ? std::string() : text.substr(at + 1, 40);
      {
        std::lock_guard<std::mutex> hold(m_textLock);
        m_received += page;
      }
      // A full page means more may follow, up to page 3, so at most 4 * 40 = 160 characters are
      // collected. Phase 2 calls for another WriteKN; phase 3 means the text is complete.
      if (page.size() >= 40 && m_pageCounter != 3) {
        ++m_pageCounter;
        m_receivePhase = 2;
      } else {
        m_receivePhase = 3;
      }
      break;
    }
    case 'P': {
      std::lock_guard<std::mutex> hold(m_textLock);
      m_sender = ReplyText(report, count, 4);
      m_receivePhase = 1111;
      break;
    }
    default: break;
  }
}
