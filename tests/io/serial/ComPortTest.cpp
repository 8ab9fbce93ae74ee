// The test plays the device on the master side of a pseudo-terminal whose slave the component
// opens as a COM port, and reads the line settings back with the kernel's own call.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "io/serial/InstComPortString.h"
#include "io/serial/SerialLine.h"
#include "platform/base/DebugOutput.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace CPP = ComPortPins;

class ComPort : public IoTest {
 public:
  void SetUp() override {
    // The slave stays open here too, so the line keeps its settings between the component's opens.
    NewDevice();
    port = Make<CInstComPortString>(586);
    ASSERT_NE(port, nullptr);
    number = FeedInt(port, CPP::In::kPort, 7);
    text = FeedString(port, CPP::In::kText, "");
    logging = FeedBool(port, CPP::In::kLog, true);
    Fire(port, CPP::In::kLog);
    sink = Watch(port);
  }
  // A new pseudo-terminal for COM 7; the old one's descriptors are closed first.
  void NewDevice() {
    if (slave >= 0) ::close(slave);
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    slavePath = ::ptsname(master);
    slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    ::setenv("TW_COMPORT_7", slavePath.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TW_COMPORT_7");
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  bool Open() { return port->R2L_GetBoolean(0, CPP::Out::kOpen); }
  std::string Log() { return port->R2L_GetString(0, CPP::Out::kLog).str(); }
  std::string Received() { return port->R2L_GetString(0, CPP::Out::kReceived).str(); }
  bool WaitLog(const std::string& t) {
    return PumpUntil([&] { return Log().find(t) != std::string::npos; }, 5000);
  }
  bool OpenPort() {
    Fire(port, CPP::In::kOpen);
    return PumpUntil([&] { return Open(); }, 5000);
  }
  void Device(const std::string& bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  // What the component wrote, read on the device side until count bytes came or 5 s passed.
  std::string DeviceReads(size_t count) {
    std::string got;
    std::atomic<bool> done{false};
    PumpUntil(
        [&] {
          pollfd p{master, POLLIN, 0};
          while (got.size() < count && ::poll(&p, 1, 0) > 0) {
            char c[256];
            const ssize_t n = ::read(master, c, std::min(sizeof c, count - got.size()));
            if (n <= 0) break;
            got.append(c, static_cast<size_t>(n));
          }
          return got.size() >= count;
        },
        5000);
    return got;
  }
  termios2 Line() {
    termios2 t{};
    ::ioctl(slave, TCGETS2, &t);
    return t;
  }

  int master = -1, slave = -1;
  std::string slavePath;
  CInstComPortString* port = nullptr;
  Probe *number = nullptr, *text = nullptr, *logging = nullptr, *sink = nullptr;
};

}  // namespace

TEST_F(ComPort, LinesEndAtTheTerminator) {
  FeedInt(port, CPP::In::kTerminator, 13);
  ASSERT_TRUE(OpenPort()) << Log();
  EXPECT_NE(Log().find("Trying to connect to COM7\r\nCOM7:Open\r\n"), std::string::npos) << Log();
  Device("AB\r");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "AB"; }, 5000)) << Log();
  EXPECT_NE(Log().find("Received 2 bytes : \"AB\"\r\n"), std::string::npos);
  // Two terminators in a row deliver an empty text.
  Device("C\r\r");
  ASSERT_TRUE(WaitLog("Received 1 byte : \"C\"\r\n"));
  ASSERT_TRUE(PumpUntil([&] { return Received().empty(); }, 5000)) << Log();
}

TEST_F(ComPort, SingleBytesPlainAndHex) {
  ASSERT_TRUE(OpenPort()) << Log();
  Device(std::string("A\0", 2));
  ASSERT_TRUE(WaitLog("Received 1 byte : \"A\"\r\n")) << Log();
  // A zero byte is a text of one byte, not an empty one.
  ASSERT_TRUE(WaitLog(std::string("Received 1 byte : \"\0\"\r\n", 23))) << Log();
  EXPECT_EQ(Received(), std::string(1, '\0'));
  FeedBool(port, CPP::In::kHex, true);
  Device("\n");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "0A"; }, 5000)) << Log();
  EXPECT_NE(Log().find("Received 1 byte of hex : \"0A\"\r\n"), std::string::npos);
}

TEST_F(ComPort, SendsPlainWithAZeroAndHexAsBytes) {
  ASSERT_TRUE(OpenPort()) << Log();
  text->text = "AB";
  Fire(port, CPP::In::kSend);
  EXPECT_EQ(DeviceReads(3), std::string("AB\0", 3));
  ASSERT_TRUE(WaitLog("Sent 2 bytes : \"AB\"\r\n")) << Log();
  FeedBool(port, CPP::In::kNoZero, true);
  Fire(port, CPP::In::kNoZero);
  Fire(port, CPP::In::kSend);
  EXPECT_EQ(DeviceReads(2), "AB");
  FeedBool(port, CPP::In::kHex, true);
  text->text = "0A0D";
  Fire(port, CPP::In::kSend);
  EXPECT_EQ(DeviceReads(2), "\n\r");
  ASSERT_TRUE(WaitLog("Sent 2 bytes of hex : \"0A0D\"\r\n")) << Log();
  Fire(port, CPP::In::kClose);
  EXPECT_FALSE(Open());
  EXPECT_NE(Log().find("Trying to close COM7\r\nCOM7:Closed\r\n"), std::string::npos) << Log();
  Fire(port, CPP::In::kSend);
  EXPECT_NE(Log().find("Cannot send data as port is not open\r\n"), std::string::npos);
}

TEST_F(ComPort, LineSettings) {
  Probe* baud = FeedInt(port, CPP::In::kBaud, 31250);
  Probe* stop = FeedInt(port, CPP::In::kStopBits, 2);
  Probe* parity = FeedInt(port, CPP::In::kParity, 3);
  Probe* size = FeedInt(port, CPP::In::kByteSize, 7);
  struct Case {
    int baud, stop, parity, size;
    bool opens;
    tcflag_t bits;  // CSTOPB, PARODD and CMSPAR as the line must have them (a pseudo-terminal
                    // keeps 8 bits and no parity enable whatever is set)
  };
  const Case cases[] = {
      {31250, 2, 3, 7, true, CSTOPB | PARODD | CMSPAR},
      {9600, 0, 4, 8, true, CMSPAR},
      {115200, 0, 1, 5, true, PARODD},
      {250000, 0, 2, 8, true, 0},
      {9600, 1, 0, 8, false, 0},  // one and a half stop bits
      {9600, 0, 0, 9, false, 0},
  };
  for (const Case& c : cases) {
    baud->number = c.baud;
    stop->number = c.stop;
    parity->number = c.parity;
    size->number = c.size;
    Fire(port, CPP::In::kClearLog);
    Fire(port, CPP::In::kOpen);
    ASSERT_TRUE(PumpUntil([&] { return !port->R2L_GetBoolean(0, CPP::Out::kConnecting); }, 5000));
    EXPECT_EQ(Open(), c.opens) << c.baud << " " << Log();
    if (c.opens) {
      const termios2 t = Line();
      EXPECT_EQ(t.c_ospeed, static_cast<speed_t>(c.baud));
      EXPECT_EQ(t.c_cflag & (CSTOPB | PARODD | CMSPAR), c.bits) << c.baud;
      EXPECT_EQ(t.c_lflag & ICANON, 0u);
    } else {
      EXPECT_NE(Log().find("Failed to set configuration for port\r\n"), std::string::npos) << Log();
    }
    Fire(port, CPP::In::kClose);
  }
}

TEST_F(ComPort, PortsByNumberAndTheirFailures) {
  Fire(port, CPP::In::kListPorts);
  const IntArray* ports = port->R2L_GetIntArray(0, CPP::Out::kPorts);
  ASSERT_NE(ports, nullptr);
  EXPECT_NE(std::find(ports->begin(), ports->end(), 7), ports->end());
  // Only an absolute path of a character device stands for a port.
  const std::string file = twtest::MakeTempSubdir("comports") + "/plain";
  twtest::WriteFileBytes(file, {1});
  for (const std::string& chosen : {file, std::string("dev/null"), std::string("/no/such/device")}) {
    ::setenv("TW_COMPORT_8", chosen.c_str(), 1);
    number->number = 8;
    Fire(port, CPP::In::kClearLog);
    Fire(port, CPP::In::kOpen);
    EXPECT_TRUE(WaitLog("Connect Failed on COM8\r\n")) << chosen << ": " << Log();
    EXPECT_FALSE(Open());
  }
  ::unsetenv("TW_COMPORT_8");
  struct Name {
    int n;
    const char* path;
  };
  for (const Name& c : {Name{1, "/dev/ttyS0"}, Name{99, "/dev/ttyS98"}, Name{100, "/dev/ttyUSB0"}, Name{199, "/dev/ttyUSB99"},
                        Name{200, "/dev/ttyACM0"}, Name{300, "/dev/rfcomm0"}, Name{399, "/dev/rfcomm99"}, Name{0, ""},
                        Name{400, ""}, Name{-3, ""}}) {
    EXPECT_EQ(ComPortPath(c.n), c.path) << c.n;
  }
}

TEST_F(ComPort, OpeningAndClosingWhileAnAttemptRuns) {
  ASSERT_TRUE(OpenPort());
  Fire(port, CPP::In::kOpen);
  EXPECT_NE(Log().find("COM7 already open\r\n"), std::string::npos);
  number->number = 9;
  Fire(port, CPP::In::kOpen);
  EXPECT_NE(Log().find("Close COM7 before opening COM9\r\n"), std::string::npos);
  Fire(port, CPP::In::kClose);
  // Close right after an open: the attempt is superseded and its port not left open.
  number->number = 7;
  Fire(port, CPP::In::kClearLog);
  Fire(port, CPP::In::kOpen);
  Fire(port, CPP::In::kOpen);
  EXPECT_NE(Log().find("Cannot connect to COM7 while connecting to another port\r\n"), std::string::npos);
  Fire(port, CPP::In::kClose);
  // Closed before the attempt ended, it is superseded; closed after it set the port but before its
  // event, configuring finds the port gone. Either way the port is not left open.
  ASSERT_TRUE(PumpUntil([&] { return !port->R2L_GetBoolean(0, CPP::Out::kConnecting); }, 5000));
  const std::string log = Log();
  const bool superseded = log.find("Trying to close but No COM port open\r\n") != std::string::npos &&
                          log.find("Ignored: connect success COM7\r\n") != std::string::npos;
  const bool late = log.find("Trying to close COM7\r\n") != std::string::npos &&
                    log.find("Closed before complete") != std::string::npos;
  EXPECT_TRUE(superseded || late) << log;
  EXPECT_FALSE(Open());
}

TEST_F(ComPort, ADeviceThatVanishesClosesThePortAndOneThatReturnsOpensAgain) {
  std::vector<std::string> debug;
  const DebugSink previous = SetDebugSink([&](const std::string& line) { debug.push_back(line); });
  ASSERT_TRUE(OpenPort()) << Log();
  Device("A");
  ASSERT_TRUE(PumpUntil([&] { return Received() == "A"; }, 5000)) << Log();
  // The device goes while the I/O thread reads: the port closes by itself and says why, once.
  ::close(master);
  master = -1;
  EXPECT_TRUE(PumpUntil([&] { return !Open(); }, 5000)) << Log();
  EXPECT_TRUE(WaitLog("COM7:Lost: the device hung up\r\n")) << Log();
  EXPECT_NE(Log().find("COM7:Closed\r\n"), std::string::npos) << Log();
  ASSERT_EQ(debug.size(), 1u);
  EXPECT_EQ(debug[0], "COM7 lost: the device hung up");
  // The device returns (a new terminal under the same number): opening works again.
  NewDevice();
  Fire(port, CPP::In::kClearLog);
  ASSERT_TRUE(OpenPort()) << Log();
  Device("B");
  EXPECT_TRUE(PumpUntil([&] { return Received() == "B"; }, 5000)) << Log();
  EXPECT_EQ(debug.size(), 1u);
  SetDebugSink(previous);
}
