#pragma once
// A socket whose threads report to a component: every connection, received message, lost
// connection and progress or error text becomes a SyncEvent that the component handles on the UI
// thread. Without an owner nothing is posted, and BeginConnect connects at once.
#include <atomic>

#include "engine/runtime/SyncInst.h"
#include "io/net/SocketComm.h"

// Codes of the events posted to the owner.
enum SocketSyncCode : int32_t {
  kSocketConnected = 0,  // SyncEventBool true: the client's attempt succeeded
  kSocketReceived = 2,   // SyncEventString: the received bytes (or their hexadecimal text)
  kSocketStatus = 3,     // SyncEventString: a status or error text
  kSocketEvent = 4,      // SyncEventRecord holding a SocketEventRecord
  kSocketProgress = 5,   // SyncEventString: "Trying to connect..."
};

// A socket event and the socket it concerns.
struct SocketEventRecord : SyncRecord {
  SocketEventRecord(int e, CSocketComm* s) : event(e), socket(s) {}
  int event;
  CSocketComm* socket;
};

class CSyncInstSocket : public CSocketComm {
 public:
  explicit CSyncInstSocket(CSyncInst* owner = nullptr) : m_pOwner(owner) {}
  ~CSyncInstSocket() override;

  bool BeginConnect() override;
  void SetHexMode(bool on) { m_hex = on; }
  bool IsHexMode() const { return m_hex.load(); }

  // The text of a socket event (server mode changes that of a lost connection).
  static const char* EventText(int event, bool serverMode);

 protected:
  void ConnectAttempt() override;
  void HandleData(const uint8_t* bytes, size_t length) override;
  void HandleEvent(int event, const sockaddr_in* peer) override;

 private:
  void Post(SyncEvent* event);
  CSyncInst* m_pOwner;
  std::atomic<bool> m_hex{false};
};
