#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>
#include <thread>

#include "io/net/InstNetworkServer.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace SP = NetworkServerPins;

// A server on the real engine with its inputs fed by probes (logging on) and its outputs watched.
class NetworkServer : public IoTest {
 public:
  void SetUp() override {
    server = Make<CInstNetworkServer>(1115);
    ASSERT_NE(server, nullptr);
    address = FeedString(server, SP::In::kAddress, "127.0.0.1");
    port = FeedInt(server, SP::In::kPort, FreePort());
    protocol = FeedString(server, SP::In::kProtocol, "tcp");
    message = FeedString(server, SP::In::kMessage, "");
    hex = FeedBool(server, SP::In::kHex, false);
    logging = FeedBool(server, SP::In::kLog, true);
    sink = Watch(server);
  }
  bool Running() { return server->R2L_GetBoolean(0, SP::Out::kRunning); }
  std::string Log() { return server->R2L_GetString(0, SP::Out::kLog).str(); }
  std::string Received() { return server->R2L_GetString(0, SP::Out::kReceived).str(); }
  size_t Count(const std::string& text) {
    const std::string log = Log();
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }
  bool WaitLog(const std::string& text, size_t times = 1) {
    return PumpUntil([&] { return Count(text) >= times; }, 5000);
  }
  int Port() const { return port->number; }
  // Starts on a free port; another program may take the port between its choice and the start,
  // so a failed start tries another one.
  void Start() {
    for (int attempt = 0; attempt < 5 && !Running(); ++attempt) {
      if (attempt) port->number = FreePort();
      Fire(server, SP::In::kStart);
    }
    ASSERT_TRUE(Running()) << Log();
  }
  // Asks the peer while the UI loop runs (the server answers from its event handling).
  std::string AskPumping(PeerProcess& peer, const std::string& command) {
    std::string answer;
    std::atomic<bool> done{false};
    std::thread asker([&] {
      answer = peer.Ask(command);
      done = true;
    });
    PumpUntil([&] { return done.load(); }, 10000);
    asker.join();
    return answer;
  }
  // A new client connection that the server has taken (each takes the listener, and a new listener
  // opens once the UI thread has seen the connection).
  bool Join(PeerProcess& peer, const std::string& name) {
    if (AskPumping(peer, name + " tcp " + std::to_string(Port())) != "ok") return false;
    return WaitLog("Client connection established", ++accepted);
  }
  size_t accepted = 0;

  CInstNetworkServer* server = nullptr;
  Probe *address = nullptr, *port = nullptr, *protocol = nullptr, *message = nullptr, *hex = nullptr,
        *logging = nullptr, *sink = nullptr;
};

}  // namespace

TEST_F(NetworkServer, MessagesHandshakeAndStop) {
  Start();
  EXPECT_NE(Log().find("Server now running on: "), std::string::npos);
  PeerProcess peer(PythonPeer());
  ASSERT_TRUE(Join(peer, "a")) << Log();
  ASSERT_TRUE(Join(peer, "b")) << Log();

  ASSERT_EQ(peer.Ask("a send " + HexOf("hello")), "ok");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "hello"; }, 5000));
  EXPECT_NE(Log().find("Received 5 bytes : \"hello\"\r\n"), std::string::npos);
  EXPECT_FALSE(sink->FiredInputs().empty());
  EXPECT_EQ(sink->FiredInputs().back(), SP::Out::kReceived);

  // The handshake is answered to every client and is neither data nor logged as received.
  ASSERT_EQ(peer.Ask("b send " + HexOf("@TW:HANDSHAKE@")), "ok");
  EXPECT_EQ(AskPumping(peer, "a recv"), "data " + HexOf("@TW:RUNNING@"));
  EXPECT_EQ(peer.Ask("b recv"), "data " + HexOf("@TW:RUNNING@"));
  EXPECT_EQ(Received(), "hello");
  EXPECT_EQ(Log().find("HANDSHAKE"), std::string::npos);

  // A message to every client; the sent trigger fires.
  message->text = "to all";
  Fire(server, SP::In::kSend);
  EXPECT_EQ(peer.Ask("a recv"), "data " + HexOf("to all"));
  EXPECT_EQ(peer.Ask("b recv"), "data " + HexOf("to all"));
  EXPECT_NE(Log().find("Sent 6 bytes : \"to all\"\r\n"), std::string::npos);

  Fire(server, SP::In::kStop);
  EXPECT_FALSE(Running());
  EXPECT_NE(Log().find("Server stopped running\r\n"), std::string::npos);
  EXPECT_EQ(peer.Ask("a recv"), "data " + HexOf("@TW:NOTRUNNING@"));
  EXPECT_EQ(peer.Ask("a recv"), "eof");
  EXPECT_EQ(peer.Ask("b recv"), "data " + HexOf("@TW:NOTRUNNING@"));
  // Stopping a stopped server does nothing.
  const std::string log = Log();
  Fire(server, SP::In::kStop);
  EXPECT_EQ(Log(), log);
}

TEST_F(NetworkServer, HexModeSendsAndReceivesBytes) {
  hex->flag = true;
  Fire(server, SP::In::kHex);
  Start();
  PeerProcess peer(PythonPeer());
  ASSERT_TRUE(Join(peer, "a")) << Log();
  message->text = "48656C6C6F";
  Fire(server, SP::In::kSend);
  EXPECT_EQ(peer.Ask("a recvn 5"), "data " + HexOf("Hello"));
  EXPECT_NE(Log().find("Sent 5 bytes : \"48656C6C6F\"\r\n"), std::string::npos);
  // A one-digit message carries no byte: nothing is sent and nothing fires.
  message->text = "4";
  sink->fired.clear();
  Fire(server, SP::In::kSend);
  EXPECT_TRUE(sink->fired.empty());
  // Received bytes come as hexadecimal text; the handshake in hex mode is ordinary data.
  ASSERT_EQ(peer.Ask("a send 0aff00"), "ok");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "0AFF00"; }, 5000)) << Received();
  EXPECT_NE(Log().find("Received 3 bytes : \"0AFF00\""), std::string::npos);
}

TEST_F(NetworkServer, TenConnectionsAtATime) {
  Start();
  PeerProcess peer(PythonPeer());
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(Join(peer, "c" + std::to_string(k))) << k << Log();
  ASSERT_TRUE(WaitLog("Exceeded max number of sockets (10)")) << Log();
  // Nobody listens while ten connections are in use.
  EXPECT_EQ(peer.Ask("extra tcp " + std::to_string(Port())), "refused");
  ASSERT_EQ(peer.Ask("c3 close"), "ok");
  ASSERT_TRUE(WaitLog("Client connection terminated")) << Log();
  ASSERT_TRUE(Join(peer, "extra")) << Log();
  ASSERT_EQ(peer.Ask("extra send " + HexOf("late")), "ok");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "late"; }, 5000));
  EXPECT_TRUE(Running());
}

TEST_F(NetworkServer, StartWhileRunningStopsFirst) {
  Start();
  PeerProcess peer(PythonPeer());
  ASSERT_TRUE(Join(peer, "a")) << Log();
  Fire(server, SP::In::kStart);
  EXPECT_TRUE(Running()) << Log();
  EXPECT_NE(Log().find("Server stopped running\r\n"), std::string::npos);
  EXPECT_EQ(peer.Ask("a recv"), "data " + HexOf("@TW:NOTRUNNING@"));
  EXPECT_EQ(peer.Ask("a recv"), "eof");
  accepted = 0;
  Fire(server, SP::In::kClear);
  ASSERT_TRUE(Join(peer, "b")) << Log();
  ASSERT_EQ(peer.Ask("b send " + HexOf("again")), "ok");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "again"; }, 5000));
}

TEST_F(NetworkServer, PortsOutsideTheRangeFailToStart) {
  for (int bad : {0, -1, 65536, 65536 + Port()}) {
    port->number = bad;
    Fire(server, SP::In::kStart);
    EXPECT_FALSE(Running()) << bad;
    EXPECT_NE(Log().find("Could not start server, port may already be in use\r\n"), std::string::npos) << bad;
    Fire(server, SP::In::kClear);
  }
}

TEST_F(NetworkServer, UdpPeersAreListedAndReachedTogether) {
  protocol->text = "UDP";  // lower-cased before it is compared
  Start();
  PeerProcess one({"socat", "-", "UDP4:127.0.0.1:" + std::to_string(Port())});
  PeerProcess two({"socat", "-", "UDP4:127.0.0.1:" + std::to_string(Port())});
  one.Write("hello");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "hello"; }, 5000)) << Log();
  two.Write("there");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "there"; }, 5000)) << Log();
  message->text = "both";
  Fire(server, SP::In::kSend);
  EXPECT_EQ(one.ReadBytes(4, 5000), "both");
  EXPECT_EQ(two.ReadBytes(4, 5000), "both");
  // A datagram without payload is reported, not handed up.
  PeerProcess empty(PythonPeer());
  ASSERT_EQ(empty.Ask("u udp " + std::to_string(Port())), "ok");
  ASSERT_EQ(empty.Ask("u send"), "ok");
  ASSERT_TRUE(WaitLog("Message too small")) << Log();
  EXPECT_EQ(Received(), "there");
  Fire(server, SP::In::kStop);
  EXPECT_EQ(one.ReadBytes(15, 5000), "@TW:NOTRUNNING@");
}

TEST_F(NetworkServer, WithLoggingOffTheLogReadsEmpty) {
  Start();
  EXPECT_FALSE(Log().empty());
  logging->flag = false;
  Fire(server, SP::In::kLog);
  EXPECT_EQ(Log(), "");
  Fire(server, SP::In::kStop);
  logging->flag = true;
  Fire(server, SP::In::kLog);
  EXPECT_NE(Log().find("Server now running"), std::string::npos);
  EXPECT_EQ(Log().find("Server stopped running"), std::string::npos);
}

namespace {

// A python3 client with a small receive buffer: connects to the port, prints "ok", waits for a line
// on its input, then reads 64 KiB every 20 ms until the connection ends and prints what came as
// runs of one byte ("a262143 b262143 ...").
std::vector<std::string> SlowServerClient(int port) {
  return {"/usr/bin/python3", "-u", "-c",
                      "import socket,sys,time\n"
                      "c=socket.socket()\n"
                      "c.setsockopt(socket.SOL_SOCKET,socket.SO_RCVBUF,65536)\n"
                      "c.settimeout(30)\n"
                      "c.connect(('127.0.0.1'," + std::to_string(port) + "))\n"
                      "print('ok')\n"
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
                      "print(' '.join(chr(x)+str(n) for x,n in runs))\n"};
}

std::string RunsOf(const std::string& bytes) {
  std::string runs;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = std::min(bytes.find_first_not_of(bytes[at], at), bytes.size());
    runs += (runs.empty() ? "" : " ") + std::string(1, bytes[at]) + std::to_string(end - at);
    at = end;
  }
  return runs;
}

}  // namespace

TEST_F(NetworkServer, AStopDeliversWhatWasReportedSentToEveryClient) {
  Start();
  std::vector<std::unique_ptr<PeerProcess>> clients;
  for (int k = 0; k < 2; ++k) {
    clients.push_back(std::make_unique<PeerProcess>(SlowServerClient(Port())));
    ASSERT_EQ(clients.back()->ReadLine(10000), "ok");
    ASSERT_TRUE(WaitLog("Client connection established", k + 1)) << Log();
  }
  for (auto& client : clients) client->Write("go\n");
  // Twenty messages of the largest size to both clients, then a stop at once.
  std::string sent;
  for (int k = 0; k < 20; ++k) {
    message->text = std::string(262143, static_cast<char>('a' + k));
    Fire(server, SP::In::kSend);
    sent += message->text.str();
  }
  ASSERT_EQ(Count("Sent 262143 bytes"), 20u);
  Fire(server, SP::In::kStop);
  EXPECT_FALSE(Running());
  EXPECT_EQ(Log().find("Not sent: "), std::string::npos) << Log().substr(Log().size() - 300);
  for (auto& client : clients) EXPECT_EQ(client->ReadLine(60000), RunsOf(sent + "@TW:NOTRUNNING@"));
}
