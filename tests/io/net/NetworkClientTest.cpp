#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "io/net/InstNetworkClient.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace CP = NetworkClientPins;

class NetworkClient : public IoTest {
 public:
  void SetUp() override {
    client = Make<CInstNetworkClient>(647);  // the legacy id makes the current type
    ASSERT_NE(client, nullptr);
    address = FeedString(client, CP::In::kAddress, "127.0.0.1");
    port = FeedInt(client, CP::In::kPort, 0);
    localPort = FeedInt(client, CP::In::kLocalPort, 0);
    protocol = FeedString(client, CP::In::kProtocol, "");
    message = FeedString(client, CP::In::kMessage, "");
    hex = FeedBool(client, CP::In::kHex, false);
    logging = FeedBool(client, CP::In::kLog, true);
    sink = Watch(client);
  }
  bool Connected() { return client->R2L_GetBoolean(0, CP::Out::kConnected); }
  std::string Log() { return client->R2L_GetString(0, CP::Out::kLog).str(); }
  std::string Received() { return client->R2L_GetString(0, CP::Out::kReceived).str(); }
  bool WaitLog(const std::string& text) {
    return PumpUntil([&] { return Log().find(text) != std::string::npos; }, 5000);
  }
  // A python listener on an ephemeral port; answers its port.
  int Listen(PeerProcess& peer) {
    const std::string line = peer.Ask("l listen");
    return line.rfind("port ", 0) == 0 ? std::stoi(line.substr(5)) : 0;
  }
  // Connects the client and lets the listener accept it.
  bool ConnectTo(PeerProcess& peer, int to) {
    port->number = to;
    Fire(client, CP::In::kConnect);
    if (!PumpUntil([&] { return Connected(); }, 5000)) return false;
    return peer.Ask("s accept l") == "ok";
  }

  // Sends `count` messages of the largest size, message k filled with letter 'a' + k % 26; answers
  // how many fired "sent".
  static constexpr size_t kPiece = 262143;
  int SendLetters(int count) {
    for (int k = 0; k < count; ++k) {
      message->text = std::string(kPiece, static_cast<char>('a' + k % 26));
      Fire(client, CP::In::kSend);
    }
    return static_cast<int>(
        std::count_if(sink->fired.begin(), sink->fired.end(), [](const auto& f) { return f.first == CP::Out::kSent; }));
  }
  // The runs of SendLetters' bytes, as the reading peer prints them, for the first `bytes` bytes.
  static std::string LetterRuns(size_t bytes) {
    std::string runs;
    for (size_t k = 0; k * kPiece < bytes; ++k) {
      runs += (runs.empty() ? "" : " ") + std::string(1, static_cast<char>('a' + k % 26)) +
              std::to_string(std::min(kPiece, bytes - k * kPiece));
    }
    return runs;
  }

  CInstNetworkClient* client = nullptr;
  Probe *address = nullptr, *port = nullptr, *localPort = nullptr, *protocol = nullptr, *message = nullptr,
        *hex = nullptr, *logging = nullptr, *sink = nullptr;
};

}  // namespace

TEST_F(NetworkClient, ExchangesMessagesWithAServer) {
  EXPECT_EQ(client->GetTypeId(), 1116);
  PeerProcess peer(PythonPeer());
  const int listening = Listen(peer);
  ASSERT_GT(listening, 0);
  ASSERT_TRUE(ConnectTo(peer, listening)) << Log();
  EXPECT_NE(Log().find("Trying to connect...\r\nConnection established with server: 127.0.0.1 on port " +
                       std::to_string(listening) + "\r\n"),
            std::string::npos)
      << Log();

  message->text = "hello";
  Fire(client, CP::In::kSend);
  EXPECT_EQ(peer.Ask("s recvn 5"), "data " + HexOf("hello"));
  EXPECT_NE(Log().find("Sent 5 bytes : \"hello\"\r\n"), std::string::npos);

  // A zero byte inside a message reaches the output at the full length.
  ASSERT_EQ(peer.Ask("s send " + HexOf(std::string("re\0ply", 6))), "ok");
  ASSERT_TRUE(PumpUntil([&] { return Received().size() == 6; }, 5000));
  EXPECT_EQ(Received(), std::string("re\0ply", 6));

  hex->flag = true;
  Fire(client, CP::In::kHex);
  message->text = "48656C6C6F";
  Fire(client, CP::In::kSend);
  EXPECT_EQ(peer.Ask("s recvn 5"), "data " + HexOf("Hello"));
  EXPECT_NE(Log().find("Sent 5 bytes : \"48656C6C6F\"\r\n"), std::string::npos);
  ASSERT_EQ(peer.Ask("s send 0aff"), "ok");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "0AFF"; }, 5000)) << Received();
  EXPECT_NE(Log().find("Received 2 bytes : \"0AFF\""), std::string::npos);

  // Connecting again while connected changes nothing.
  Fire(client, CP::In::kConnect);
  EXPECT_TRUE(Connected());
  Fire(client, CP::In::kDisconnect);
  EXPECT_FALSE(Connected());
  EXPECT_NE(Log().find("Socket closed\r\n"), std::string::npos);
  EXPECT_EQ(peer.Ask("s recv"), "eof");
  Fire(client, CP::In::kSend);
  EXPECT_NE(Log().find("No connection - cannot send data\r\n"), std::string::npos);
}

TEST_F(NetworkClient, ALostConnectionDisconnects) {
  PeerProcess peer(PythonPeer());
  ASSERT_TRUE(ConnectTo(peer, Listen(peer)));
  ASSERT_EQ(peer.Ask("s close"), "ok");
  ASSERT_TRUE(WaitLog("Connection with server terminated\r\n")) << Log();
  ASSERT_TRUE(PumpUntil([&] { return !Connected(); }, 5000));
  EXPECT_NE(Log().find("Socket closed\r\n"), std::string::npos);
}

TEST_F(NetworkClient, FailedAttemptsAreLogged) {
  const int nobody = FreePort();
  struct Case {
    int port, local;
    const char* what;
  };
  for (const Case& c : {Case{nobody, 0, "nobody listens"}, Case{0, 0, "port 0"}, Case{65536, 0, "port above 65535"},
                        Case{65536 + nobody, 0, "no 16-bit wrap"}, Case{nobody, -1, "negative local port"},
                        Case{nobody, 65536, "local port above 65535"}}) {
    Fire(client, CP::In::kClearLog);
    port->number = c.port;
    localPort->number = c.local;
    Fire(client, CP::In::kConnect);
    EXPECT_TRUE(WaitLog("Could not connect to server\r\n")) << c.what << ": " << Log();
    EXPECT_FALSE(Connected()) << c.what;
  }
}

TEST_F(NetworkClient, UdpInCapitalsSendsDatagrams) {
  protocol->text = "UDP";
  // A python UDP socket plays the server: it learns the client's address from its first datagram.
  const int udpPort = FreePort(SOCK_DGRAM);
  PeerProcess server({"/usr/bin/python3", "-u", "-c",
                      "import socket,sys\n"
                      "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                      "s.bind(('127.0.0.1'," + std::to_string(udpPort) + "))\n"
                      "s.settimeout(5)\n"
                      "print('ready')\n"
                      "d,a=s.recvfrom(65536)\n"
                      "print(d.hex())\n"
                      "s.sendto(b'pong',a)\n"});
  ASSERT_EQ(server.ReadLine(), "ready");
  port->number = udpPort;
  Fire(client, CP::In::kConnect);
  ASSERT_TRUE(PumpUntil([&] { return Connected(); }, 5000)) << Log();
  EXPECT_NE(Log().find("Socket created IP: 127.0.0.1, Port: "), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Trying to connect"), std::string::npos);
  message->text = "ping";
  Fire(client, CP::In::kSend);
  EXPECT_EQ(server.ReadLine(), HexOf("ping"));
  ASSERT_TRUE(PumpUntil([&] { return Received() == "pong"; }, 5000));
}

TEST_F(NetworkClient, APeerThatStopsReadingNeverHoldsTheSender) {
  // The peer: a listener of the test's own on 127.0.0.1 that accepts and reads nothing until told.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length), 0);
  port->number = ntohs(a.sin_port);
  Fire(client, CP::In::kConnect);
  ASSERT_TRUE(PumpUntil([&] { return Connected(); }, 5000)) << Log();
  const int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(peer, 0);
  // Should a send hold the test's thread, the peer resets the connection after a minute and the
  // test fails instead of hanging.
  std::mutex lock;
  std::condition_variable over;
  bool done = false, reset = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> hold(lock);
    if (over.wait_for(hold, std::chrono::seconds(60), [&] { return done; })) return;
    const linger abort{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(peer);
    reset = true;
  });

  // Messages of 100000 bytes, each one letter, until the queue refuses one (the log is off
  // meanwhile, so that it does not hold every message).
  const size_t size = 100000;
  auto sent = [&] {
    return std::count_if(sink->fired.begin(), sink->fired.end(), [](const auto& f) { return f.first == CP::Out::kSent; });
  };
  logging->flag = false;
  Fire(client, CP::In::kLog);
  int accepted = 0;
  for (int k = 0; k < 400; ++k) {
    message->text = std::string(size, static_cast<char>('a' + k % 26));
    Fire(client, CP::In::kSend);
    if (sent() != k + 1) break;
    accepted = k + 1;
  }
  // The queue is still full: the next send fails too, and says so.
  logging->flag = true;
  message->text = std::string(size, '!');
  Fire(client, CP::In::kSend);
  {
    std::lock_guard<std::mutex> hold(lock);
    done = true;
  }
  over.notify_all();
  watchdog.join();
  ASSERT_FALSE(reset) << "a send held the UI thread until the peer went";
  EXPECT_LT(accepted, 400);
  EXPECT_EQ(sent(), accepted);
  EXPECT_NE(Log().rfind("Sending data failed\r\n"), std::string::npos);
  EXPECT_TRUE(Connected());

  // The peer reads again: every accepted message arrives whole and in order.
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(50);
  while (got.size() < accepted * size && std::chrono::steady_clock::now() < end) {
    pollfd p{peer, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(peer, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  ASSERT_EQ(got.size(), accepted * size);
  for (int k = 0; k < accepted; ++k) {
    ASSERT_EQ(got.compare(k * size, size, std::string(size, static_cast<char>('a' + k % 26))), 0) << "message " << k;
  }
  // With the queue empty again a send goes through.
  message->text = "after";
  Fire(client, CP::In::kSend);
  EXPECT_EQ(sent(), accepted + 1);
  ::close(peer);
  ::close(listener);
}

namespace {

// A python3 listener with a small receive buffer: prints its port, accepts one connection, waits
// for a line on its input, then reads 64 KiB every 20 ms until the connection ends and prints what
// came as runs of one letter ("a262143 b262143 ...").
PeerProcess SlowReader() {
  return PeerProcess({"/usr/bin/python3", "-u", "-c",
                      "import socket,sys,time\n"
                      "l=socket.socket()\n"
                      "l.setsockopt(socket.SOL_SOCKET,socket.SO_RCVBUF,65536)\n"
                      "l.bind(('127.0.0.1',0))\n"
                      "l.listen(1)\n"
                      "print(l.getsockname()[1])\n"
                      "c,_=l.accept()\n"
                      "c.settimeout(30)\n"
                      "sys.stdin.readline()\n"
                      "got=bytearray()\n"
                      "while True:\n"
                      "  b=c.recv(65536)\n"
                      "  if not b: break\n"
                      "  got+=b\n"
                      "  time.sleep(0.02)\n"
                      "runs=[]\n"
                      "for x in got:\n"
                      "  if runs and runs[-1][0]==x: runs[-1][1]+=1\n"
                      "  else: runs.append([x,1])\n"
                      "print(' '.join(chr(x)+str(n) for x,n in runs))\n"});
}

}  // namespace

TEST_F(NetworkClient, ADisconnectDeliversWhatWasReportedSentOrSaysWhatWasNot) {
  struct Case {
    int messages;
    bool reading;  // the peer reads while the client disconnects, else only after
    const char* what;
  };
  for (const Case& c : {Case{20, true, "a reading peer gets every byte"},
                        Case{30, false, "a peer that reads nothing: the bytes that did not go are reported"}}) {
    PeerProcess peer(SlowReader());
    const int listening = std::atoi(peer.ReadLine(10000).c_str());
    ASSERT_GT(listening, 0) << c.what;
    sink->fired.clear();
    Fire(client, CP::In::kClearLog);
    port->number = listening;
    Fire(client, CP::In::kConnect);
    ASSERT_TRUE(PumpUntil([&] { return Connected(); }, 5000)) << c.what << ": " << Log();
    if (c.reading) peer.Write("go\n");
    ASSERT_EQ(SendLetters(c.messages), c.messages) << c.what;
    const auto started = std::chrono::steady_clock::now();
    Fire(client, CP::In::kDisconnect);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(Connected()) << c.what;
    EXPECT_LT(took, std::chrono::milliseconds(CSocketComm::kCloseWaitMs + 3000)) << c.what;
    if (!c.reading) peer.Write("go\n");
    const std::string runs = peer.ReadLine(60000);
    const size_t total = c.messages * kPiece;
    const size_t at = Log().find("Not sent: ");
    if (c.reading) {
      EXPECT_EQ(at, std::string::npos) << c.what << ": " << Log();
      EXPECT_EQ(runs, LetterRuns(total)) << c.what;
      continue;
    }
    // What arrived is what was sent but for the reported bytes, in order; every message with a
    // byte that did not go counts as not sent. The system holds at most its largest send buffer
    // (tcp_wmem's last figure) for a peer that reads nothing: beyond it, bytes are left.
    int unsentMessages = 0;
    size_t unsentBytes = 0;
    if (at != std::string::npos) {
      ASSERT_EQ(std::sscanf(Log().c_str() + at,
                            "Not sent: %d messages (%zu bytes) did not leave before the socket closed", &unsentMessages,
                            &unsentBytes),
                2)
          << Log();
    }
    std::ifstream wmem("/proc/sys/net/ipv4/tcp_wmem");
    size_t low = 0, initial = 0, most = 0;
    wmem >> low >> initial >> most;
    if (most > 0 && most + (1u << 20) < total) {
      EXPECT_GT(unsentBytes, 0u) << c.what << ": " << Log();
    }
    ASSERT_LE(unsentBytes, total) << c.what;
    EXPECT_EQ(runs, LetterRuns(total - unsentBytes)) << c.what;
    EXPECT_EQ(unsentMessages, c.messages - static_cast<int>((total - unsentBytes) / kPiece)) << c.what;
  }
}
