/*
 * Turns HID device traffic into component outputs. Input triggers open, close, write to or relist
 * devices through the device object, and each tick polls it for a failed read and for a report
 * that differs from the last one. Results go into members before the outputs fire, because
 * receivers pull the values back through the R2L methods. The poll asks for device state through
 * virtual methods, so a derived component can run it over its own device handling.
 */
#include "io/hid/InstHID.h"

#include "io/base/IoPins.h"

namespace HIDP = HidPins;

CInstHID::CInstHID(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstIOComponentTickerBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x),
                                 static_cast<uint16_t>(y)) {
  QueueForRelink();
}

CInstHID::~CInstHID() { m_device.Close(); }

void CInstHID::OnRemove() {
  CInstIOComponentTickerBase::OnRemove();
  // Closes the device directly instead of through CloseDevice, so removal fires no output.
  m_device.Close();
  m_connected = false;
  m_received.clear();
}

void CInstHID::RefreshLinks() {
  // The devices are listed when the list is first asked for (a receiver pulls it as the outputs
  // fire, or the device opens): an idle component opens no HID library.
  m_listed = false;
  const TriggerId id = NewTriggerId();
  for (int o = 0; o < GetOutputCount(); ++o) FireOut(this, o, id);
}

bool CInstHID::R2L_GetBoolean(TriggerId, int o) { return o == HIDP::Out::kConnected && m_connected; }

CString CInstHID::R2L_GetString(TriggerId, int o) {
  return o == HIDP::Out::kReport ? CString(m_received.c_str()) : CString();
}

StringArray* CInstHID::R2L_GetStringArray(TriggerId, int o) {
  // RefreshDeviceList sets the flag, so the three list outputs pulled in one round share a single
  // listing.
  if (!m_listed && (o == HIDP::Out::kProducts || o == HIDP::Out::kMakers || o == HIDP::Out::kIds)) RefreshDeviceList();
  switch (o) {
    case HIDP::Out::kProducts: return &m_products;
    case HIDP::Out::kMakers: return &m_makers;
    case HIDP::Out::kIds: return &m_ids;
    default: return nullptr;
  }
}

void CInstHID::RefreshDeviceList() {
  m_device.Enumerate(m_products, m_makers, m_ids);
  m_listed = true;
}

bool CInstHID::OpenByPosition(int position) {
  const TriggerId id = NewTriggerId();
  CloseDevice();
  if (position < 0) position = InInt(this, HIDP::In::kPosition, id);
  if (!m_listed) RefreshDeviceList();
  // With three devices listed, positions 0 to 2 go on to Open; 3, or a negative input value,
  // leaves here with the previous device already closed.
  if (position < 0 || static_cast<size_t>(position) >= m_device.ListedCount()) return m_connected;
  m_device.Open(position);
  if (IsDeviceOpen()) {
    m_connected = true;
    FireOut(this, HIDP::Out::kConnected, id);
  }
  return m_connected;
}

void CInstHID::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case HIDP::In::kOpen:
      OpenByPosition(-1);
      return;
    case HIDP::In::kClose:
      CloseDevice();
      FireOut(this, HIDP::Out::kReport, id);
      return;
    case HIDP::In::kSend:
      if (IsDeviceOpen()) m_device.Write(InString(this, HIDP::In::kReport, id).str());
      return;
    case HIDP::In::kRefresh:
      RefreshDeviceList();
      for (int o : {HIDP::Out::kProducts, HIDP::Out::kMakers, HIDP::Out::kIds}) FireOut(this, o, id);
      return;
    default:
      return;
  }
}

void CInstHID::CloseDevice() {
  if (!IsDeviceOpen()) return;
  const TriggerId id = NewTriggerId();
  m_device.Close();
  // The members are cleared before the output fires, so a receiver pulling during the firing reads
  // false and an empty report.
  m_connected = false;
  m_received.clear();
  FireOut(this, HIDP::Out::kConnected, id);
}

void CInstHID::OnReport(const std::string&) { FireOut(this, HIDP::Out::kReport, NewTriggerId()); }

bool CInstHID::SendReport(const std::string& text) {
  if (!IsDeviceOpen()) return false;
  m_device.Queue(text);
  return true;
}

void CInstHID::RemoveQueuedReports(const std::string& text) { m_device.RemoveQueued(text); }

bool CInstHID::IsDeviceOpen() { return m_device.IsOpen(); }

std::string CInstHID::ReadLastReport() { return m_device.GetLastReport(); }

void CInstHID::OnTick() { PollDevice(); }

void CInstHID::PollDevice() {
  m_device.CloseIfReadFailed();
  // CloseDevice clears the flag itself, so a flag still set over a closed device means the
  // connection was lost.
  if (m_connected && !IsDeviceOpen()) {
    m_connected = false;
    FireOut(this, HIDP::Out::kConnected, NewTriggerId());
    OnDisconnected();
  }
  if (!IsDeviceOpen()) return;
  const std::string report = ReadLastReport();
  // Reports A, A, B cause two OnReport calls, since a repeat is not news. The text is stored first
  // so that receivers pull the new one.
  if (report != m_received) {
    m_received = report;
    OnReport(report);
  }
  AfterPoll();
}
