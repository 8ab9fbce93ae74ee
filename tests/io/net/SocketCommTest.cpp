/*
 * Checks address parsing and the UDP peer list of the socket classes against real sockets. The
 * first test calls the static helpers directly. The second starts a datagram server whose receive
 * thread counts what arrives, while a python process plays 1030 senders. The two sides move in
 * lockstep over the process's pipes, so the order of the reads and writes on them matters.
 */
#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "io/net/SyncInstSocket.h"
#include "tests/io/IoTestKit.h"

TEST(SocketAddresses, PortsAndHosts) {
  struct PortCase {
    const char* text;
    int port;
  };
  // Leading digits win over trailing text, while an out-of-range number answers -1 and an unknown
  // name or empty text 0. 4294967376 is 2^32 + 80, so a parser that wrapped at 32 bits would
  // wrongly answer 80.
  for (const PortCase& c : {PortCase{"80", 80}, PortCase{"80abc", 80}, PortCase{"http", 80}, PortCase{"65535", 65535},
                            PortCase{"65536", -1}, PortCase{"4294967376", -1}, PortCase{"no-such-service-tw", 0},
                            PortCase{"", 0}}) {
    EXPECT_EQ(CSocketComm::ServicePort(c.text), c.port) << c.text;
  }
  // Addresses are compared in host byte order: 127 is the top byte, 0x7F.
  EXPECT_EQ(CSocketComm::ResolveHost("127.0.0.1"), 0x7F000001u);
  EXPECT_EQ(CSocketComm::ResolveHost("localhost"), 0x7F000001u);
  // This valid address has the same bits as INADDR_NONE, the failure value of inet_addr.
  EXPECT_EQ(CSocketComm::ResolveHost("255.255.255.255"), 0xFFFFFFFFu);
  sockaddr_in a{};
  EXPECT_TRUE(CSocketComm::MakeSocketAddress(&a, "127.0.0.1", "8080", AF_INET));
  EXPECT_EQ(ntohs(a.sin_port), 8080);
  EXPECT_FALSE(CSocketComm::MakeSocketAddress(&a, "127.0.0.1", "70000", AF_INET));
  EXPECT_FALSE(CSocketComm::MakeSocketAddress(&a, "0.0.0.0", "0", AF_INET));
  // Two bytes cannot hold even the shortest dotted address with its terminator.
  char small[2];
  EXPECT_FALSE(CSocketComm::LocalHostAddressText(small, sizeof small));
  EXPECT_FALSE(CSocketComm::LocalHostNameText(nullptr, 10));
}

namespace {

// Counts the datagrams its receive thread hands up.
class CountingSocket : public CSyncInstSocket {
 public:
  // Atomic because the receive thread increments it while the test's thread polls it.
  std::atomic<int> datagrams{0};

 protected:
  void HandleData(const uint8_t*, size_t) override { ++datagrams; }
};

// Waits, on the real clock and at most `ms`, until the condition holds.
bool WaitUntil(const std::function<bool()>& done, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    // The condition is tested before the deadline, so it is tried at least once even with `ms` 0.
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace

TEST(SocketPeerList, SendsToEveryListedPeerAndKeepsTheNewest) {
  CountingSocket server;
  server.SetServerMode(true);
  server.SetPeerListMode(true);
  const int port = FreePort(SOCK_DGRAM);
  ASSERT_TRUE(server.StartServer("127.0.0.1", std::to_string(port).c_str(), AF_INET, SOCK_DGRAM, 0));
  ASSERT_TRUE(server.StartReceiveThread());
  EXPECT_FALSE(server.StartServer("127.0.0.1", std::to_string(port).c_str(), AF_INET, SOCK_DGRAM, 0));

  // The buffer starts with kAddressSize bytes for the destination address, and the payload
  // follows. WriteData's answer counts the payload alone, hence 3.
  std::vector<uint8_t> datagram(CSocketComm::kAddressSize + 3);
  sockaddr_in everyone{};
  everyone.sin_family = AF_INET;
  // The broadcast address selects the whole peer list as destination.
  everyone.sin_addr.s_addr = INADDR_BROADCAST;
  std::memcpy(datagram.data(), &everyone, sizeof everyone);
  std::memcpy(datagram.data() + CSocketComm::kAddressSize, "abc", 3);
  // No peer yet: nothing goes out, and the payload length is the answer.
  EXPECT_EQ(server.WriteData(datagram.data(), datagram.size(), -1), 3);

  // 1030 senders in blocks of 50, each block sent once the one before has been received (a block
  // fits the receive buffer however late the receive thread runs): the list keeps the newest
  // 1024, so the first six hear nothing.
  PeerProcess peers({"/usr/bin/python3", "-u", "-c",
                     "import resource,socket,sys\n"
                     // 1030 sockets need more than the usual 1024 open files; the hard limit allows it.
                     "soft,hard=resource.getrlimit(resource.RLIMIT_NOFILE)\n"
                     "if hard==resource.RLIM_INFINITY or hard>=1100:\n"
                     "  resource.setrlimit(resource.RLIMIT_NOFILE,(max(soft,1100),hard))\n"
                     "ss=[socket.socket(socket.AF_INET,socket.SOCK_DGRAM) for _ in range(1030)]\n"
                     "for k in range(0,1030,50):\n"
                     "  for s in ss[k:k+50]:\n"
                     "    s.settimeout(0.2)\n"
                     "    s.sendto(b'x',('127.0.0.1'," + std::to_string(port) + "))\n"
                     "  print('sent %d' % min(k+50,1030))\n"
                     "  sys.stdin.readline()\n"
                     "def hears(s):\n"
                     "  try:\n"
                     "    return s.recv(16)==b'abc'\n"
                     "  except socket.timeout:\n"
                     "    return False\n"
                     "print(''.join('1' if hears(s) else '0' for s in ss[:8]), ''.join('1' if hears(s) else '0' for s in ss[-2:]))\n"});
  // 21 rounds match the script's 21 blocks; the last holds 30 senders, so 1050 is cut to 1030.
  for (int sent = 50; sent <= 1050; sent += 50) {
    const int total = std::min(sent, 1030);
    ASSERT_EQ(peers.ReadLine(50000), "sent " + std::to_string(total));
    ASSERT_TRUE(WaitUntil([&] { return server.datagrams.load() >= total; }, 50000)) << server.datagrams.load();
    // No line follows the last block: the script stays blocked on its input until "go", so it
    // starts listening only after the send below.
    if (total < 1030) peers.Write("next\n");
  }
  ASSERT_EQ(server.PeerCount(), CSocketComm::kMaxPeers);
  EXPECT_EQ(server.WriteData(datagram.data(), datagram.size(), -1), 3);
  peers.Write("go\n");
  // Of the first eight senders, 1030 - 1024 = 6 were dropped and hear nothing, the next two do,
  // and so do the last two.
  EXPECT_EQ(peers.ReadLine(50000), "00000011 11");
  server.CloseSocket();
  EXPECT_FALSE(server.HasSocket());
  EXPECT_EQ(server.PeerCount(), 0u);
}
