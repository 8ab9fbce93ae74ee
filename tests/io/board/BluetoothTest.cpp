// A board over Bluetooth end to end: the board is a python3 program on the master side of a
// pseudo-terminal whose slave stands for the COM port.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <sstream>

#include "tests/io/board/BoardKit.h"

namespace {

namespace BP = BoardPins;

class Bluetooth : public BoardTest {
 public:
  void SetUp() override {
    ASSERT_TRUE(peer.Started());
    slavePath = peer.ReadLine();
    ASSERT_FALSE(slavePath.empty());
    ::setenv("TW_COMPORT_391", slavePath.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("TW_COMPORT_391"); }

  PeerProcess peer{{"/usr/bin/python3", "-u", TW_IO_BOARD_PEER}};
  std::string slavePath;
};

}  // namespace

TEST_F(Bluetooth, CommandsAndRepliesCrossTheSerialLink) {
  CInstBrackenbox* board = NewBoard("COM391");
  Probe* sink = Watch(board);
  Fire(board, BP::In::kConnect);
  EXPECT_EQ(board->R2L_GetString(0, BP::Out::kStatus).str(), "Bluetooth connecting...");
  ASSERT_TRUE(PumpUntil([&] { return board->IsConnected(); }, 5000));
  EXPECT_EQ(board->BoardNumber(), 1);
  EXPECT_EQ(board->R2L_GetString(0, BP::Out::kStatus).str(),
            "Bluetooth Acquired (no other version info available when using Bluetooth)");
  // The replies reach the outputs; the V reply brought one H query, answered with revision 3.
  ASSERT_TRUE(PumpUntil([&] { return board->HardwareRevision() == 3 && board->R2L_GetInt(0, BP::Out::kA1 + 4) == 0x090A; },
                        10000));
  EXPECT_TRUE(board->R2L_GetBoolean(0, BP::Out::kB1));
  EXPECT_FALSE(board->R2L_GetBoolean(0, BP::Out::kB2));
  EXPECT_TRUE(board->R2L_GetBoolean(0, BP::Out::kB3));
  EXPECT_EQ(board->R2L_GetInt(0, BP::Out::kA1), 0x0102);
  const auto fired = sink->FiredInputs();
  EXPECT_NE(std::find(fired.begin(), fired.end(), BP::Out::kB3), fired.end());

  // What the board read: the commands, in order, each ending with "#E".
  std::istringstream log(peer.Ask("log"));
  std::vector<std::string> commands;
  for (std::string c; log >> c;) commands.push_back(c);
  ASSERT_GE(commands.size(), 6u);
  EXPECT_EQ(commands[0], "23562345");
  EXPECT_EQ(commands[1], "23522345");
  EXPECT_EQ(commands[2], "234C002345");
  EXPECT_EQ(commands[3].substr(0, 8), "23500063");
  EXPECT_EQ(commands[4], "235000632345");
  EXPECT_NE(std::find(commands.begin(), commands.end(), "23482345"), commands.end());
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "23482345"), 1);
  for (const std::string& c : commands) EXPECT_EQ(c.substr(c.size() - 4), "2345") << c;

  // The line: 115200 baud, 8 data bits, no parity, one stop bit.
  const int fd = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  termios2 t{};
  ASSERT_EQ(::ioctl(fd, TCGETS2, &t), 0);
  ::close(fd);
  EXPECT_EQ(t.c_ospeed, 115200u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);

  board->Disconnect();
  EXPECT_FALSE(board->IsConnected());
  EXPECT_EQ(board->BoardNumber(), 0);
  peer.Write("quit\n");
}

TEST_F(Bluetooth, ASilentLinkIsOpenedAgainAfterTwoHundredPolls) {
  CInstBrackenbox* board = NewBoard("COM391");
  Fire(board, BP::In::kConnect);
  ASSERT_TRUE(PumpUntil([&] { return board->HardwareRevision() == 3; }, 10000));
  // The board answers only commands: once they are done the link falls silent, and after 201
  // polls without a chunk the component disconnects and connects again, sending V anew.
  auto versions = [&] {
    std::istringstream log(peer.Ask("log"));
    int n = 0;
    for (std::string c; log >> c;) n += c == "23562345";
    return n;
  };
  EXPECT_EQ(versions(), 1);
  ASSERT_TRUE(PumpUntil([&] { return versions() == 2; }, 10000));
  ASSERT_TRUE(PumpUntil([&] { return board->IsConnected(); }, 5000));
  peer.Write("quit\n");
}
