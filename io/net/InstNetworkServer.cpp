/*
 * Runs a server on a fixed set of ten sockets, one of which, m_pListener, listens while the others
 * are free or carry a TCP client. When a client is accepted, the listening socket becomes that
 * client's connection and the next free slot takes over listening. With UDP, one socket serves all
 * the peers. Triggers start, stop and send; the sockets report back through OnSyncEvent, which
 * updates the members before firing the outputs that read them. m_running gates sending and
 * stopping.
 */
#include "io/net/InstNetworkServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/support/TextHelpers.h"
#include "io/base/IoPins.h"
#include "io/net/InstNetworkClient.h"
#include "io/net/NetMessages.h"

namespace SP = NetworkServerPins;

namespace {
// Control texts go out whole up to this length.
constexpr size_t kMaxControlText = 255;
}  // namespace

CInstNetworkServer::CInstNetworkServer(int, CSynth* synth, CInstCustom* parent, int x, int y)
    // Stored under either of its ids, the server is always saved back under its current one.
    : CSyncInst(kTypeId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  // The array owns the sockets for the component's whole life; m_pListener merely points into it.
  // Closing a client frees its slot for reuse but does not destroy the object.
  for (auto& socket : m_sockets) {
    socket = std::make_unique<CSyncInstSocket>(this);
    socket->SetServerMode(true);
  }
  FindFreeSlot();
  QueueForRelink();
  AddToModuleNotifyList();
}

// Uses CloseAll, not StopListening, so that no control text is sent and no output fires during
// destruction.
CInstNetworkServer::~CInstNetworkServer() { CloseAll(); }

CSocketComm::Unsent CInstNetworkServer::CloseAll() {
  // The clients' queues go out side by side (each socket's own thread sends), within one bound.
  const CSocketComm::Clock::time_point deadline =
      CSocketComm::Clock::now() + std::chrono::milliseconds(CSocketComm::kCloseWaitMs);
  CSocketComm::Unsent unsent;
  for (auto& socket : m_sockets) {
    // The deadline is a point in time fixed before the loop, so the sockets share one kCloseWaitMs
    // instead of getting one each, which could add up to ten.
    const CSocketComm::Unsent left = socket->CloseSocket(deadline);
    unsent.messages += left.messages;
    unsent.bytes += left.bytes;
  }
  return unsent;
}

void CInstNetworkServer::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstNetworkServer::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstNetworkServer::OnRemove() {
  CInst::OnRemove();
  StopListening();
}

void CInstNetworkServer::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  m_logging = InBool(this, SP::In::kLog, id);
  SetHex(InBool(this, SP::In::kHex, id));
  // The loop relies on the order of the enum and ends at kSent, so the log output, which comes
  // after it, is not fired here.
  for (int o = SP::Out::kRunning; o <= SP::Out::kSent; ++o) FireOut(this, o, id);
}

bool CInstNetworkServer::TriggerOnLinkChange(int i) {
  return (i == SP::In::kMessage || i == SP::In::kSend) && InLinked(this, i);
}

bool CInstNetworkServer::R2L_GetBoolean(TriggerId, int o) { return o == SP::Out::kRunning && m_running; }

CString CInstNetworkServer::R2L_GetString(TriggerId, int o) {
  if (o == SP::Out::kLocalAddress) return m_localAddress;
  if (o == SP::Out::kReceived) return m_received;
  // With logging off the output reads as empty, yet m_log keeps its text and shows it again once
  // logging is back on.
  if (o == SP::Out::kLog) return m_logging ? m_log : CString();
  return CString();
}

// Idle sockets get the mode too, since any of them may become the listener later.
void CInstNetworkServer::SetHex(bool on) {
  m_hex = on;
  for (auto& socket : m_sockets) socket->SetHexMode(on);
}

void CInstNetworkServer::L2R_TriggerId(TriggerId id, int i) {
  if (!GetSynth()) return;
  switch (i) {
    case SP::In::kStart:
      m_logging = InBool(this, SP::In::kLog, id);
      // A start while running stops first: the clients hear that the server stopped, and every
      // socket is closed before the new listener opens.
      if (m_running) StopListening();
      // Chosen anew because m_pListener may be null, as it is after ten clients have filled the
      // slots.
      FindFreeSlot();
      StartListening(id);
      break;
    case SP::In::kStop: StopListening(); break;
    case SP::In::kHex: SetHex(InBool(this, SP::In::kHex, id)); break;
    case SP::In::kSend: SendToClients(id); break;
    case SP::In::kLog: m_logging = InBool(this, SP::In::kLog, id); break;
    case SP::In::kClear:
      m_log.Empty();
      m_received.Empty();
      FireOut(this, SP::Out::kReceived, id);
      FireOut(this, SP::Out::kLog, id);
      break;
    default: break;
  }
}

// Points m_pListener at the first slot without a socket, or at null when all ten are taken. A null
// listener does not stop a running server: StartListening returns at once and the connected
// clients stay served.
void CInstNetworkServer::FindFreeSlot() {
  m_pListener = nullptr;
  for (auto& socket : m_sockets) {
    if (!socket->HasSocket()) {
      m_pListener = socket.get();
      return;
    }
  }
  AddLog(FormatString("Exceeded max number of sockets (%d)", kSockets));
}

// Serves both a start trigger and the move to a new slot after a client was accepted or lost. It
// needs FindFreeSlot to have run just before.
void CInstNetworkServer::StartListening(TriggerId id) {
  if (!m_pListener) return;
  const CString address = InString(this, SP::In::kAddress, id);
  const int32_t port = InInt(this, SP::In::kPort, id);
  CString protocol = InString(this, SP::In::kProtocol, id);
  protocol.MakeLower();
  m_portText = FormatString("%d", port);
  m_tcp = protocol != "udp";
  bool started = false;
  // Ports beyond 1..65535 fail as a port in use does, never cut to 16 bits.
  if (port >= 1 && port <= 65535) {
    const char* host = address.IsEmpty() ? nullptr : address.GetString();
    // UDP needs the peer list because SendBytes addresses its datagrams to every listed peer at
    // once.
    m_pListener->SetPeerListMode(!m_tcp);
    started = m_tcp ? m_pListener->StartServer(host, m_portText.GetString(), AF_INET, SOCK_STREAM, 0)
                    : m_pListener->StartServer(host, m_portText.GetString(), AF_INET, SOCK_DGRAM,
                                               CSocketComm::kAllowBroadcast);
  }
  // Tells a real start from a change of listener: when the server was already running, the address
  // is not looked up again and no second "now running" line is logged.
  const bool wasRunning = m_running;
  m_running = started && m_pListener->StartReceiveThread();
  // Without its receive thread an open socket would hold the port with nothing reading from it.
  if (started && !m_running) m_pListener->CloseSocket();
  FireOut(this, SP::Out::kRunning, id);
  if (m_running && !wasRunning) {
    char text[260] = {};
    m_localAddress = CSocketComm::LocalHostAddressText(text, sizeof text) ? CString(text) : CString();
    char name[260] = {};
    CSocketComm::LocalHostNameText(name, sizeof name);
    AddLog("Server now running on: " + CString(name) + ", IP: " + m_localAddress + " Port: " + m_portText);
  }
  if (!m_running) AddLog("Could not start server, port may already be in use");
  if (m_running != wasRunning) SendControlText(m_running ? kRunningText : kNotRunningText);
  FireOut(this, SP::Out::kLocalAddress, id);
}

// The order matters: the farewell text must be queued while m_running is true and the sockets are
// open, and CloseAll then gives it time to go out. m_running and m_localAddress change before
// their outputs fire, so readers get the new values.
void CInstNetworkServer::StopListening() {
  if (!m_running) return;
  SendControlText(kNotRunningText);
  const CSocketComm::Unsent unsent = CloseAll();
  m_running = false;
  const TriggerId id = NewTriggerId();
  FireOut(this, SP::Out::kRunning, id);
  m_localAddress.Empty();
  FireOut(this, SP::Out::kLocalAddress, id);
  AddLog("Server stopped running");
  if (unsent.messages > 0) AddLog(UnsentLine(unsent.messages, unsent.bytes));
}

bool CInstNetworkServer::SendBytes(const uint8_t* bytes, size_t size) {
  if (m_tcp) {
    // Each client's bytes wait on its own send queue; a client whose queue cannot take them (it
    // stopped reading, or its connection broke) misses this message.
    int tried = 0, failed = 0;
    for (auto& socket : m_sockets) {
      // The listener has a socket but no client behind it, so it is neither written to nor
      // counted.
      if (socket.get() == m_pListener || !socket->HasSocket()) continue;
      ++tried;
      if (socket->WriteData(bytes, size, -1) < 0) ++failed;
    }
    if (failed) AddLog(FormatString("Sending data failed for %d of %d clients", failed, tried));
    // With 3 clients, 1 failure still counts as sent and 3 failures do not. With no client at all,
    // 0 of 0 counts as sent.
    return failed == 0 || failed < tried;
  }
  if (!m_pListener) return true;
  // Through the listener to the all-peers address: every listed peer.
  std::vector<uint8_t> datagram(CSocketComm::kAddressSize + size);
  sockaddr_in everyone{};
  everyone.sin_family = AF_INET;
  everyone.sin_addr.s_addr = INADDR_BROADCAST;
  // StartListening has checked this port before m_running became true, so it fits in 16 bits.
  everyone.sin_port = htons(static_cast<uint16_t>(std::atoi(m_portText.GetString())));
  std::memcpy(datagram.data(), &everyone, sizeof everyone);
  // An empty message may come with a null pointer, which memcpy must not be given even for zero
  // bytes.
  if (size) std::memcpy(datagram.data() + CSocketComm::kAddressSize, bytes, size);
  m_pListener->WriteData(datagram.data(), datagram.size(), -1);
  return true;
}

// The text goes out as it stands, without hex conversion and without its closing zero byte.
void CInstNetworkServer::SendControlText(const char* text) {
  if (!m_running) {
    AddLog("No connection - cannot send data");
    return;
  }
  SendBytes(reinterpret_cast<const uint8_t*>(text), std::min(std::strlen(text), kMaxControlText));
}

void CInstNetworkServer::SendToClients(TriggerId id) {
  if (!m_running) {
    AddLog("No connection - cannot send data");
    return;
  }
  const CString message = InString(this, SP::In::kMessage, id);
  const std::vector<uint8_t> bytes = MessageBytes(message, m_hex, kMaxNetworkMessage);
  if (bytes.empty()) return;
  if (!SendBytes(bytes.data(), bytes.size())) return;
  // Fires if at least one client took the message or none is connected. The logged size is that of
  // one copy, not multiplied by the number of clients.
  FireOut(this, SP::Out::kSent, id);
  if (m_logging) AddLog(CountedLine("Sent", static_cast<int>(bytes.size()), message));
}

void CInstNetworkServer::AddLog(const CString& text, bool newLine) {
  if (!m_logging) return;
  m_log += text;
  if (newLine) m_log += "\r\n";
  FireOut(this, SP::Out::kLog, NewTriggerId());
}

void CInstNetworkServer::HandleSocketEvent(int event, CSocketComm* socket) {
  // UDP has no accepted or lost connections, so its one socket keeps listening.
  if (!m_tcp || !socket) return;
  switch (event) {
    case kClientAccepted:
      // The socket that was listening now carries the client, so another slot has to take the next
      // one.
      FindFreeSlot();
      StartListening(NewTriggerId());
      break;
    case kAcceptFailed:
    case kConnectionLost: {
      const CSocketComm::Unsent unsent = socket->CloseSocket();
      if (unsent.messages > 0) AddLog(UnsentLine(unsent.messages, unsent.bytes));
      // A null listener means that the slots were full. With ten clients connected, the first to
      // leave frees its slot, and listening resumes there.
      if (!m_pListener && m_running) {
        FindFreeSlot();
        StartListening(NewTriggerId());
      }
      break;
    }
    default: break;
  }
}

void CInstNetworkServer::OnSyncEvent(SyncEvent* event) {
  switch (event->GetCode()) {
    case kSocketReceived: {
      const CString& text = *event->AsString();
      // The whole text must match. A handshake is not shown as a received message, and the answer
      // goes to all the clients, not just to the one that asked.
      if (text == kHandshakeText) {
        SendControlText(kRunningText);
        break;
      }
      m_received = text;
      const int length = text.GetLength();
      // Hex text has two digits for each byte, so the logged size is half its length.
      AddLog(CountedLine("Received", m_hex ? length / 2 : length, text));
      FireOut(this, SP::Out::kReceived, NewTriggerId());
      break;
    }
    case kSocketStatus: AddLog(*event->AsString()); break;
    case kSocketEvent: {
      auto* record = static_cast<SocketEventRecord*>(event->AsRecord());
      if (record) HandleSocketEvent(record->event, record->socket);
      break;
    }
    // Progress texts are added without a line break, so successive pieces share one line.
    case kSocketProgress: AddLog(*event->AsString(), false); break;
    default: break;
  }
}
