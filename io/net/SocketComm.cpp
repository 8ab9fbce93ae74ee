/*
 * Runs one IPv4 socket with up to three threads: one connects, one receives, one sends.
 * StartClient keeps its new descriptor in m_pending until AdoptPending moves it to m_socket, while
 * StartServer sets m_socket directly. The receive thread hands what arrives to the HandleData and
 * HandleEvent overrides; WriteData queues bytes for the send thread or, in peer-list mode, sends
 * them itself. The threads' waits go through WaitFor, which also watches m_wakeFd, so CloseSocket
 * can signal that descriptor, join the threads, clear the signal and only then close the socket.
 */
#include "io/net/SocketComm.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Compares only the fields that identify a peer; the padding in sin_zero has no say.
bool SameAddress(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_family == b.sin_family && a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
}

void SetBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

// The first IPv4 address of a name, in network byte order; false when the lookup fails.
bool LookUpHost(const char* name, in_addr_t* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  bool ok = false;
  for (addrinfo* a = found; a; a = a->ai_next) {
    if (a->ai_family == AF_INET && a->ai_addr) {
      *address = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
      ok = true;
      break;
    }
  }
  ::freeaddrinfo(found);
  return ok;
}

// Copies the text with its terminating zero or not at all: 11 characters need a size of 12. errno
// tells the failures apart, EINVAL for no buffer and ENOBUFS for one that is too small.
bool CopyText(const std::string& text, char* buffer, size_t size) {
  if (!buffer || size == 0) {
    errno = EINVAL;
    return false;
  }
  if (text.size() + 1 > size) {
    errno = ENOBUFS;
    return false;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

bool CanonicalHostName(std::string* name) {
  // The zeroed buffer is offered with one byte less than it has, so the name ends in a zero even
  // if the system cuts it.
  char host[260] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return false;
  *name = host;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  // A failed lookup is not an error: the name then stays as gethostname gave it.
  if (::getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
    if (found->ai_canonname) *name = found->ai_canonname;
    ::freeaddrinfo(found);
  }
  return true;
}

}  // namespace

// Non-blocking, so that ClearWake returns at once when nothing was signalled.
CSocketComm::CSocketComm() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// The overrides of a derived class are already gone when this runs, so a class whose threads call
// its overrides has to close the socket in its own destructor. The wake descriptor goes last
// because the threads poll it until they are joined.
CSocketComm::~CSocketComm() {
  CloseSocket();
  EndConnectAttempt();
  if (m_wakeFd >= 0) ::close(m_wakeFd);
}

// Adds one to the eventfd counter, which stays readable until ClearWake. A thread that begins to
// wait just after the signal therefore still sees it.
void CSocketComm::Wake() {
  const uint64_t one = 1;
  if (m_wakeFd >= 0) [[maybe_unused]] ssize_t n = ::write(m_wakeFd, &one, sizeof one);
}

// One read sets the counter back to zero, however many Wake calls came before. It belongs after
// the join of the woken thread, which could otherwise miss the signal.
void CSocketComm::ClearWake() {
  uint64_t count = 0;
  if (m_wakeFd >= 0) [[maybe_unused]] ssize_t n = ::read(m_wakeFd, &count, sizeof count);
}

// True when the descriptor is ready. A time-out, a poll error and a wake-up all give false, so
// callers that must know the difference look at m_closing or m_sendStop.
bool CSocketComm::WaitFor(int fd, short events, int timeoutMs) {
  pollfd fds[2] = {{fd, events, 0}, {m_wakeFd, POLLIN, 0}};
  for (;;) {
    const int n = ::poll(fds, m_wakeFd >= 0 ? 2 : 1, timeoutMs < 0 ? -1 : timeoutMs);
    // A signal handler interrupted the wait; it starts again with the full time-out.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (fds[1].revents) return false;  // woken: the socket is being closed
    // An error or hang-up counts as ready, so that the caller's next system call reports the
    // actual cause.
    return (fds[0].revents & (events | POLLERR | POLLHUP)) != 0;
  }
}

// Also needed for an attempt that finished by itself: its thread stays joinable, and assigning a
// new thread to a joinable std::thread ends the program. A descriptor that the attempt neither
// adopted nor closed is closed at the end.
void CSocketComm::EndConnectAttempt() {
  if (!m_connectThread.joinable()) return;
  if (m_connectRunning.load()) Wake();
  m_connectThread.join();
  ClearWake();
  DropPending();
}

bool CSocketComm::StartClient(const char* host, const char* port, const char* localPort, int family, int type) {
  if (HasSocket()) return false;
  EndConnectAttempt();
  if (family != AF_INET || (type != SOCK_STREAM && type != SOCK_DGRAM)) return false;
  // Non-blocking, so that connect() returns at once and the waiting is done in WaitFor, where
  // closing can end it.
  const int fd = ::socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_in local{};
  // The null host leaves the local address at zero, meaning any interface; a missing local port
  // becomes 0, and the system picks one.
  if (!MakeSocketAddress(&local, nullptr, localPort, family) ||
      ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    ::close(fd);
    return false;
  }
  // The connect thread reads these three values, so they are set before BeginConnect starts it.
  m_pending = fd;
  m_remoteHost = host ? host : "";
  m_remotePort = port ? port : "";
  return BeginConnect();
}

bool CSocketComm::BeginConnect() {
  // Set before the thread exists: IsConnecting is true as soon as this returns, and
  // EndConnectAttempt knows that it has to wake the thread.
  m_connectRunning = true;
  m_connectThread = std::thread([this] {
    ConnectAttempt();
    m_connectRunning = false;
  });
  return true;
}

bool CSocketComm::ConnectPending() {
  const int fd = m_pending.load();
  if (fd < 0) return false;
  if (!MakeSocketAddress(&m_remote, m_remoteHost.c_str(), m_remotePort.c_str(), AF_INET)) return false;
  // MakeSocketAddress lets port 0 pass when the host gives an address, but a connection needs a
  // real port.
  const int port = ServicePort(m_remotePort.c_str());
  if (port < 1 || port > 65535) return false;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&m_remote), sizeof m_remote) != 0) {
    if (errno != EINPROGRESS) return false;
    if (!WaitFor(fd, POLLOUT, -1)) return false;
    // Writable only means that the attempt is over; SO_ERROR tells how it ended, with 0 for
    // connected.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return false;
  }
  // From here on the descriptor is used in blocking mode; the waits are made in poll() beforehand.
  SetBlocking(fd);
  return true;
}

// Clears the mark that an earlier CloseSocket left, since a receive loop would end at once on
// seeing it. The exchange leaves -1 behind, so a later DropPending cannot close the adopted
// descriptor.
void CSocketComm::AdoptPending() {
  m_closing = false;
  m_socket = m_pending.exchange(-1);
}

void CSocketComm::DropPending() {
  const int fd = m_pending.exchange(-1);
  if (fd >= 0) ::close(fd);
}

bool CSocketComm::StartServer(const char* host, const char* port, int family, int type, int options) {
  if (HasSocket()) return false;
  if (family != AF_INET || (type != SOCK_STREAM && type != SOCK_DGRAM)) return false;
  const int fd = ::socket(family, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int one = 1;
  bool ok = true;
  if (type == SOCK_DGRAM && (options & kAllowBroadcast)) {
    ok = ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) == 0;
  }
  // A new listener on the port while connections accepted from the previous one live.
  if (ok && type == SOCK_STREAM) ok = ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0;
  sockaddr_in address{};
  const int number = ServicePort(port);
  // A server needs a definite port: 0, which stands for a missing or unknown service, is refused
  // instead of letting the system choose.
  if (ok) ok = number >= 1 && number <= 65535 && MakeSocketAddress(&address, host, port, family);
  if (ok) ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (ok && type == SOCK_STREAM) ok = ::listen(fd, SOMAXCONN) == 0;
  if (!ok) {
    ::close(fd);
    return false;
  }
  m_closing = false;
  m_socket = fd;
  return true;
}

bool CSocketComm::StartReceiveThread() {
  if (!HasSocket()) return false;
  if (m_receiveThread.joinable()) {
    // A thread that ended by itself (lost connection) is collected; a running one refuses.
    if (m_receiveRunning.load()) return false;
    m_receiveThread.join();
  }
  // Set before the thread starts, so that a second call finds it running and refuses.
  m_receiveRunning = true;
  m_receiveThread = std::thread([this] {
    ReceiveLoop();
    m_receiveRunning = false;
  });
  return true;
}

void CSocketComm::ReceiveLoop() {
  std::vector<uint8_t> buffer(kReceiveSize + kAddressSize);
  // In peer-list mode ReadData puts the sender's 16 address bytes first and so gets the whole
  // buffer of 262160 bytes. Otherwise the data starts at offset 16 and at most 262144 bytes are
  // read at a time.
  const size_t offset = m_peerListMode ? 0 : kAddressSize;
  uint8_t* data = buffer.data() + offset;
  const size_t size = m_peerListMode ? buffer.size() : kReceiveSize;
  if (m_serverMode && !m_peerListMode) {
    const int listener = m_socket.load();
    int accepted = -1;
    if (listener >= 0 && WaitFor(listener, POLLIN, -1)) accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (accepted < 0) {
      // A wait that closing cut short is no failure to report.
      if (!m_closing.load()) HandleEvent(kAcceptFailed, nullptr);
      return;
    }
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    // The accepted connection takes the listener's place, so reading, writing and closing work
    // from here on as for a client.
    m_socket = accepted;
    HandleEvent(kClientAccepted, nullptr);
  }
  // The address is fetched while the connection stands, to go with the later kConnectionLost
  // event.
  sockaddr_in peer{};
  if (!m_peerListMode && HasSocket()) {
    socklen_t length = sizeof peer;
    ::getpeername(m_socket.load(), reinterpret_cast<sockaddr*>(&peer), &length);
  }
  while (HasSocket() && !m_closing.load()) {
    const int n = ReadData(data, size, -1);
    if (n == -1) {
      // ReadData gives -1 for a wake-up too; m_closing separates a requested end from a lost
      // connection.
      if (m_closing.load()) break;
      if (m_peerListMode) {
        // The failed read left the address area alone, so it names the last sender, or is all zero
        // before the first message. That peer leaves the list, and the loop goes on because a
        // datagram socket outlives a single failure.
        std::memcpy(&peer, data, sizeof peer);
        RemovePeer(peer);
      }
      HandleEvent(kConnectionLost, &peer);
      if (!m_peerListMode) break;
      continue;
    }
    // Sixteen bytes are the address alone: the datagram carried no payload.
    if (m_peerListMode && n == static_cast<int>(kAddressSize)) {
      HandleEvent(kEmptyMessage, nullptr);
    } else if (n > 0) {
      HandleData(data, static_cast<size_t>(n));
    }
  }
}

// Gives the byte count, or -1 for a time-out, a wake-up, an error or the end of the stream, where
// recv answers 0. In peer-list mode the count includes the sender's address: a 5-byte datagram
// gives 21.
int CSocketComm::ReadData(uint8_t* buffer, size_t size, int timeoutMs) {
  if (!buffer || size == 0) return 0;
  const int fd = m_socket.load();
  if (fd < 0 || !WaitFor(fd, POLLIN, timeoutMs)) return -1;
  if (!m_peerListMode) {
    const ssize_t n = ::recv(fd, buffer, size, 0);
    return n < 1 ? -1 : static_cast<int>(n);
  }
  if (size < kAddressSize) {
    errno = EINVAL;
    return -1;
  }
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  const ssize_t n = ::recvfrom(fd, buffer + kAddressSize, size - kAddressSize, 0, reinterpret_cast<sockaddr*>(&sender),
                               &length);
  std::memset(sender.sin_zero, 0, sizeof sender.sin_zero);
  if (n >= 0) {
    // Each datagram, even an empty one, moves its sender to the end of the peer list.
    AddPeer(sender);
    std::memcpy(buffer, &sender, kAddressSize);
    return static_cast<int>(n) + static_cast<int>(kAddressSize);
  }
  // An unreachable peer is reported by the next receive; with one peer only, the list empties.
  if (errno == ECONNREFUSED) {
    std::lock_guard<std::mutex> hold(m_peerLock);
    if (m_peers.size() == 1) m_peers.clear();
  }
  // Refused and other errors fail this read only; what the address area holds is the last sender.
  return -1;
}

// In peer-list mode 0 can mean a time-out and -1 an error. Otherwise timeoutMs has no effect, and
// the count tells what was queued, not what has left.
int CSocketComm::WriteData(const uint8_t* buffer, size_t size, int timeoutMs) {
  const int fd = m_socket.load();
  if (fd < 0 || !buffer) return 0;
  if (!m_peerListMode) return QueueSend(buffer, size) ? static_cast<int>(size) : -1;
  pollfd wait{fd, POLLOUT, 0};
  int ready;
  do {
    ready = ::poll(&wait, 1, timeoutMs < 0 ? -1 : timeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return -1;
  if (ready == 0) return 0;
  if (size < kAddressSize) {
    errno = EINVAL;
    return -1;
  }
  sockaddr_in target{};
  // The buffer has the layout that ReadData fills, address first: 21 bytes send a payload of 5.
  // The broadcast address serves as the mark for all listed peers.
  std::memcpy(&target, buffer, kAddressSize);
  const uint8_t* payload = buffer + kAddressSize;
  const size_t length = size - kAddressSize;
  if (target.sin_addr.s_addr != INADDR_BROADCAST) {
    const ssize_t n = ::sendto(fd, payload, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return n < 0 ? -1 : static_cast<int>(n);
  }
  // Every listed peer, never the wire's broadcast address.
  std::lock_guard<std::mutex> hold(m_peerLock);
  for (size_t k = 0; k < m_peers.size();) {
    const ssize_t n =
        ::sendto(fd, payload, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&m_peers[k]), sizeof m_peers[k]);
    if (n < 0) {
      // The index stays, because the next peer moves into the freed place.
      m_peers.erase(m_peers.begin() + static_cast<ptrdiff_t>(k));
    } else {
      ++k;
    }
  }
  return static_cast<int>(length);
}

// Copies the bytes, so the caller may reuse its buffer at once. The send thread starts with the
// first message and, once EndSending has joined it, starts anew with the next.
bool CSocketComm::QueueSend(const uint8_t* buffer, size_t size) {
  if (size == 0) return true;
  std::lock_guard<std::mutex> hold(m_sendLock);
  if (m_sendBroken) {
    errno = EPIPE;
    return false;
  }
  // The queued count never exceeds the maximum, so this subtraction cannot wrap, while a sum with
  // a huge size could. With 8388000 of 8388608 bytes queued, 608 more fit and 609 fail.
  if (size > kMaxQueuedBytes - m_queuedBytes) {
    errno = ENOBUFS;
    return false;
  }
  m_sendQueue.emplace_back(buffer, buffer + size);
  m_queuedBytes += size;
  if (!m_sendThread.joinable()) {
    m_sendStop = false;
    m_sendThread = std::thread(&CSocketComm::SendLoop, this);
  }
  m_sendReady.notify_one();
  return true;
}

void CSocketComm::SendLoop() {
  std::unique_lock<std::mutex> lock(m_sendLock);
  for (;;) {
    m_sendReady.wait(lock, [&] { return m_sendStop || !m_sendQueue.empty(); });
    // Messages still in the queue stay there for EndSending to count.
    if (m_sendStop) return;
    // Only this thread removes messages, and appending keeps references: the front stays put.
    const std::vector<uint8_t>& front = m_sendQueue.front();
    const uint8_t* data = front.data() + m_sentOfFront;
    const size_t left = front.size() - m_sentOfFront;
    const int fd = m_socket.load();
    // The lock is released for the system calls, so that callers can go on queueing meanwhile.
    lock.unlock();
    // The type decides below whether a partly sent message continues and whether a failure ends
    // all sending.
    int type = SOCK_STREAM;
    socklen_t length = sizeof type;
    if (fd >= 0) ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length);
    // MSG_DONTWAIT keeps a slow peer from holding the thread inside send(), where Wake could not
    // reach it. MSG_NOSIGNAL turns a broken connection into an error instead of a SIGPIPE that
    // could end the process.
    const ssize_t n = fd < 0 ? -1 : ::send(fd, data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
    const int error = n < 0 ? (fd < 0 ? EBADF : errno) : 0;
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK || error == EINTR)) {
      // The peer reads slowly: wait here, never on the caller's thread; closing wakes the wait.
      const bool ready = WaitFor(fd, POLLOUT, -1);
      lock.lock();
      // WaitFor can fail at once and repeatedly, for instance while a wake signal is still set;
      // the short pause keeps the loop from spinning.
      if (!ready && !m_sendStop) m_sendReady.wait_for(lock, std::chrono::milliseconds(10));
      continue;
    }
    lock.lock();
    // EndSending can look only after the lock is released, by which time the counts below are up
    // to date.
    m_sendMoved.notify_all();
    if (n >= 0 && type == SOCK_STREAM) {
      // If 400 bytes of a 1000-byte message went, the next round starts at byte 400 with 600 left.
      m_sentOfFront += static_cast<size_t>(n);
      m_queuedBytes -= static_cast<size_t>(n);
      if (m_sentOfFront < front.size()) continue;
    } else {
      m_queuedBytes -= left;
    }
    // A datagram goes whole or not at all, and a failed one costs only itself; a failed stream
    // send means the connection is broken: what waits is dropped and later sends fail.
    m_sendQueue.pop_front();
    m_sentOfFront = 0;
    if (n < 0 && type == SOCK_STREAM) {
      m_sendBroken = true;
      // The failed message is already off the queue and out of m_queuedBytes, so it is added
      // separately. With 600 bytes of it left and two messages of 100 waiting, 3 messages and 800
      // bytes are counted.
      m_dropped.messages += 1 + static_cast<int>(m_sendQueue.size());
      m_dropped.bytes += left + m_queuedBytes;
      m_sendQueue.clear();
      m_queuedBytes = 0;
    }
  }
}

CSocketComm::Unsent CSocketComm::EndSending(Clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(m_sendLock);
  if (m_sendThread.joinable()) {
    // The send thread goes on emptying the queue; the wait ends when it is empty, at the deadline,
    // or when the peer has taken nothing for a while (a peer that stopped reading). What the peer
    // took shows as the bytes still to go, here and in the system's queue, becoming fewer (the
    // system lets the send thread on only once a good part of its queue is free).
    const int fd = m_socket.load();
    auto toGo = [&] {
      int held = 0;
      // Without a figure from the system, only the bytes in the own queue measure progress.
      if (fd < 0 || ::ioctl(fd, TIOCOUTQ, &held) != 0 || held < 0) held = 0;
      return m_queuedBytes + static_cast<size_t>(held);
    };
    size_t left = toGo();
    Clock::time_point moved = Clock::now();
    while (!m_sendQueue.empty() && !m_sendBroken) {
      const Clock::time_point now = Clock::now();
      // Whichever comes first: with 5 s allowed and the last progress at 2 s, the wait ends at 3
      // s; with progress at 4.5 s it ends at 5 s.
      const Clock::time_point until = std::min(deadline, moved + std::chrono::milliseconds(kCloseStallMs));
      if (now >= until) break;
      // Looks again after 20 ms at the latest, because the system's queue shrinks without any
      // notification.
      m_sendMoved.wait_until(lock, std::min(until, now + std::chrono::milliseconds(20)));
      const size_t still = toGo();
      if (still < left) moved = Clock::now();
      left = still;
    }
    m_sendStop = true;
  }
  // SendLoop needs the lock to see m_sendStop, so joining while holding it would never end.
  lock.unlock();
  m_sendReady.notify_all();
  if (m_sendThread.joinable()) {
    // The notification reaches a thread waiting for messages, Wake one that waits for the peer in
    // WaitFor.
    Wake();
    m_sendThread.join();
  }
  lock.lock();
  // The thread is gone, so the counts are final. A partly sent message counts as one message with
  // only its remaining bytes; the resets after this let the object be opened again.
  Unsent unsent = m_dropped;
  unsent.messages += static_cast<int>(m_sendQueue.size());
  unsent.bytes += m_queuedBytes;
  m_sendQueue.clear();
  m_sentOfFront = 0;
  m_queuedBytes = 0;
  m_dropped = Unsent();
  m_sendBroken = false;
  m_sendStop = false;
  return unsent;
}

CSocketComm::Unsent CSocketComm::CloseSocket() {
  return CloseSocket(Clock::now() + std::chrono::milliseconds(kCloseWaitMs));
}

// Must not run on the connect or receive thread, and so not from HandleData or HandleEvent,
// because it joins them. m_closing is set first so that the receive loop takes its failing wait
// for a requested end. The descriptor is closed after all joins; otherwise a thread could use a
// number the system has already given to something else.
CSocketComm::Unsent CSocketComm::CloseSocket(Clock::time_point deadline) {
  m_closing = true;
  EndConnectAttempt();
  const Unsent unsent = EndSending(deadline);
  if (m_receiveThread.joinable()) {
    Wake();
    m_receiveThread.join();
  }
  // A signal left over would make the next connection's first wait fail.
  ClearWake();
  const int fd = m_socket.exchange(-1);
  if (fd >= 0) {
    // Received bytes that nobody read would make the system reset the connection, dropping what it
    // still has to send: they are read away first (a bounded amount).
    uint8_t discard[65536];
    // At most 64 reads of 64 KiB, 4 MiB in all, so a peer that keeps sending cannot hold up the
    // close.
    for (int k = 0; k < 64 && ::recv(fd, discard, sizeof discard, MSG_DONTWAIT) > 0; ++k) {
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
  }
  std::lock_guard<std::mutex> hold(m_peerLock);
  m_peers.clear();
  return unsent;
}

// ReceiveLoop relies on a fixed mode. A thread that has ended but is not yet joined still blocks
// the change, so after a lost connection CloseSocket comes first.
void CSocketComm::SetServerMode(bool on) {
  if (!m_receiveThread.joinable()) m_serverMode = on;
}

void CSocketComm::SetPeerListMode(bool on) {
  if (!m_receiveThread.joinable()) m_peerListMode = on;
}

bool CSocketComm::GetPeerSocketAddress(sockaddr_in* address) {
  const int fd = m_socket.load();
  socklen_t length = sizeof *address;
  return fd >= 0 && address && ::getpeername(fd, reinterpret_cast<sockaddr*>(address), &length) == 0;
}

bool CSocketComm::GetLocalSocketAddress(sockaddr_in* address) {
  const int fd = m_socket.load();
  socklen_t length = sizeof *address;
  return fd >= 0 && address && ::getsockname(fd, reinterpret_cast<sockaddr*>(address), &length) == 0;
}

size_t CSocketComm::PeerCount() {
  std::lock_guard<std::mutex> hold(m_peerLock);
  return m_peers.size();
}

// Stops at the first match, since AddPeer keeps each address in the list once.
void CSocketComm::RemovePeer(const sockaddr_in& peer) {
  std::lock_guard<std::mutex> hold(m_peerLock);
  for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
    if (SameAddress(*it, peer)) {
      m_peers.erase(it);
      return;
    }
  }
}

// Keeps the list in order of last contact: a known sender is taken out and appended again, so the
// front is the one to drop when the list is full.
void CSocketComm::AddPeer(const sockaddr_in& peer) {
  std::lock_guard<std::mutex> hold(m_peerLock);
  for (auto it = m_peers.begin(); it != m_peers.end(); ++it) {
    if (SameAddress(*it, peer)) {
      m_peers.erase(it);
      break;
    }
  }
  if (m_peers.size() >= kMaxPeers) m_peers.erase(m_peers.begin());
  m_peers.push_back(peer);
}

int CSocketComm::ServicePort(const char* service) {
  if (!service || !*service) return 0;
  // Reading stops at the first character that is no digit, so "80abc" gives 80. The test inside
  // the loop ends "70000" with -1 and keeps long digit strings from overflowing.
  if (std::isdigit(static_cast<unsigned char>(service[0]))) {
    long value = 0;
    for (const char* c = service; std::isdigit(static_cast<unsigned char>(*c)); ++c) {
      value = value * 10 + (*c - '0');
      if (value > 65535) return -1;
    }
    return static_cast<int>(value);
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(nullptr, service, &hints, &found) != 0 || !found) return 0;
  const int port = ntohs(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_port);
  ::freeaddrinfo(found);
  return port;
}

bool CSocketComm::MakeSocketAddress(sockaddr_in* address, const char* host, const char* service, int family) {
  std::memset(address, 0, sizeof *address);
  const int port = ServicePort(service);
  if (port < 0) return false;  // beyond 65535: never cut to 16 bits
  address->sin_family = static_cast<sa_family_t>(family);
  address->sin_port = htons(static_cast<uint16_t>(port));
  if (!host) return true;
  const uint32_t resolved = ResolveHost(host);
  address->sin_addr.s_addr = htonl(resolved);
  return !(resolved == 0 && port == 0);
}

uint32_t CSocketComm::ResolveHost(const char* host) {
  std::string name;
  if (!host) {
    // A null host means this machine, looked up by its own name.
    if (!CanonicalHostName(&name)) return INADDR_NONE;
    host = name.c_str();
  }
  const in_addr_t dotted = ::inet_addr(host);
  if (dotted != INADDR_NONE) return ntohl(dotted);
  // inet_addr gives the same value for unreadable text and for the broadcast address, so that text
  // is recognised here and spared a name lookup.
  if (std::strcmp(host, "255.255.255.255") == 0) return INADDR_NONE;
  in_addr_t found = 0;
  if (LookUpHost(host, &found)) return ntohl(found);
  return INADDR_NONE;
}

bool CSocketComm::LocalHostNameText(char* buffer, size_t size) {
  // The null arguments make CopyText set EINVAL and return false.
  if (!buffer || size == 0) return CopyText(std::string(), nullptr, 0);
  std::string name;
  if (!CanonicalHostName(&name)) return false;
  return CopyText(name, buffer, size);
}

bool CSocketComm::LocalHostAddressText(char* buffer, size_t size) {
  if (!buffer || size == 0) return CopyText(std::string(), nullptr, 0);
  char host[260] = {};
  if (::gethostname(host, sizeof host - 1) != 0) return false;
  in_addr_t address = 0;
  if (!LookUpHost(host, &address)) return false;
  // In network byte order the first byte in memory is the first number of the dotted text,
  // whatever the machine's own byte order.
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
  char text[32];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return CopyText(text, buffer, size);
}

// These defaults do nothing. A class that connects through the base BeginConnect overrides
// ConnectAttempt, calls ConnectPending there and then AdoptPending or DropPending.
void CSocketComm::ConnectAttempt() {}
void CSocketComm::HandleData(const uint8_t*, size_t) {}
void CSocketComm::HandleEvent(int, const sockaddr_in*) {}
