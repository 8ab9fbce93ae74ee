#pragma once
// One IPv4 socket (stream or datagram) with the threads that serve it: a connect thread for a
// client's connection attempt and a receive thread that, for a server socket, first accepts one
// client and then reads until the connection ends. A datagram socket in peer-list mode receives
// from any sender, remembers the senders and sends to one address or to every listed peer.
// Threads end cooperatively: each waits in poll() on its socket and on a wake descriptor that
// closing signals, and closing joins them before the descriptor is released.
// Sends of a connected socket never wait on the caller's thread: the bytes join a send queue that a
// send thread of the socket empties in order; a full queue fails the send as a failed send does.
// Closing gives the queue a bounded time to go out (see CloseSocket) and answers what did not.
#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <deque>
#include <vector>

enum SocketEvent : int { kClientAccepted = 0, kAcceptFailed = 1, kConnectionLost = 2, kEmptyMessage = 3 };

class CSocketComm {
 public:
  static constexpr size_t kReceiveSize = 262144;
  static constexpr size_t kAddressSize = 16;
  // The most senders a peer list keeps; the one heard longest ago goes first.
  static constexpr size_t kMaxPeers = 1024;
  // Options bit of StartServer: a datagram socket may send broadcasts.
  static constexpr int kAllowBroadcast = 0x20;
  // The most bytes waiting on one socket's send queue.
  static constexpr size_t kMaxQueuedBytes = 8u << 20;
  // Closing waits for the send queue at most this long in all, and gives up sooner when the peer
  // has taken no byte for kCloseStallMs.
  static constexpr int kCloseWaitMs = 5000;
  static constexpr int kCloseStallMs = 1000;

  using Clock = std::chrono::steady_clock;
  // Sends that were queued (and so reported as made) but did not go, whole or in part: the
  // messages and their bytes that never left.
  struct Unsent {
    int messages = 0;
    size_t bytes = 0;
  };

  CSocketComm();
  virtual ~CSocketComm();
  CSocketComm(const CSocketComm&) = delete;
  CSocketComm& operator=(const CSocketComm&) = delete;

  // Opens a client socket bound to the local port and begins connecting (family AF_INET, type
  // SOCK_STREAM or SOCK_DGRAM). False when the socket is open or cannot be made or bound; an attempt
  // still running is ended first.
  bool StartClient(const char* host, const char* port, const char* localPort, int family, int type);
  // Opens a listening stream socket or a bound datagram socket; false when open or on failure.
  bool StartServer(const char* host, const char* port, int family, int type, int options);
  virtual bool BeginConnect();
  bool StartReceiveThread();
  // One receive; a time-out of -1 waits without limit. -1 on failure.
  int ReadData(uint8_t* buffer, size_t size, int timeoutMs);
  // One send. In peer-list mode it is made at once (a time-out of -1 waits without limit);
  // otherwise the bytes are queued for the send thread and the answer is their count, or -1 when
  // the queue cannot take them (full, or an earlier send found the connection broken).
  int WriteData(const uint8_t* buffer, size_t size, int timeoutMs);
  // Closes the socket and ends the receive thread (and a connection attempt still running). The
  // send queue goes out first, while the peer takes bytes, until the deadline (kCloseWaitMs from
  // now without one); the answer is what did not go, with what a broken connection dropped.
  Unsent CloseSocket();
  Unsent CloseSocket(Clock::time_point deadline);

  bool HasSocket() const { return m_socket.load() >= 0; }
  bool IsServerMode() const { return m_serverMode; }
  bool IsPeerListMode() const { return m_peerListMode; }
  // Change the mode only while no receive thread runs.
  void SetServerMode(bool on);
  void SetPeerListMode(bool on);
  bool IsConnecting() const { return m_connectRunning.load(); }
  bool GetPeerSocketAddress(sockaddr_in* address);
  bool GetLocalSocketAddress(sockaddr_in* address);
  size_t PeerCount();

  // Port from the service text: a text starting with a digit is its decimal value (-1 above
  // 65535), any other text the port of that service name, 0 when there is none.
  static int ServicePort(const char* service);
  static bool MakeSocketAddress(sockaddr_in* address, const char* host, const char* service, int family);
  // 32-bit address in host byte order; 255.255.255.255 when the text neither reads as a dotted
  // address nor names a known host.
  static uint32_t ResolveHost(const char* host);
  static bool LocalHostAddressText(char* buffer, size_t size);
  static bool LocalHostNameText(char* buffer, size_t size);

 protected:
  virtual void ConnectAttempt();
  virtual void HandleData(const uint8_t* bytes, size_t length);
  virtual void HandleEvent(int event, const sockaddr_in* peer);
  virtual void ReceiveLoop();

  // For the connection attempt: connects the pending socket to the remote address, waiting in
  // poll() until the system decides or the attempt is cancelled. True when connected.
  bool ConnectPending();
  // Makes the pending socket the socket (after a successful attempt) or closes it.
  void AdoptPending();
  void DropPending();
  const std::string& RemoteHost() const { return m_remoteHost; }
  const std::string& RemotePort() const { return m_remotePort; }

 private:
  bool WaitFor(int fd, short events, int timeoutMs);
  void EndConnectAttempt();
  void Wake();
  void ClearWake();
  bool QueueSend(const uint8_t* buffer, size_t size);
  void SendLoop();
  // Lets the send thread empty its queue (see CloseSocket), then ends it; answers what did not go.
  Unsent EndSending(Clock::time_point deadline);
  void RemovePeer(const sockaddr_in& peer);
  void AddPeer(const sockaddr_in& peer);

  sockaddr_in m_remote{};
  std::thread m_connectThread;
  std::atomic<bool> m_connectRunning{false};
  std::atomic<int> m_pending{-1};
  std::atomic<int> m_socket{-1};
  std::thread m_receiveThread;
  std::atomic<bool> m_receiveRunning{false};
  std::atomic<bool> m_closing{false};
  bool m_serverMode = false;
  bool m_peerListMode = false;
  std::vector<sockaddr_in> m_peers;
  std::mutex m_peerLock;
  std::string m_remoteHost;
  std::string m_remotePort;
  std::thread m_sendThread;
  std::mutex m_sendLock;  // guards the send queue and the send state below
  std::condition_variable m_sendReady;
  std::condition_variable m_sendMoved;  // the send thread took bytes off the queue
  std::deque<std::vector<uint8_t>> m_sendQueue;
  size_t m_sentOfFront = 0;
  size_t m_queuedBytes = 0;
  bool m_sendStop = false;
  bool m_sendBroken = false;
  Unsent m_dropped;  // what a broken connection dropped from the queue
  const int m_wakeFd;
};
