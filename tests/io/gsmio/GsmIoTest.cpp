/*
 * Runs the I/O component and the GSM component against a scripted controller behind the fake HID
 * back end. Ticking the I/O component moves both along: a command is written as a report, the
 * responder passes it to the controller, and the answer comes back as an input report that later
 * ticks turn into outputs. Tests steer the controller through its flags and its waiting message,
 * and judge the result by outputs and by the log of commands. The last test uses the device class
 * directly, with nobody answering, to count refusals.
 */
#include <chrono>

#include "io/gsmio/InstEmacsys.h"
#include "io/gsmio/InstEmacsysGSM.h"
#include "tests/io/IoTestKit.h"
#include "tests/io/hid/FakeHid.h"

namespace {

namespace GP = GsmIoPins;
namespace GSP = GsmPins;
using Bytes = std::vector<uint8_t>;
using Texts = std::vector<std::string>;

// Builds a 65-byte input report: byte 0 is the report id 0 and the text starts at byte 1. After a
// three-letter head such as RKB the payload therefore begins at r[4]. Head and data together must
// not exceed 64 characters, as the copy has no bound of its own.
Bytes Reply(const std::string& head, const std::string& data = std::string()) {
  Bytes r(65, 0);
  const std::string text = head + data;
  std::copy(text.begin(), text.end(), r.begin() + 1);
  return r;
}

// The controller: answers each command as the firmware would, keeps one waiting message, and
// logs the commands it was given as text (bytes below 32 as '.').
struct FakeController {
  // Guards the log while Answer appends and Commands copies, so a test gets a consistent list.
  std::mutex lock;
  Texts log;
  std::string message;  // waiting to be read
  std::string sender = "+4470001";
  int networkStatusAfterSend = 0;
  bool silent = false;
  bool refuseSend = false;     // answers KT with an error reply
  bool refuseReceive = false;  // answers KN with an error reply
  bool registered = true;
  int lastMask = -1;

  std::vector<Bytes> Answer(const Bytes& report) {
    std::lock_guard<std::mutex> hold(lock);
    std::string command;
    // Byte 0 is the report id and is skipped. Zero padding turns into periods that are then
    // stripped, so a lone S followed by 63 zeros is logged as "S".
    for (size_t k = 1; k < report.size(); ++k) command += report[k] < 32 ? '.' : static_cast<char>(report[k]);
    while (!command.empty() && command.back() == '.') command.pop_back();
    // Logged before the silent check, so a command that gets no answer can still be counted.
    log.push_back(command);
    if (silent) return {};
    const std::string c = command.substr(0, 2);
    if (c == "BB") {
      // The mask follows the two command letters, low byte first: 0x14 arrives as 0x14, 0x00.
      lastMask = report[3] | (report[4] << 8);
      Bytes r = Reply("RBB");
      // Unlike the mask, the states come high byte first: bit 7 of r[4] is state 16, and bits 0
      // and 2 of r[5] are states 1 and 3. The analog values also put the high byte first, two
      // bytes each from r[8], so the eighth ends at r[23].
      r[4] = 0x80;  // state 16
      r[5] = 0x05;  // states 1 and 3
      r[8] = 0x01;  // analog 1 = 0x0102
      r[9] = 0x02;
      r[23] = 0x07;  // analog 8 = 7
      return {r};
    }
    if (c == "KA") return {Reply("RKA", "015")};
    if (c == "KB") {
      Bytes r = Reply("RKB");
      // The status fields are single digits at fixed positions: registration at 4, send status at
      // 10, message waiting at 12. The send status must stay within 0 to 9 to remain one digit.
      r[4] = registered ? '1' : '0';
      r[10] = static_cast<uint8_t>('0' + networkStatusAfterSend);
      r[12] = message.empty() ? '0' : '1';
      return {r};
    }
    // The refusals are tested before the accepting branches below, which would otherwise answer
    // first.
    if (c == "KT" && refuseSend) return {Reply("EKT")};
    if (c == "KN" && refuseReceive) return {Reply("EKN")};
    if (c == "KD" || c == "KT" || c == "KM" || c == "KS") return {Reply("RK" + command.substr(1, 1))};
    if (c == "KN") {
      // atoi stops at the comma, so "KN40,40," gives a start of 40.
      const int start = std::atoi(command.c_str() + 2);
      // Limiting the start to the message's length keeps substr from throwing when the start lies
      // past the end; the page is then empty.
      return {Reply("RKN", "1,40," + message.substr(std::min<size_t>(start, message.size()), 40))};
    }
    if (c == "KP") return {Reply("RKP", sender)};
    if (c == "KC") {
      // From here on KB reports no waiting message, so the same text is not offered again.
      message.clear();
      return {Reply("RKC")};
    }
    return {};
  }
  Texts Commands(const std::string& prefix) {
    std::lock_guard<std::mutex> hold(lock);
    Texts found;
    for (const std::string& c : log) {
      if (c.compare(0, prefix.size(), prefix) == 0) found.push_back(c);
    }
    return found;
  }
};

class GsmIo : public IoTest {
 public:
  void SetUp() override {
    device = fake.Add("/fake/gsm", 0x04D8, 0xFD37, 0x1000, L"GSM/IO", L"Maker");
    // The responder captures the fixture, so it must not be called once the fixture is gone.
    device->responder = [this](const Bytes& r) { return controller.Answer(r); };
    io = Make<CInstEmacsys>(604);
    gsm = Make<CInstEmacsysGSM>(1005);
    ASSERT_TRUE(io && gsm);
    Connect(io, GP::Out::kDeviceNumber, gsm, GSP::In::kDevice);
    text = FeedString(gsm, GSP::In::kText, "");
    number = FeedString(gsm, GSP::In::kNumber, "+4470002");
  }
  void TearDown() override {
    // The components are deleted while the back end and controller they talk to still exist, and
    // the GSM component goes before the one it is linked to. Either may be null, because TearDown
    // also runs after a failed assertion in SetUp.
    for (CInst* inst : {static_cast<CInst*>(gsm), static_cast<CInst*>(io)}) {
      if (!inst) continue;
      root->GetContents()->RemoveChild(inst);
      delete inst;
    }
  }
  // Ticks the I/O component (which drives the GSM component) until done or the deadline passes.
  bool TickUntil(const std::function<bool()>& done) {
    // Tests the condition first, so one that already holds costs no tick.
    return done() || twtest::WaitUntil(done, twtest::kWaitDeadline, [&] { io->OnTick(); });
  }
  int Out(int o) { return gsm->R2L_GetInt(0, o); }

  CFakeHidBackend fake;
  std::shared_ptr<FakeHidDevice> device;
  FakeController controller;
  CInstEmacsys* io = nullptr;
  CInstEmacsysGSM* gsm = nullptr;
  Probe *text = nullptr, *number = nullptr;
};

}  // namespace

TEST_F(GsmIo, ConnectsAndPollsTheDigitalAndAnalogIo) {
  FeedBool(io, GP::In::kOutput1 + 2, true);
  FeedBool(io, GP::In::kOutput1 + 4, true);
  Probe* sink = Watch(io);
  EXPECT_EQ(Out(GSP::Out::kSignal), -1);  // nothing known yet
  Fire(io, GP::In::kConnect);
  ASSERT_TRUE(io->R2L_GetBoolean(0, GP::Out::kConnected));
  EXPECT_EQ(io->R2L_GetInt(0, GP::Out::kDeviceNumber), 1);
  // Inputs 3 and 5 are bits 2 and 4: 0x04 + 0x10 = 0x14.
  EXPECT_EQ(io->Mask(), 0x14);
  EXPECT_EQ(controller.Commands("S"), Texts{"S"});
  ASSERT_TRUE(TickUntil([&] { return io->R2L_GetInt(0, GP::Out::kAnalog1 + 7) == 7; }));
  EXPECT_TRUE(io->R2L_GetBoolean(0, GP::Out::kState1));
  EXPECT_FALSE(io->R2L_GetBoolean(0, GP::Out::kState1 + 1));
  EXPECT_TRUE(io->R2L_GetBoolean(0, GP::Out::kState1 + 2));
  EXPECT_TRUE(io->R2L_GetBoolean(0, GP::Out::kState1 + 15));
  EXPECT_EQ(io->R2L_GetInt(0, GP::Out::kAnalog1), 0x0102);
  EXPECT_EQ(controller.lastMask, 0x14);
  const auto fired = sink->FiredInputs();
  // Looks for one output instead of comparing the whole list, since connecting and polling can
  // fire others.
  EXPECT_NE(std::find(fired.begin(), fired.end(), GP::Out::kState1 + 2), fired.end());
  // The status and signal polls: registered, signal 15.
  ASSERT_TRUE(TickUntil([&] { return Out(GSP::Out::kSignal) == 15; }));
  EXPECT_EQ(Out(GSP::Out::kState), 2);
  // A reconnect keeps the device listed once; a read failure closes it at the next poll.
  Fire(io, GP::In::kConnect);
  EXPECT_EQ(CEmacsysDevice::Devices().Size(), 1);
  device->FailReads();
  ASSERT_TRUE(TickUntil([&] { return !io->R2L_GetBoolean(0, GP::Out::kConnected); }));
  EXPECT_EQ(Out(GSP::Out::kSignal), -1);  // 99 again after the close
  EXPECT_EQ(Out(GSP::Out::kState), 0);
}

TEST_F(GsmIo, SendsALongMessageInPartsOfFifty) {
  Fire(io, GP::In::kConnect);
  // Sending is held back until the controller reports registration, which state 2 shows.
  ASSERT_TRUE(TickUntil([&] { return Out(GSP::Out::kState) == 2; }));
  std::string message;
  // Neither 50 nor 100 is a multiple of 26, so the parts start with different letters (a, y, w)
  // and a wrong offset would show.
  for (int k = 0; k < 120; ++k) message += static_cast<char>('a' + k % 26);
  text->text = message.c_str();
  Fire(gsm, GSP::In::kSend);
  EXPECT_EQ(Out(GSP::Out::kWaiting), 1);
  // Status 0 alone would not prove that the send ran, so the wait also asks for a logged KS.
  ASSERT_TRUE(TickUntil([&] { return gsm->R2L_GetInt(0, GSP::Out::kSendStatus) == 0 && !controller.Commands("KS").empty(); }));
  ASSERT_TRUE(TickUntil([&] { return Out(GSP::Out::kWaiting) == 0 && Out(GSP::Out::kSendStatus) == 0; }));
  EXPECT_EQ(controller.Commands("KT"), Texts{"KT+4470002"});
  const Texts parts = controller.Commands("KM");
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], "KM0,50," + message.substr(0, 50));
  EXPECT_EQ(parts[1], "KM50,50," + message.substr(50, 50));
  // The lengths 50 + 50 + 21 make 121, one more than the 120 characters. The log strips trailing
  // bytes below 32, so only the last 20 characters appear here.
  EXPECT_EQ(parts[2], "KM100,21," + message.substr(100));
  // An empty number queues nothing.
  number->text = "";
  Fire(gsm, GSP::In::kSend);
  EXPECT_EQ(Out(GSP::Out::kWaiting), 0);
}

TEST_F(GsmIo, ANumberTooLongForTheReportIsRefused) {
  Fire(io, GP::In::kConnect);
  ASSERT_TRUE(TickUntil([&] { return Out(GSP::Out::kState) == 2; }));
  text->text = "hello";
  // KT and 62 digits fill all 64 data bytes of a report, leaving no room for a closing zero.
  const std::string longNumber(62, '1');
  number->text = longNumber.c_str();
  Fire(gsm, GSP::In::kSend);
  ASSERT_TRUE(TickUntil([&] { return Out(GSP::Out::kSendStatus) == 2; }));
  EXPECT_TRUE(controller.Commands("KT").empty());
  EXPECT_TRUE(controller.Commands("KM").empty());
}

TEST_F(GsmIo, ReceivesAMessageInPagesOfForty) {
  std::string message;
  for (int k = 0; k < 90; ++k) message += static_cast<char>('A' + k % 26);
  controller.message = message;
  Fire(io, GP::In::kConnect);
  ASSERT_TRUE(TickUntil([&] { return gsm->R2L_GetStringArray(0, GSP::Out::kTexts)->size() == 1; }));
  EXPECT_EQ((*gsm->R2L_GetStringArray(0, GSP::Out::kTexts))[0].str(), message);
  EXPECT_EQ((*gsm->R2L_GetStringArray(0, GSP::Out::kSenders))[0].str(), "+4470001");
  // The 90 characters come as 40, 40 and 10; the short third page ends the reading, so no request
  // for position 120 follows.
  EXPECT_EQ(controller.Commands("KN"), (Texts{"KN0,40,", "KN40,40,", "KN80,40,"}));
  EXPECT_EQ(controller.Commands("KP").size(), 1u);
  ASSERT_TRUE(TickUntil([&] { return !controller.Commands("KC").empty(); }));
  EXPECT_EQ(controller.Commands("KC"), Texts{"KC1"});
  Fire(gsm, GSP::In::kTake);
  EXPECT_TRUE(gsm->R2L_GetStringArray(0, GSP::Out::kTexts)->empty());
}

TEST_F(GsmIo, ErrorRepliesEndTheSendAndTheReceive) {
  controller.refuseSend = true;
  controller.refuseReceive = true;
  controller.message = "lost";
  Fire(io, GP::In::kConnect);
  ASSERT_TRUE(TickUntil([&] { return gsm->R2L_GetStringArray(0, GSP::Out::kTexts)->size() == 1; }));
  EXPECT_EQ((*gsm->R2L_GetStringArray(0, GSP::Out::kTexts))[0].str(), "ERROR:");
  EXPECT_EQ((*gsm->R2L_GetStringArray(0, GSP::Out::kSenders))[0].str(), "ERROR:");
  // Without this the status poll would keep announcing a message, and another receive could get in
  // the way of the send.
  controller.message.clear();
  text->text = "hello";
  Fire(gsm, GSP::In::kSend);
  ASSERT_TRUE(TickUntil([&] { return Out(GSP::Out::kSendStatus) == 2 && Out(GSP::Out::kWaiting) == 0; }));
  // The refused message leaves the queue after a single KT; it is not tried again.
  EXPECT_EQ(controller.Commands("KT").size(), 1u);
  EXPECT_TRUE(controller.Commands("KM").empty());
}

TEST(GsmIoGate, TimeOutsOfTheGate) {
  CFakeHidBackend fake;
  auto device = fake.Add("/fake/gsm", 0x04D8, 0xFD37, 0x1000, L"GSM/IO", L"Maker");
  CEmacsysDevice d;
  EXPECT_FALSE(d.RequestOperation(CEmacsysDevice::kIo));  // closed
  ASSERT_TRUE(d.Open());
  // A silent controller: each pending query is given up after its number of refusals.
  struct Case { int operation; void (CEmacsysDevice::*write)(); bool (CEmacsysDevice::*pending)() const; int refusals; };
  const Case cases[] = {
      {CEmacsysDevice::kStatus, &CEmacsysDevice::WriteKB, &CEmacsysDevice::StatusPending, 6},
      {CEmacsysDevice::kSignal, &CEmacsysDevice::WriteKA, &CEmacsysDevice::SignalPending, 11},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(d.RequestOperation(c.operation == CEmacsysDevice::kSignal ? CEmacsysDevice::kStatus : c.operation));
    (d.*c.write)();
    // Both rows end up asking for kStatus: the signal query is left pending while a status
    // operation is requested.
    const int asked = c.operation == CEmacsysDevice::kSignal ? CEmacsysDevice::kStatus : c.operation;
    // Counts the refusals before the gate opens again: 6 means the seventh request is granted. The
    // limit of 50 ends the loop if that never happens.
    int refused = 0;
    while (!d.RequestOperation(asked) && refused < 50) ++refused;
    EXPECT_EQ(refused, c.refusals) << c.operation;
  }
  d.PollIO(0x0001);
  EXPECT_TRUE(d.IoPending());
  int refused = 0;
  while (!d.RequestOperation(CEmacsysDevice::kIo) && refused < 50) ++refused;
  EXPECT_EQ(refused, 11);
  // Operations 3 to 5 wait for registration.
  EXPECT_FALSE(d.RequestOperation(CEmacsysDevice::kSending));
  // A send under way is given up after 100 refusals: its phase becomes -2.
  d.SetSendPhase(4);
  refused = 0;
  while (d.SendPhase() == 4 && refused < 500) {
    d.RequestOperation(CEmacsysDevice::kIo);
    ++refused;
  }
  EXPECT_EQ(d.SendPhase(), -2);
  // This counts calls, not refusals: the phase is still 4 after 100 of them and changes on the
  // 101st.
  EXPECT_EQ(refused, 101);
  d.Close();
  EXPECT_EQ(d.Signal(), 99);
}
