/*
 * Drives one socket from the component's trigger inputs and turns the socket's events into outputs
 * and log lines. A connect trigger merely starts the attempt; the outcome arrives later in
 * OnSyncEvent, where OnConnected starts the receive thread and sets m_connected. That flag gates
 * both Send and Disconnect. Received text and the log are kept in members, and the outputs are
 * fired after the member has changed, because readers fetch the value through the R2L methods.
 */
#include "io/net/InstNetworkClient.h"

#include <sys/socket.h>

#include "engine/support/TextHelpers.h"
#include "io/base/IoPins.h"
#include "io/net/NetMessages.h"

namespace CP = NetworkClientPins;

CInstNetworkClient::CInstNetworkClient(int, CSynth* synth, CInstCustom* parent, int x, int y)
    // Stored under either of its ids, the client is always saved back under its current one.
    : CSyncInst(kTypeId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)), m_socket(this) {
  QueueForRelink();
  AddToModuleNotifyList();
}

// Closes the socket directly instead of through Disconnect, which would fire outputs and does
// nothing while m_connected is false, for example during a connection attempt.
CInstNetworkClient::~CInstNetworkClient() { m_socket.CloseSocket(); }

void CInstNetworkClient::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstNetworkClient::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstNetworkClient::OnRemove() {
  CInst::OnRemove();
  Disconnect();
}

// Takes over both switches without a trigger and fires the four outputs, so the loop relies on
// kConnected to kLog being consecutive in the enum.
void CInstNetworkClient::RefreshLinks() {
  const TriggerId id = NewTriggerId();
  m_logging = InBool(this, CP::In::kLog, id);
  m_hex = InBool(this, CP::In::kHex, id);
  m_socket.SetHexMode(m_hex);
  for (int o = CP::Out::kConnected; o <= CP::Out::kLog; ++o) FireOut(this, o, id);
}

bool CInstNetworkClient::TriggerOnLinkChange(int i) {
  return (i == CP::In::kAddress || i == CP::In::kMessage || i == CP::In::kSend) && InLinked(this, i);
}

bool CInstNetworkClient::R2L_GetBoolean(TriggerId, int o) { return o == CP::Out::kConnected && m_connected; }

CString CInstNetworkClient::R2L_GetString(TriggerId, int o) {
  if (o == CP::Out::kReceived) return m_received;
  if (o == CP::Out::kLog) return m_log;
  return CString();
}

void CInstNetworkClient::L2R_TriggerId(TriggerId id, int i) {
  if (!GetSynth()) return;
  // Read before the switch, so the lines logged by the action follow the present setting. This is
  // also why kLog needs no case of its own.
  m_logging = InBool(this, CP::In::kLog, id);
  switch (i) {
    case CP::In::kConnect: Connect(id); break;
    case CP::In::kDisconnect: Disconnect(); break;
    case CP::In::kHex:
      m_hex = InBool(this, CP::In::kHex, id);
      m_socket.SetHexMode(m_hex);
      break;
    case CP::In::kSend: Send(id); break;
    case CP::In::kClearLog:
      m_log.Empty();
      FireOut(this, CP::Out::kLog, id);
      break;
    default: break;
  }
}

void CInstNetworkClient::Connect(TriggerId id) {
  const CString address = InString(this, CP::In::kAddress, id);
  const int32_t port = InInt(this, CP::In::kPort, id);
  const int32_t localPort = InInt(this, CP::In::kLocalPort, id);
  CString protocol = InString(this, CP::In::kProtocol, id);
  protocol.MakeLower();
  m_portText = FormatString("%d", port);
  // Any text other than "udp", in whatever case, selects TCP, the empty text included.
  m_tcp = protocol != "udp";
  if (m_socket.HasSocket()) return;
  // Ports beyond the 16-bit range are refused, never cut to 16 bits.
  if (port < 1 || port > 65535 || localPort < 0 || localPort > 65535) {
    // Cut to 16 bits, 65537 would become port 1 and reach a different service. Local port 0 passes
    // the check, while server port 0 does not.
    AddLogLine("Could not connect to server");
    return;
  }
  // m_connected stays false here; OnConnected sets it when the kSocketConnected event comes in.
  m_socket.StartClient(address.GetString(), m_portText.GetString(), FormatString("%d", localPort).GetString(), AF_INET,
                       m_tcp ? SOCK_STREAM : SOCK_DGRAM);
}

// The connection counts as made once the receive thread runs. The output fires in both outcomes,
// so readers also learn of a failure.
void CInstNetworkClient::OnConnected() {
  const TriggerId id = NewTriggerId();
  const CString address = InString(this, CP::In::kAddress, id);
  m_portText = FormatString("%d", InInt(this, CP::In::kPort, id));
  m_connected = m_socket.StartReceiveThread();
  FireOut(this, CP::Out::kConnected, id);
  if (!m_connected) {
    AddLogLine("Couldn't find server - no connection made");
    return;
  }
  if (m_tcp) {
    AddLogLine("Connection established with server: " + address + " on port " + m_portText);
    return;
  }
  sockaddr_in local{};
  m_socket.GetLocalSocketAddress(&local);
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&local.sin_addr.s_addr);
  AddLogLine("Socket created " + FormatString("IP: %u.%u.%u.%u, Port: %d", b[0], b[1], b[2], b[3], ntohs(local.sin_port)));
}

// The early return makes repeated calls harmless: a removal after a lost connection neither fires
// again nor logs a second "Socket closed".
void CInstNetworkClient::Disconnect() {
  if (!m_connected) return;
  // What was queued goes out first, within the socket's bound; what did not is reported.
  const CSocketComm::Unsent unsent = m_socket.CloseSocket();
  m_connected = m_socket.HasSocket();
  FireOut(this, CP::Out::kConnected, NewTriggerId());
  AddLogLine("Socket closed");
  if (unsent.messages > 0) AddLogLine(UnsentLine(unsent.messages, unsent.bytes));
}

void CInstNetworkClient::Send(TriggerId id) {
  if (!m_connected) {
    AddLogLine("No connection - cannot send data");
    return;
  }
  const CString message = InString(this, CP::In::kMessage, id);
  const std::vector<uint8_t> bytes = MessageBytes(message, m_hex, kMaxNetworkMessage);
  // An empty message, or one that yields no bytes, ends here without firing kSent or logging.
  if (bytes.empty()) return;
  // The bytes are queued for the socket's send thread; a queue that cannot take them (the peer
  // stopped reading, or the connection broke) is a failed send.
  if (m_socket.WriteData(bytes.data(), bytes.size(), -1) < 0) {
    AddLogLine("Sending data failed");
    return;
  }
  // Fires when the bytes are queued, which does not mean that the server has received them.
  FireOut(this, CP::Out::kSent, id);
  if (m_logging) AddLogLine(CountedLine("Sent", static_cast<int>(bytes.size()), message));
}

// Lines that come while logging is off are dropped, not kept for later. The text grows until a
// kClearLog trigger empties it.
void CInstNetworkClient::AddLogLine(const CString& text) {
  if (!m_logging) return;
  m_log += text;
  m_log += "\r\n";
  FireOut(this, CP::Out::kLog, NewTriggerId());
}

void CInstNetworkClient::OnSyncEvent(SyncEvent* event) {
  switch (event->GetCode()) {
    case kSocketConnected: OnConnected(); break;
    case kSocketReceived: {
      m_received = *event->AsString();
      const int length = m_received.GetLength();
      // In hex mode the text has two digits for each byte, so 10 characters are logged as 5 bytes.
      AddLogLine(CountedLine("Received", m_hex ? length / 2 : length, m_received));
      FireOut(this, CP::Out::kReceived, NewTriggerId());
      break;
    }
    case kSocketStatus: AddLogLine(*event->AsString()); break;
    case kSocketEvent: {
      auto* record = static_cast<SocketEventRecord*>(event->AsRecord());
      // A lost connection takes the same path as a disconnect trigger, so the output and the log
      // follow.
      if (m_tcp && record && record->event == kConnectionLost) Disconnect();
      break;
    }
    case kSocketProgress:
      if (m_tcp) AddLogLine(*event->AsString());
      break;
    default: break;
  }
}
