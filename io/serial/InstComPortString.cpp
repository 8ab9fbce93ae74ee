/*
 * Turns pin triggers into work on a serial line and brings the results back as events. An open
 * trigger starts a detached thread that opens the device; its event leads to ConfigurePort, which
 * sets the line and starts the I/O thread. That thread alternates between reading a byte and
 * writing one queued text, and posts what happened to OnSyncEvent, which changes the outputs and
 * the log. Two locks divide the shared state: the attempt's lock covers the handover of the
 * descriptor, m_ioLock the send queue and its byte count. The I/O thread must be joined before its
 * descriptor is closed.
 */
#include "io/serial/InstComPortString.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/support/TextHelpers.h"
#include "io/base/HexText.h"
#include "io/base/IoPins.h"
#include "io/serial/SerialLine.h"
#include "platform/base/DebugOutput.h"

namespace CPP = ComPortPins;

namespace {

// Codes of the events the threads post.
enum : int32_t {
  kAttemptDone = 0, kReceivedText = 2, kLogText = 3, kSentText = 4, kTakenText = 6, kPortLost = 7, kSuperseded = 100
};

// The reason a line failed: the system's error text, or the hang-up itself.
std::string FailureText(const char* what, int error) {
  // Error 0 stands for a hang-up, which leaves no errno to describe.
  return error ? std::string(what) + " failed: " + std::strerror(error) : std::string("the device hung up");
}

// "Received"/"Sent" log lines carry the text whole, zero bytes included.
CString Counted(const char* head, const CString& text) {
  std::string line = head;
  line += " : \"";
  line += text.str();
  line += "\"\r\n";
  return CString(std::move(line));
}

}  // namespace

CInstComPortBase::CInstComPortBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CSyncInst(typeId, synth, parent, x, y) {
  if (IEngineServices* engine = GetEngine()) engine->RaiseComPortCount();
}

void CInstComPortBase::OnInsert() {
  CInst::OnInsert();
  if (IEngineServices* engine = GetEngine()) engine->RaiseComPortCount();
}

void CInstComPortBase::OnRemove() {
  CInst::OnRemove();
  if (IEngineServices* engine = GetEngine()) engine->LowerComPortCount();
}

CInstComPortString::CInstComPortString(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstComPortBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_attempt(std::make_shared<Attempt>()) {
  m_attempt->owner = this;
  QueueForRelink();
  AddToModuleNotifyList();
}

// ClosePort takes the attempt's lock itself, so it runs before the guard here. Once alive is false
// under that lock, a connect thread still running closes its own descriptor and leaves the owner
// alone.
CInstComPortString::~CInstComPortString() {
  ClosePort();
  std::lock_guard<std::mutex> hold(m_attempt->lock);
  m_attempt->alive = false;
  m_attempt->owner = nullptr;
}

// Runs OnRemove, which lowers the engine's port count and closes the port. ReattachLinks raises
// the count again but does not reopen the port; that takes a new open trigger.
void CInstComPortString::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstComPortString::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstComPortString::OnRemove() {
  CInstComPortBase::OnRemove();
  ClosePort();
}

void CInstComPortString::Fire(int o) { FireOut(this, o, NewTriggerId()); }

void CInstComPortString::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  m_logging = InBool(this, CPP::In::kLog, id);
  m_log.Empty();
  FireOut(this, CPP::Out::kLog, id);
  m_hex = InBool(this, CPP::In::kHex, id);
  // Without a link the option is off, so plain texts go out with their trailing zero byte.
  m_noZero = InLinked(this, CPP::In::kNoZero) && InBool(this, CPP::In::kNoZero, id);
  for (int o = CPP::Out::kOpen; o <= CPP::Out::kQueued; ++o) {
    // kSent has no value to refresh; firing it would report a send that did not happen.
    if (o != CPP::Out::kSent) FireOut(this, o, id);
  }
}

// Makes a newly linked terminator, hex or log input take effect at once through L2R_TriggerId. A
// terminator link that is removed is noticed at the next send or configuration, when
// UpdateTerminator runs.
bool CInstComPortString::TriggerOnLinkChange(int i) {
  return (i == CPP::In::kTerminator || i == CPP::In::kHex || i == CPP::In::kLog) && InLinked(this, i);
}

bool CInstComPortString::R2L_GetBoolean(TriggerId, int o) {
  if (o == CPP::Out::kOpen) return m_open;
  if (o == CPP::Out::kConnecting) return m_connecting;
  return false;
}

int32_t CInstComPortString::R2L_GetInt(TriggerId, int o) {
  if (o != CPP::Out::kQueued) return 0;
  std::lock_guard<std::mutex> hold(m_ioLock);
  return m_queuedBytes;
}

CString CInstComPortString::R2L_GetString(TriggerId, int o) {
  if (o == CPP::Out::kReceived) return m_received;
  if (o == CPP::Out::kLog) return m_log;
  return CString();
}

// Each read looks the ports up afresh. The result points to a member, which the next listing
// overwrites.
IntArray* CInstComPortString::R2L_GetIntArray(TriggerId, int) {
  m_ports = ListComPorts();
  return &m_ports;
}

// The log grows until a clear-log trigger or RefreshLinks empties it.
void CInstComPortString::AddLog(const CString& text) {
  if (!m_logging) return;
  m_log += text;
  Fire(CPP::Out::kLog);
}

void CInstComPortString::L2R_TriggerId(TriggerId id, int i) {
  if (!GetSynth()) return;
  switch (i) {
    case CPP::In::kOpen: {
      const int n = InInt(this, CPP::In::kPort, id);
      // An open port is never replaced by an open trigger: it has to be closed first, even to
      // change to another number.
      if (m_open) {
        AddLog(n == m_port ? FormatString("COM%d already open\r\n", n)
                           : FormatString("Close COM%d before opening COM%d\r\n", m_port, n));
      } else {
        OpenPort(n);
      }
      break;
    }
    case CPP::In::kClose:
      ClosePort();
      ClearSendQueue();
      break;
    case CPP::In::kTerminator: UpdateTerminator(id); break;
    case CPP::In::kSend:
      // Read again with each send, so a changed or removed terminator applies to the answer to
      // this text.
      UpdateTerminator(id);
      if (m_open) {
        QueueText(InString(this, CPP::In::kText, id));
      } else {
        AddLog("Cannot send data as port is not open\r\n");
      }
      break;
    case CPP::In::kHex: m_hex = InBool(this, CPP::In::kHex, id); break;
    case CPP::In::kLog: m_logging = InBool(this, CPP::In::kLog, id); break;
    case CPP::In::kNoZero: m_noZero = InLinked(this, CPP::In::kNoZero) && InBool(this, CPP::In::kNoZero, id); break;
    case CPP::In::kClearLog:
      m_log.Empty();
      FireOut(this, CPP::Out::kLog, id);
      break;
    case CPP::In::kListPorts:
      m_ports = ListComPorts();
      FireOut(this, CPP::Out::kPorts, id);
      break;
    case CPP::In::kClearQueue: ClearSendQueue(); break;
    // Baud rate, stop bits, parity and byte size have no case of their own: a change waits until
    // ConfigurePort runs for the next open.
    default: break;
  }
}

void CInstComPortString::UpdateTerminator(TriggerId id) {
  if (InLinked(this, CPP::In::kTerminator)) {
    const int value = InInt(this, CPP::In::kTerminator, id);
    m_terminator = value;
    // The value -1 means no terminator even when the input is linked; bytes are then delivered one
    // at a time.
    m_hasTerminator = value != -1;
  } else {
    m_hasTerminator = false;
  }
}

void CInstComPortString::OpenPort(int n) {
  // One attempt at a time: the flag falls only when the attempt's event arrives, also after a
  // close has superseded it.
  if (m_connecting) {
    AddLog(FormatString("Cannot connect to COM%d while connecting to another port\r\n", n));
    return;
  }
  m_connecting = true;
  Fire(CPP::Out::kConnecting);
  // A port whose configuration failed counts as not open but still holds its descriptor, which is
  // released here before the next attempt.
  if (m_fd >= 0) ClosePort();
  AddLog(FormatString("Trying to connect to COM%d\r\n", n));
  // The attempt's serial is taken here, not on the thread: a close that comes before the thread
  // has run supersedes it all the same. The thread holds the shared record only and ends by
  // itself (opening never blocks).
  int serial;
  {
    std::lock_guard<std::mutex> hold(m_attempt->lock);
    serial = m_attempt->serial;
  }
  std::thread(&CInstComPortString::TryOpenPort, m_attempt, n, serial).detach();
}

// Opens the device without holding the lock, then takes it to decide who owns the descriptor: the
// component if the serial still matches, otherwise this thread, which closes it. The alive check
// is repeated because the component may have been destroyed during the open.
void CInstComPortString::TryOpenPort(std::shared_ptr<Attempt> attempt, int n, int serial) {
  {
    std::lock_guard<std::mutex> hold(attempt->lock);
    if (!attempt->alive) return;
  }
  const int fd = OpenSerialDevice(ComPortPath(n));
  std::lock_guard<std::mutex> hold(attempt->lock);
  if (!attempt->alive) {
    if (fd >= 0) ::close(fd);
    return;
  }
  CInstComPortString* owner = attempt->owner;
  if (serial == attempt->serial) {
    if (fd >= 0) {
      owner->m_fd = fd;
      owner->m_port = n;
    }
    // An empty text means success. A failure carries the number and serial, such as "3:0", from
    // which OnSyncEvent reads port 3.
    owner->PostSyncEvent(new SyncEventString(fd >= 0 ? CString() : FormatString("%d:%d", n, serial), kAttemptDone));
  } else {
    if (fd >= 0) ::close(fd);
    // The letter tells whether the outdated open had worked: "S:3:1" is logged as an ignored
    // success on COM3.
    owner->PostSyncEvent(new SyncEventString(FormatString(fd >= 0 ? "S:%d:%d" : "F:%d:%d", n, serial), kSuperseded));
  }
}

void CInstComPortString::ConfigurePort() {
  ClearSendQueue();
  // A close can fall between the handover of the descriptor and this event; it has then already
  // set m_fd to -1.
  if (m_fd < 0) {
    AddLog("Closed before complete");
    m_open = false;
    Fire(CPP::Out::kOpen);
    return;
  }
  const TriggerId id = NewTriggerId();
  SerialSettings settings;
  // An unlinked baud input falls back to the default, 9600 unless SetDefaultBaud changed it.
  settings.baud = InLinked(this, CPP::In::kBaud) ? InInt(this, CPP::In::kBaud, id) : m_defaultBaud;
  settings.stopBits = InInt(this, CPP::In::kStopBits, id);
  settings.parity = InInt(this, CPP::In::kParity, id);
  settings.byteSize = InLinked(this, CPP::In::kByteSize) ? InInt(this, CPP::In::kByteSize, id) : 8;
  if (!ConfigureSerialLine(m_fd, settings)) {
    AddLog("Failed to set configuration for port\r\n");
    m_open = false;
    Fire(CPP::Out::kOpen);
    return;
  }
  // Drops bytes that arrived before the new settings applied.
  FlushSerialLine(m_fd);
  m_open = true;
  Fire(CPP::Out::kOpen);
  UpdateTerminator(id);
  AddLog(FormatString("COM%d:Open\r\n", m_port));
  ClearSendQueue();
  // Both flags may still be set from the previous connection, and the loop would end at once. They
  // and the partial line are reset before the thread starts, while nothing else uses them.
  m_stop = false;
  m_lost = false;
  m_line.Empty();
  // The previous thread must have been joined by ClosePort: assigning over a joinable std::thread
  // terminates the program.
  m_ioThread = std::thread(&CInstComPortString::IoLoop, this);
}

// Sends at most one text per pass, so a long queue does not keep incoming bytes waiting until it
// is empty. A text leaves the queue before it is written, so the queued count already excludes it
// while it is being sent.
void CInstComPortString::IoLoop() {
  while (!m_stop.load() && !m_lost.load()) {
    ReadByte();
    if (m_lost.load()) break;
    CString text;
    bool taken = false;
    {
      std::lock_guard<std::mutex> hold(m_ioLock);
      if (!m_queue.empty()) {
        text = m_queue.front();
        m_queue.pop_front();
        m_queuedBytes -= text.GetLength();
        taken = true;
      }
    }
    if (taken) {
      PostSyncEvent(new SyncEventBool(true, kTakenText));
      // Written outside m_ioLock, so the UI thread can queue more texts while the line is slow.
      WriteText(text);
    }
  }
}

// ClosePort joins the I/O thread and therefore must not run on it; an event hands the close over.
void CInstComPortString::LosePort(const std::string& reason) {
  // Once: the thread ends after this, and the UI thread closes the port on the event.
  if (m_lost.exchange(true)) return;
  PostSyncEvent(new SyncEventString(CString(reason), kPortLost));
}

void CInstComPortString::ReadByte() {
  // Waits at most 10 ms for a byte, so the send queue and the stop request are seen in time.
  pollfd p{m_fd, POLLIN, 0};
  if (::poll(&p, 1, 10) <= 0) return;
  uint8_t byte = 0;
  const ssize_t got = ::read(m_fd, &byte, 1);
  if (got != 1) {
    // A line that hung up or failed answers at once, every time: the port is lost, not idle.
    const int error = got < 0 ? errno : 0;
    if (got < 0 && (error == EAGAIN || error == EINTR)) {
      // With no byte to read, the poll flags still tell a hang-up from a false wake-up.
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) LosePort(FailureText("reading", 0));
      return;
    }
    LosePort(FailureText("reading", error));
    return;
  }
  // A zero byte is a one-byte text too.
  const CString text = m_hex ? CString(BytesToHexText(&byte, 1)) : CString(std::string(1, static_cast<char>(byte)));
  // Read for each byte, so a terminator change applies in the middle of a stream.
  if (!m_hasTerminator) {
    PostSyncEvent(new SyncEventString(text, kReceivedText));
    return;
  }
  // The terminator is left out of the delivered line, and two in a row deliver an empty text. With
  // 10, the bytes 65, 66, 10 arrive as "AB", or as "4142" in hex mode.
  if (byte == static_cast<uint8_t>(m_terminator.load())) {
    PostSyncEvent(new SyncEventString(m_line, kReceivedText));
    m_line.Empty();
  } else {
    m_line += text;
  }
}

void CInstComPortString::WriteText(const CString& text) {
  std::vector<uint8_t> bytes;
  const std::string& s = text.str();
  if (m_hex) {
    // Two digits make a byte: "4142" sends two bytes, and a single digit left at the end is not
    // sent.
    bytes.resize(s.size() / 2);
    HexTextToBytes(s.data(), bytes.size(), bytes.data());
  } else {
    bytes.assign(s.begin(), s.end());
    // "AB" therefore goes out as three bytes, the last one zero.
    if (!m_noZero) bytes.push_back(0);
  }
  size_t done = 0;
  std::string failure;
  // The descriptor does not block, so a write may take only part of the text; done keeps the place
  // from which the next write goes on.
  while (done < bytes.size()) {
    const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{m_fd, POLLOUT, 0};
      // The wait is limited to 100 ms so that a stop request is seen while the line accepts
      // nothing. Stopping leaves failure empty: the text is reported as failed, but the port is
      // not reported as lost.
      if (::poll(&p, 1, 100) < 0 || m_stop.load()) break;
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
        failure = FailureText("writing", 0);
        break;
      }
    } else {
      failure = FailureText("writing", n < 0 ? errno : EIO);
      break;
    }
  }
  if (done < bytes.size()) {
    if (m_logging) PostSyncEvent(new SyncEventString(CString("Sending data failed\r\n"), kLogText));
    if (!failure.empty()) LosePort(failure);
    return;
  }
  PostSyncEvent(new SyncEventBool(true, kSentText));
  if (!m_logging) return;
  if (m_hex) {
    PostSyncEvent(new SyncEventString(Counted(FormatString("Sent %d bytes of hex", static_cast<int>(bytes.size())).GetString(), text),
                                      kLogText));
  } else {
    // This count is the text's length and leaves out the trailing zero byte.
    PostSyncEvent(new SyncEventString(Counted(FormatString("Sent %d bytes", text.GetLength()).GetString(), text), kLogText));
  }
}

void CInstComPortString::QueueText(const CString& text) {
  {
    std::lock_guard<std::mutex> hold(m_ioLock);
    m_queue.push_back(text);
    // Counts characters of the text, so in hex mode "4142" adds 4. The count and the queue change
    // under the same lock to stay in step.
    m_queuedBytes += text.GetLength();
  }
  // Fired after the lock is released, because reading this output calls R2L_GetInt, which takes
  // m_ioLock.
  Fire(CPP::Out::kQueued);
}

void CInstComPortString::ClearSendQueue() {
  {
    std::lock_guard<std::mutex> hold(m_ioLock);
    m_queue.clear();
    m_queuedBytes = 0;
  }
  Fire(CPP::Out::kQueued);
}

void CInstComPortString::ClosePort() {
  std::lock_guard<std::mutex> hold(m_attempt->lock);
  // Supersedes a pending attempt even when no port is open: one started with serial 4 finds 5,
  // closes its descriptor and posts kSuperseded.
  ++m_attempt->serial;
  if (m_fd < 0) {
    AddLog("Trying to close but No COM port open\r\n");
    return;
  }
  AddLog(FormatString("Trying to close COM%d\r\n", m_port));
  if (m_ioThread.joinable()) {
    m_stop = true;
    // Joined before the close below, so the thread cannot use a closed descriptor or one whose
    // number has been given out again.
    m_ioThread.join();
  }
  m_open = false;
  Fire(CPP::Out::kOpen);
  AddLog(FormatString(::close(m_fd) == 0 ? "COM%d:Closed\r\n" : "COM%d:Failed to close\r\n", m_port));
  m_fd = -1;
  m_port = -1;
}

void CInstComPortString::OnPortLost(const CString& reason) {
  // The I/O thread has ended (or is ending) by itself: the port closes as a close trigger would
  // close it, with one line that says why.
  const int n = m_port;
  DebugOutput(FormatString("COM%d lost: ", n).str() + reason.str());
  // Logged before ClosePort, so the reason stands ahead of the closing lines.
  AddLog(FormatString("COM%d:Lost: ", n) + reason + "\r\n");
  ClosePort();
  ClearSendQueue();
}

void CInstComPortString::OnSyncEvent(SyncEvent* event) {
  const CString* text = event->AsString();
  switch (event->GetCode()) {
    case kAttemptDone:
      if (text && text->IsEmpty()) {
        ConfigurePort();
      } else if (text) {
        AddLog(FormatString("Connect Failed on COM%d\r\n", std::atoi(text->GetString())));
        m_open = false;
        Fire(CPP::Out::kOpen);
      }
      m_connecting = false;
      Fire(CPP::Out::kConnecting);
      break;
    case kSuperseded:
      if (text) {
        const std::string& s = text->str();
        const size_t colon = s.find(':');
        const int n = colon == std::string::npos ? 0 : std::atoi(s.c_str() + colon + 1);
        AddLog(FormatString(s[0] == 'F' ? "Ignored: connect failed COM%d\r\n" : "Ignored: connect success COM%d\r\n", n));
      }
      m_connecting = false;
      Fire(CPP::Out::kConnecting);
      break;
    case kReceivedText: {
      if (!text) break;
      // A receiver replaces the output and also skips the log entry.
      if (m_receiver) {
        m_receiver(*text);
        break;
      }
      m_received = *text;
      Fire(CPP::Out::kReceived);
      if (!m_logging) break;
      const int length = text->GetLength();
      if (m_hex) {
        // Hex text has two digits per byte: length 2 is one byte, length 6 is three.
        AddLog(length == 2 ? Counted("Received 1 byte of hex", *text)
                           : Counted(FormatString("Received %d bytes of hex", length / 2).GetString(), *text));
      } else {
        AddLog(length == 1 ? Counted("Received 1 byte", *text)
                           : Counted(FormatString("Received %d bytes", length).GetString(), *text));
      }
      break;
    }
    case kLogText:
      if (text) AddLog(*text);
      break;
    case kPortLost:
      // Ignores a late event after a close: the thread is then no longer joinable, and a reopened
      // port has cleared m_lost.
      if (text && m_ioThread.joinable() && m_lost.load()) OnPortLost(*text);
      break;
    case kSentText: Fire(CPP::Out::kSent); break;
    case kTakenText: Fire(CPP::Out::kQueued); break;
    default: break;
  }
}
