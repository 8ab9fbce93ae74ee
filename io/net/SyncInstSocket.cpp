/*
 * Turns what the socket threads find into SyncEvents for the owner. ConnectAttempt runs on the
 * connect thread, HandleEvent and HandleData on the receive thread, and they reach the owner only
 * by posting.
 */
#include "io/net/SyncInstSocket.h"

#include <memory>
#include <string>

#include "io/base/HexText.h"

CSyncInstSocket::~CSyncInstSocket() {
  // The threads post to the owner: they end here, before the owner's part goes.
  CloseSocket();
}

// Takes over the event: without an owner it is deleted here.
void CSyncInstSocket::Post(SyncEvent* event) {
  if (m_pOwner) {
    m_pOwner->PostSyncEvent(event);
  } else {
    delete event;
  }
}

// With an owner, true only means that the attempt has begun. Without one the caller waits here,
// and the result tells whether the connection stands.
bool CSyncInstSocket::BeginConnect() {
  if (m_pOwner) return CSocketComm::BeginConnect();
  if (ConnectPending()) {
    AdoptPending();
    return true;
  }
  DropPending();
  return false;
}

void CSyncInstSocket::ConnectAttempt() {
  Post(new SyncEventString(CString("Trying to connect..."), kSocketProgress));
  if (ConnectPending()) {
    // Adopted before the event is posted, so that the socket is already open when the owner hears
    // of it.
    AdoptPending();
    Post(new SyncEventBool(true, kSocketConnected));
  } else {
    DropPending();
    Post(new SyncEventString(CString("Could not connect to server"), kSocketStatus));
  }
}

const char* CSyncInstSocket::EventText(int event, bool serverMode) {
  switch (event) {
    case kClientAccepted: return "Client connection established";
    case kAcceptFailed: return "Failed to connect";
    case kConnectionLost: return serverMode ? "Client connection terminated" : "Connection with server terminated";
    case kEmptyMessage: return "Message too small";
    default: return "";
  }
}

// The record holds a plain pointer to this socket, valid only while the socket exists.
void CSyncInstSocket::HandleEvent(int event, const sockaddr_in*) {
  if (!m_pOwner) return;
  // The text and the record arrive in one drain: the owner's log never shows an event that the
  // owner has not acted on yet.
  m_pOwner->PostSyncEvents({new SyncEventString(CString(EventText(event, IsServerMode())), kSocketStatus),
                            new SyncEventRecord(std::make_unique<SocketEventRecord>(event, this), kSocketEvent)});
}

void CSyncInstSocket::HandleData(const uint8_t* bytes, size_t length) {
  if (!m_pOwner) return;
  if (IsPeerListMode()) {
    if (length > kReceiveSize + kAddressSize) length = kReceiveSize + kAddressSize;
    if (length < kAddressSize) return;
    // Only the payload is reported: 21 bytes become a text made from 5.
    bytes += kAddressSize;
    length -= kAddressSize;
  }
  if (length == 0) return;
  CString text = m_hex.load() ? CString(BytesToHexText(bytes, length))
                              : CString(std::string(reinterpret_cast<const char*>(bytes), length));
  Post(new SyncEventString(text, kSocketReceived));
}
