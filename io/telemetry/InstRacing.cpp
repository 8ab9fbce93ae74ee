/*
 * Polls on a worker thread while the run input is true and turns what it finds into outputs
 * through sync events. The thread leaves m_connected and m_text alone: it posts a text event for
 * new data and one lost event when an established connection goes away, and OnSyncEvent applies
 * them. m_stop, guarded by m_stopLock and announced through m_stopSignal, ends the thread early,
 * while m_running tells whether its loop is still going. StopReader joins the thread before it
 * clears the connected flag.
 */
#include "io/telemetry/InstRacing.h"

#include <vector>

#include "io/base/IoPins.h"
#include "io/telemetry/TelemetryReader.h"
#include "io/telemetry/TelemetryText.h"

namespace RP = RacingPins;

namespace {

constexpr int kPollMs = 16;

}  // namespace

CInstRacing::CInstRacing(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CSyncInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CInstRacing::~CInstRacing() { StopReader(false); }

CString CInstRacing::GetTypeName() { return "iRacing"; }
CString CInstRacing::GetTypeHelp() { return "Allows you to collect live data from an iRacing Simulator"; }

void CInstRacing::OnRemove() {
  CSyncInst::OnRemove();
  StopReader(true);
}

void CInstRacing::RefreshLinks() { NewTriggerId(); }

bool CInstRacing::TriggerOnLinkChange(int) { return false; }

// m_connected is tested beside m_running because a thread that lost its connection has cleared
// m_running while its lost event may still be queued.
void CInstRacing::L2R_TriggerId(TriggerId id, int i) {
  if (i != RP::In::kRun) return;
  const bool run = InBool(this, i, id);
  if (run && !m_connected && !m_running.load()) {
    StartReader();
  } else if (!run && (m_connected || m_running.load())) {
    // A reader that never connected stops too.
    StopReader(true);
  }
}

void CInstRacing::StartReader() {
  if (m_thread.joinable()) m_thread.join();  // one that ended by itself
  {
    std::lock_guard<std::mutex> hold(m_stopLock);
    m_stop = false;
  }
  // Set before the thread exists, so another true arriving before the thread gets going cannot
  // start a second one.
  m_running = true;
  m_thread = std::thread(&CInstRacing::ReaderThread, this);
}

void CInstRacing::StopReader(bool fire) {
  if (m_thread.joinable()) {
    {
      // Changing the flag under the lock keeps a Pause that is between its test and its wait from
      // missing the signal.
      std::lock_guard<std::mutex> hold(m_stopLock);
      m_stop = true;
    }
    m_stopSignal.notify_all();
    m_thread.join();
  }
  if (m_connected) {
    m_connected = false;
    if (fire) FireOut(this, RP::Out::kConnected, NewTriggerId());
  }
}

void CInstRacing::Pause(int ms) {
  std::unique_lock<std::mutex> hold(m_stopLock);
  // The predicate makes a stop set before the wait return at once and ignores spurious wake-ups.
  m_stopSignal.wait_for(hold, std::chrono::milliseconds(ms), [this] { return m_stop; });
}

void CInstRacing::ReaderThread() {
  CRacingTelemetryReader reader;
  std::vector<uint8_t> sample;
  bool haveSample = false;
  bool connectedOnce = false;
  std::string text;
  const CRacingTelemetryReader::Sleep sleep = [this](int ms) { Pause(ms); };
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(m_stopLock);
      if (m_stop) break;
    }
    if (reader.WaitForDataReady(kPollMs, haveSample ? &sample : nullptr, sleep)) {
      const int32_t length = reader.BufferLength();
      // When the header's length changes, say from 4000 to 5000 bytes, the reader has copied
      // nothing: the buffer is resized for the next round and the previous text is posted again.
      if (length > 0 && haveSample && sample.size() == static_cast<size_t>(length)) {
        text = FormatTelemetryText(reader.View(), sample);
      } else if (length > 0) {
        // The first sample only sizes the buffer; formatting starts with the next one.
        sample.assign(static_cast<size_t>(length), 0);
        haveSample = true;
      }
      connectedOnce = connectedOnce || reader.IsConnected();
      PostSyncEvent(new SyncEventString(CString(text.c_str(), static_cast<int>(text.size())), kTextEvent));
    } else if (connectedOnce && !reader.IsConnected()) {
      reader.Shutdown();
      PostSyncEvent(new SyncEventBool(true, kLostEvent));
      m_running = false;
      return;
    }
  }
  reader.Shutdown();
  m_running = false;
}

void CInstRacing::OnSyncEvent(SyncEvent* event) {
  // Events a stopped reader left in the queue are dropped.
  if (!m_thread.joinable()) return;
  if (event->GetCode() == kTextEvent) {
    if (!m_connected) {
      m_connected = true;
      FireOut(this, RP::Out::kConnected, NewTriggerId());
    }
    if (CString* text = event->AsString()) m_text = *text;
    FireOut(this, RP::Out::kText, NewTriggerId());
  } else if (event->GetCode() == kLostEvent) {
    // The thread returns right after posting this event, so the join is short; afterwards it is no
    // longer joinable and leftover events are ignored.
    StopReader(true);
  }
}

bool CInstRacing::R2L_GetBoolean(TriggerId, int o) { return o == RP::Out::kConnected && m_connected; }

CString CInstRacing::R2L_GetString(TriggerId, int o) { return o == RP::Out::kText ? m_text : CString(); }
