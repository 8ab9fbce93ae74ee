#pragma once
// Network client: connects to one server over TCP or UDP and exchanges unframed text messages with
// it (plain, or hexadecimal text carrying bytes), keeping a log of what happened.
#include "engine/runtime/SyncInst.h"
#include "io/net/SyncInstSocket.h"

namespace NetworkClientPins {
namespace In {
enum : int { kAddress, kPort, kLocalPort, kProtocol, kConnect, kDisconnect, kMessage, kHex, kSend, kLog, kClearLog };
}
namespace Out { enum : int { kConnected, kReceived, kSent, kLog }; }
}  // namespace NetworkClientPins

// The longest message sent in one write.
inline constexpr int kMaxNetworkMessage = 262143;

class CInstNetworkClient : public CSyncInst {
 public:
  static constexpr uint16_t kTypeId = 1116;
  CInstNetworkClient(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstNetworkClient() override;

  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void RefreshLinks() override;
  bool TriggerOnLinkChange(int i) override;
  bool R2L_GetBoolean(TriggerId id, int o) override;
  CString R2L_GetString(TriggerId id, int o) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void OnSyncEvent(SyncEvent* event) override;

 private:
  void Connect(TriggerId id);
  void OnConnected();
  void Disconnect();
  void Send(TriggerId id);
  void AddLogLine(const CString& text);

  CString m_received;
  CString m_log;
  CString m_portText;
  bool m_connected = false;
  bool m_logging = false;
  bool m_tcp = true;
  bool m_hex = false;
  CSyncInstSocket m_socket;
};
