#pragma once
// Network server: listens on a port, serves up to ten TCP connections at a time (or any number of
// UDP peers) and sends each message to all of them. Its control texts: a received handshake is
// answered with the running text, and clients are told when it starts and stops.
#include <array>
#include <memory>

#include "engine/runtime/SyncInst.h"
#include "io/net/SyncInstSocket.h"

namespace NetworkServerPins {
namespace In {
enum : int { kAddress, kPort, kProtocol, kStart, kStop, kMessage, kHex, kSend, kLog, kClear };
}
namespace Out { enum : int { kRunning, kLocalAddress, kReceived, kSent, kLog }; }
}  // namespace NetworkServerPins

inline constexpr const char* kHandshakeText = "@TW:HANDSHAKE@";
inline constexpr const char* kRunningText = "@TW:RUNNING@";
inline constexpr const char* kNotRunningText = "@TW:NOTRUNNING@";

class CInstNetworkServer : public CSyncInst {
 public:
  static constexpr uint16_t kTypeId = 1115;
  static constexpr int kSockets = 10;
  CInstNetworkServer(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstNetworkServer() override;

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
  void FindFreeSlot();
  void StartListening(TriggerId id);
  void StopListening();
  // Closes the ten sockets, their queues going out within one shared bound; answers what did not.
  CSocketComm::Unsent CloseAll();
  void SendControlText(const char* text);
  // False when every client that should have had the bytes missed them.
  bool SendBytes(const uint8_t* bytes, size_t size);
  void SendToClients(TriggerId id);
  void HandleSocketEvent(int event, CSocketComm* socket);
  void AddLog(const CString& text, bool newLine = true);
  void SetHex(bool on);

  CString m_received;
  CString m_log;
  CString m_portText;
  CString m_localAddress;
  bool m_tcp = true;
  bool m_running = false;
  bool m_logging = false;
  bool m_hex = false;
  std::array<std::unique_ptr<CSyncInstSocket>, kSockets> m_sockets;
  CSyncInstSocket* m_pListener = nullptr;
};
