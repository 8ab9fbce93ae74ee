/*
 * Sends and receives text messages in small steps, driven by triggers on the device input. Each
 * such trigger looks the device up again, then runs the receive, send and poll steps in that
 * order. How far a message has come is kept in the device's send and receive phases, so a step
 * reads the phase, does one thing and returns without waiting. The send input only queues a text
 * with its number; the send step takes the pair out later.
 */
#include "io/gsmio/InstEmacsysGSM.h"

#include "io/base/IoPins.h"
#include "io/gsmio/EmacsysDevice.h"

namespace GSP = GsmPins;

CInstEmacsysGSM::CInstEmacsysGSM(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

bool CInstEmacsysGSM::TriggerOnLinkChange(int i) { return i == GSP::In::kDevice && InLinked(this, i); }

void CInstEmacsysGSM::UpdateInputType(int i) {
  if (i == GSP::In::kDevice) ResolveDevice(NewTriggerId());
}

int32_t CInstEmacsysGSM::R2L_GetInt(TriggerId, int o) {
  switch (o) {
    case GSP::Out::kState: return m_state;
    // 99 is the value both this copy and the device start with, and it reads as -1 at the output.
    case GSP::Out::kSignal: return m_signal == 99 ? -1 : m_signal;
    case GSP::Out::kSendStatus: return m_sendStatus;
    case GSP::Out::kWaiting:
      // A message taken from the list counts while it is being sent.
      return static_cast<int32_t>(m_outTexts.size()) + (m_sendStatus == 1 && m_sendWait > 50 ? 1 : 0);
    default: return 0;
  }
}

StringArray* CInstEmacsysGSM::R2L_GetStringArray(TriggerId, int o) {
  if (o == GSP::Out::kTexts) return &m_texts;
  if (o == GSP::Out::kSenders) return &m_senders;
  return nullptr;
}

void CInstEmacsysGSM::ResolveDevice(TriggerId id) {
  // Looked up on each trigger rather than kept, since the I/O component takes its device off the
  // list when it is removed. The state adds up to 0 with neither flag set, 1 when open and 2 when
  // open and registered.
  m_device = CEmacsysDevice::Devices().At(InInt(this, GSP::In::kDevice, id));
  const int state = m_device ? (m_device->IsOpen() ? 1 : 0) + (m_device->Registered() ? 1 : 0) : 0;
  if (state != m_state) {
    m_state = state;
    FireOut(this, GSP::Out::kState, id);
  }
}

void CInstEmacsysGSM::L2R_TriggerId(TriggerId id, int i) {
  switch (i) {
    case GSP::In::kDevice:
      ResolveDevice(id);
      if (!m_device) return;
      ReceiveStep();
      SendStep();
      PollStep();
      return;
    case GSP::In::kSend: {
      if (!m_device) return;
      const std::string text = InString(this, GSP::In::kText, id).str();
      const std::string number = InString(this, GSP::In::kNumber, id).str();
      if (text.empty() || number.empty()) return;
      // Texts and numbers are paired by position, so both queues must grow and shrink together.
      m_outTexts.push_back(text);
      m_outNumbers.push_back(number);
      FireOut(this, GSP::Out::kWaiting, id);
      return;
    }
    case GSP::In::kTake:
      // The senders list has the same length as the texts, so one test serves for both.
      if (m_texts.empty()) return;
      m_texts.erase(m_texts.begin());
      m_senders.erase(m_senders.begin());
      FireOut(this, GSP::Out::kTexts, id);
      FireOut(this, GSP::Out::kSenders, id);
      return;
    case GSP::In::kClear:
      if (m_texts.empty()) return;
      m_texts.clear();
      m_senders.clear();
      FireOut(this, GSP::Out::kTexts, id);
      FireOut(this, GSP::Out::kSenders, id);
      return;
    default: return;
  }
}

void CInstEmacsysGSM::FireReceived() {
  const TriggerId id = NewTriggerId();
  FireOut(this, GSP::Out::kTexts, id);
  FireOut(this, GSP::Out::kSenders, id);
}

void CInstEmacsysGSM::SetSendStatus(int status) {
  if (status == m_sendStatus) return;
  m_sendStatus = status;
  FireOut(this, GSP::Out::kSendStatus, NewTriggerId());
}

void CInstEmacsysGSM::ReceiveStep() {
  CEmacsysDevice& d = *m_device;
  // The gate is asked only when a message waits; if it refuses, the phase below is still served.
  if (d.MessageWaiting() && d.RequestOperation(CEmacsysDevice::kReceiving)) {
    d.StartReceive();
    return;
  }
  switch (d.ReceivePhase()) {
    case 2: d.WriteKN(); break;
    case 3: d.WriteKP(); break;
    case 1111:
      m_texts.push_back(CString(d.ReceivedText().c_str()));
      m_senders.push_back(CString(d.Sender().c_str()));
      FireReceived();
      // The phase leaves 1111 before the write, so the next trigger does not add the same message
      // again and a phase set by a later reply is not overwritten.
      d.SetReceivePhase(9999);
      d.WriteKC('1');
      break;
    case -1:
      // A failed receive still delivers what had arrived, marked in both lists so that they stay
      // paired.
      m_texts.push_back(CString(("ERROR:" + d.ReceivedText()).c_str()));
      m_senders.push_back(CString(("ERROR:" + d.Sender()).c_str()));
      FireReceived();
      d.SetReceivePhase(0);
      break;
    default: break;
  }
}

void CInstEmacsysGSM::SendStep() {
  CEmacsysDevice& d = *m_device;
  // The gate is asked on each trigger while a text is queued, even during a send; the status test
  // after it keeps a running send from starting over.
  if (!m_outTexts.empty() && d.RequestOperation(CEmacsysDevice::kSending) && m_sendStatus != 1) {
    d.SetSendPhase(1);
    m_sendWait = 0;
    SetSendStatus(1);
    return;
  }
  switch (d.SendPhase()) {
    case 1: d.WriteKD(); break;
    case 3:
      // Counts 51 triggers in this phase, about half a second at 10 ms, then sends once. The step
      // from 50 to 51 passes both tests; after that the first test fails, so the next queued text
      // stays for the next send.
      if (m_sendWait <= 50 && ++m_sendWait > 50 && !m_outTexts.empty()) {
        const std::string text = m_outTexts.front(), number = m_outNumbers.front();
        m_outTexts.pop_front();
        m_outNumbers.pop_front();
        d.SendMessage(text, number);
      }
      break;
    case 5:
      if (d.HasOutgoingText()) {
        d.SendNextPart();
      } else {
        // Puts back 1 if the poll step has meanwhile reported the network status 2.
        SetSendStatus(1);
        d.WriteKS();
      }
      break;
    case 1111:
      // The parts are out; from here the network status decides the result. While it reads 1 it is
      // asked again, and another value becomes the send status and ends the send with phase 0.
      d.SetSendPhase(2222);
      d.WriteKB();
      m_statusPolls = 0;
      break;
    case 2222:
      if (d.StatusPending()) break;
      if (d.NetworkStatus() == 1) {
        d.WriteKB();
        m_statusPolls = 0;
      } else {
        SetSendStatus(d.NetworkStatus());
        d.SetSendPhase(0);
        FireOut(this, GSP::Out::kWaiting, NewTriggerId());
      }
      break;
    case -2:
      SetSendStatus(2);
      d.SetSendPhase(0);
      FireOut(this, GSP::Out::kWaiting, NewTriggerId());
      break;
    case -1:
      // A status of 3 already reported is kept here, whereas phase -2 replaces it with 2.
      if (m_sendStatus != 3) SetSendStatus(2);
      d.SetSendPhase(0);
      FireOut(this, GSP::Out::kWaiting, NewTriggerId());
      break;
    default: break;
  }
}

void CInstEmacsysGSM::PollStep() {
  CEmacsysDevice& d = *m_device;
  bool askStatus = false;
  // Due after 200 triggers, about two seconds, or on each trigger while a signal query is still
  // pending.
  if (m_signalPolls >= 200 || d.SignalPending()) {
    const bool wasPending = d.SignalPending();
    if (d.RequestOperation(CEmacsysDevice::kSignal)) {
      d.WriteKA();
      m_signalPolls = 0;
    }
    // Once the pending query has cleared, the network status is asked at once instead of after its
    // usual 20 triggers.
    if (wasPending && !d.SignalPending()) {
      m_signalPolls = 0;
      askStatus = true;
    }
  }
  if ((m_statusPolls >= 20 || askStatus) && d.RequestOperation(CEmacsysDevice::kStatus)) {
    d.WriteKB();
    m_statusPolls = 0;
  }
  if (d.NetworkStatus() == 2 && m_sendStatus != 2) SetSendStatus(2);
  if (d.Signal() != m_signal) {
    m_signal = d.Signal();
    FireOut(this, GSP::Out::kSignal, NewTriggerId());
  }
  ++m_statusPolls;
  ++m_signalPolls;
}
