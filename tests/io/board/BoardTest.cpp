#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/GuiMouseEvent.h"
#include "io/board/BoardHex.h"
#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/io/board/BoardKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "theme/themes/Theme.h"

namespace {

namespace BP = BoardPins;
using Texts = std::vector<std::string>;

// The board's Bluetooth queue without the terminators, checking that each has one.
Texts Commands(CInstBrackenbox* board) {
  Texts texts;
  for (const std::string& t : board->BluetoothQueue()) {
    EXPECT_EQ(t.substr(t.size() - 4), "2345") << t;
    texts.push_back(t.substr(0, t.size() - 4));
  }
  return texts;
}

std::string SBlock(std::initializer_list<int> values) {
  std::string block;
  int c = 0;
  for (int v : values) block += "2353" + HexByte(c++) + HexWord(v);
  return block;
}

}  // namespace

TEST(BoardHex, EncodersAndDecoders) {
  struct { int value; const char* byte; const char* word; } numbers[] = {
      {0, "00", "0000"}, {10, "0A", "000A"}, {999, "E7", "03E7"}, {255, "FF", "00FF"},
      {65535, "FF", "FFFF"}, {0x12345, "45", "12345"},
  };
  for (const auto& n : numbers) {
    EXPECT_EQ(HexByte(n.value), n.byte) << n.value;
    EXPECT_EQ(HexWord(n.value), n.word) << n.value;
  }
  EXPECT_EQ(TextToHex("#V"), "2356");
  EXPECT_EQ(HexToText("2356"), "#V");
  EXPECT_EQ(HexToInt("03E7"), 999);
  EXPECT_EQ(HexToInt("zz"), 0);
  EXPECT_EQ(HexToInt(""), 0);
}

class BoardCommands : public BoardTest {
 public:
  void SetUp() override {
    // No such device: the link stays down and every command waits in the Bluetooth queue.
    ::setenv("TW_COMPORT_397", "/nonexistent/tty", 1);
    board = NewBoard("COM397");
    Fire(board, BP::In::kConnect);
    ASSERT_EQ(board->LinkModeNow(), CInstBrackenbox::kBluetooth);
    ASSERT_EQ(board->ComPort(), 397);
  }
  void TearDown() override { ::unsetenv("TW_COMPORT_397"); }
  void Drain() { const_cast<std::deque<std::string>&>(board->BluetoothQueue()).clear(); }
  CInstBrackenbox* board = nullptr;
};

TEST_F(BoardCommands, OneTriggerAtSeveralSInputsSendsOneClampedBlock) {
  Probe* source = FeedInt(board, BP::In::kS0, 1500);
  Connect(source, 0, board, BP::In::kS1);
  Probe* low = FeedInt(board, BP::In::kS2, -5);
  Drain();
  source->GetOutputAt(0)->Trigger(NewId());
  EXPECT_EQ(Commands(board), Texts{"2350" "0063" + SBlock({999, 999, -0, 0, 0, 0, 0, 0})});
  // A linked P is held within 0...100; a new block replaces a queued one.
  FeedInt(board, BP::In::kP, 150);  // a new link at an input sends at once
  EXPECT_EQ(Commands(board).back(), "2350" "0064");
  Drain();
  (void)low;
  Fire(board, BP::In::kS2);
  EXPECT_EQ(Commands(board), Texts{"2350" "0064" + SBlock({999, 999, 0, 0, 0, 0, 0, 0})});
  Fire(board, BP::In::kP);
  EXPECT_EQ(Commands(board).back(), "2350" "0064");
}

TEST_F(BoardCommands, LInputsSendTheMaskReplacingAQueuedOne) {
  FeedBool(board, BP::In::kL1, true);
  FeedBool(board, BP::In::kL3, true);
  Drain();
  Fire(board, BP::In::kL1);
  Fire(board, BP::In::kL3);
  EXPECT_EQ(Commands(board), Texts{"234C05"});
}

TEST_F(BoardCommands, TheReplyWalkerUpdatesAndFiresOutputs) {
  Probe* sink = Watch(board);
  auto fired = [&] {
    std::vector<int> got = sink->FiredInputs();
    sink->fired.clear();
    return got;
  };
  // New links at the outputs make the next reply set fire every claw output.
  board->OnReport("");
  EXPECT_EQ(fired(), (std::vector<int>{BP::Out::kZuver1, BP::Out::kZuver2, BP::Out::kZuver3, BP::Out::kZuver4}));
  board->OnReport("2342" "05");
  EXPECT_EQ(fired(), (std::vector<int>{BP::Out::kB1, BP::Out::kB3}));
  EXPECT_TRUE(board->R2L_GetBoolean(0, BP::Out::kB3));
  board->OnReport("2342" "05");
  EXPECT_TRUE(fired().empty());
  // Noise before a reply is skipped; the fifth A value fires output 10 and reads there.
  board->OnReport("0011" "2341" "0001" "0000" "0000" "0000" "1234");
  EXPECT_EQ(fired(), (std::vector<int>{BP::Out::kA1, BP::Out::kA1 + 4}));
  EXPECT_EQ(board->R2L_GetInt(0, BP::Out::kA1 + 4), 0x1234);
  board->OnReport("2344" "10");
  EXPECT_EQ(fired(), std::vector<int>{BP::Out::kD5});
  // A V reply queues one H query.
  Drain();
  board->OnReport("2356" "0102040000");
  EXPECT_EQ(Commands(board), Texts{"2348"});
  // Kind 9 fires its claw on every set; kind 2 only when its data change.
  board->OnReport("2343" "01" "09" "0005" "2343" "02" "02" "0102");
  EXPECT_EQ(fired(), (std::vector<int>{BP::Out::kZuver1, BP::Out::kZuver2}));
  board->OnReport("2343" "01" "09" "0005" "2343" "02" "02" "0102");
  EXPECT_EQ(fired(), std::vector<int>{BP::Out::kZuver1});
  EXPECT_EQ(board->GetPortData(1), "0102");
  EXPECT_EQ(board->PortKind(2), 2);
  // A truncated A reply changes nothing; a kind without payload records nothing.
  board->OnReport("2341" "0005");
  board->OnReport("2343" "03" "00");
  EXPECT_TRUE(fired().empty());
  EXPECT_EQ(board->PortKind(3), -1);
  // Z data go to the port holding the reservation; a C reply for port 5 fires output 1.
  ASSERT_TRUE(board->ReserveZReply(3));
  board->OnReport("235A" "00" "01" "2343" "05" "02" "0000");
  EXPECT_EQ(fired(), (std::vector<int>{BP::Out::kZuver3, BP::Out::kStatus}));
  EXPECT_EQ(board->GetPortData(2), "01");
}

TEST_F(BoardCommands, ClawPairsAndTheZReservation) {
  struct Claim { int claw; bool shared; bool granted; };
  // Shared claims of a pair coexist; an exclusive one beside them does not; 2 and 3 are not a pair.
  const Claim claims[] = {{1, true, true}, {2, true, true}, {5, true, false}, {0, false, false}};
  for (const Claim& c : claims) EXPECT_EQ(board->ClaimClaw(c.claw, c.shared), c.granted) << c.claw;
  board->ReleaseClaw(2);
  EXPECT_FALSE(board->ClaimClaw(2, false));  // claw 1 is in use, shared
  board->ReleaseClaw(1);
  EXPECT_TRUE(board->ClaimClaw(2, false));
  EXPECT_FALSE(board->ClaimClaw(1, true));
  EXPECT_TRUE(board->ClaimClaw(3, false));
  EXPECT_TRUE(board->ReserveZReply(2));
  EXPECT_TRUE(board->ReserveZReply(2));
  EXPECT_FALSE(board->ReserveZReply(4));
  EXPECT_FALSE(board->ReleaseZReply(4));
  EXPECT_TRUE(board->ReleaseZReply(2));
  EXPECT_TRUE(board->ReserveZReply(4));
}

TEST_F(BoardTest, UsbExchangeOfVersionRevisionAndInputs) {
  FakeBoard device(fake.Add("/fake/b1", 0x04D8, 0x0001, 0x0100, L"Brackenbox Kestrel", L"Ombrevik"));
  CInstBrackenbox* board = NewBoard("");
  Probe* sink = Watch(board);
  Fire(board, BP::In::kConnect);
  ASSERT_TRUE(board->IsConnected());
  EXPECT_EQ(board->BoardNumber(), 1);
  EXPECT_EQ(board->R2L_GetInt(0, BP::Out::kZuver2), (2 << 24) + 1);
  EXPECT_EQ(board->R2L_GetInt(0, BP::Out::kStatus), (5 << 24) + 1);
  Converse(board, device);
  // V, R, the inputs re-sent (L, one S block with P, P), then one H for the V reply.
  // (The written reports are shown without their trailing zero bytes.)
  EXPECT_EQ(device.Device().WrittenHex(),
            (Texts{"2356", "2352", "234C", "2350" "0063" "2353000000" "2353010000" "2353020000" "2353030000"
                   "2353040000" "2353050000" "2353060000" "235307", "23500063", "2348"}));
  EXPECT_EQ(board->R2L_GetString(0, BP::Out::kStatus).str(),
            "Kestrel, version 1.2 rev 3, 4 zuver supported, extid " + std::to_string((5 << 24) + 1));
  EXPECT_EQ(settings.name.str(), "Kestrel");
  (void)sink;
}

TEST_F(BoardTest, BoardsAreChosenByCountOrNameAmongOtherDevices) {
  fake.Add("/fake/x", 0x1111, 0x0001, 0x0001, L"Brackenbox Fake", L"Someone else");
  fake.Add("/fake/a", 0x04D8, 0x0001, 0x0100, L"Brackenbox Alder", L"Ombrevik");
  fake.Add("/fake/m", 0x2222, 0x0002, 0x0001, L"Mouse", L"Ombrevik");
  fake.Add("/fake/b", 0x04D8, 0x0001, 0x0100, L"Brackenbox-Birch", L"Ombrevik");
  struct { const char* port; const char* name; } cases[] = {
      {"", "Alder"}, {"0", "Alder"}, {"1", "Birch"}, {"Birch", "Birch"}, {"Alder", "Alder"}, {"2", ""}, {"Fake", ""},
  };
  for (const auto& c : cases) {
    CInstBrackenbox* board = NewBoard(c.port);
    Fire(board, BP::In::kConnect);
    EXPECT_EQ(board->IsConnected(), c.name[0] != 0) << c.port;
    EXPECT_EQ(board->DeviceName(), c.name) << c.port;
    board->Disconnect();
  }
  EXPECT_EQ(settings.stores, 3);  // only when the name changed
}

TEST_F(BoardTest, ASilentUsbBoardClosesAfterFiftyOnePollsAndShowsTheBadge) {
  FakeBoard device(fake.Add("/fake/b1", 0x04D8, 0x0001, 0x0100, L"Brackenbox Kestrel", L"Ombrevik"));
  CInstBrackenbox* board = NewBoard("");
  Probe* sink = Watch(board);
  Fire(board, BP::In::kConnect);
  Converse(board, device);
  sink->fired.clear();
  for (int poll = 1; poll <= 51; ++poll) {
    board->OnTick();
    ASSERT_EQ(board->Device().ReadFailed(), poll == 51) << poll;
  }
  EXPECT_TRUE(board->IsConnected());
  board->OnTick();
  EXPECT_FALSE(board->IsConnected());
  EXPECT_FALSE(board->R2L_GetBoolean(0, BP::Out::kConnected));
  EXPECT_EQ(sink->FiredInputs().front(), BP::Out::kConnected);
  EXPECT_EQ(board->BoardNumber(), 0);
  ASSERT_TRUE(board->HasError());

  // The badge: a tab of colour 104 over the lower-left corner, and its hit area and message.
  twtest::UseTestFonts();
  twtest::DrawingCase drawing;
  const Gdiplus::RectF b = board->GetSymbol()->m_bounds;
  const float scale = 10.0f;
  Gdiplus::Bitmap* bitmap = drawing.NewBitmap("badge", 200, 200, 0xFF000000);
  {
    Gdiplus::Graphics g(bitmap);
    board->DrawErrorOutline(&g, Gdiplus::PointF(-b.X + 2, -b.Y + 2), scale);
  }
  const int x = static_cast<int>((2 + 4.5f) * scale), y = static_cast<int>((2 + b.Height - 0.4f) * scale);
  EXPECT_TRUE(twtest::ColorNear(bitmap->GetPixel(x, y).GetValue(), GetSchematicThemeColour(104), 8))
      << twtest::ColorText(bitmap->GetPixel(x, y).GetValue());
  const float bottom = b.Y + b.Height;
  EXPECT_EQ(board->HitTestGui(Gdiplus::PointF(b.X + 5.4f, bottom - 0.1f)), -1);
  EXPECT_EQ(board->HitTestGui(Gdiplus::PointF(b.X + 5.6f, bottom - 0.1f)), 0);
  EXPECT_EQ(board->HitTestGui(Gdiplus::PointF(b.X + 1.0f, bottom - 2.1f)), 0);
  MessageBoxRecorder boxes;
  CGuiMouseEvent click;
  click.kind = GMEK_LeftDown;
  board->OnMouseEvent(&click);
  EXPECT_EQ(boxes.Texts(), Texts{LoadResString(19225)});

  // Connecting again clears the badge.
  Fire(board, BP::In::kConnect);
  EXPECT_TRUE(board->IsConnected());
  EXPECT_FALSE(board->HasError());
}

TEST_F(BoardTest, BoardNumbersAreStableSlots) {
  fake.Add("/fake/a", 0x04D8, 0x0001, 0x0100, L"Brackenbox A", L"Ombrevik");
  fake.Add("/fake/b", 0x04D8, 0x0001, 0x0100, L"Brackenbox B", L"Ombrevik");
  fake.Add("/fake/c", 0x04D8, 0x0001, 0x0100, L"Brackenbox C", L"Ombrevik");
  CInstBrackenbox* a = NewBoard("A");
  CInstBrackenbox* b = NewBoard("B");
  Fire(a, BP::In::kConnect);
  Fire(b, BP::In::kConnect);
  EXPECT_EQ(a->BoardNumber(), 1);
  EXPECT_EQ(b->BoardNumber(), 2);
  a->Disconnect();
  EXPECT_EQ(a->BoardNumber(), 0);
  EXPECT_EQ(b->BoardNumber(), 2);  // keeps its number
  EXPECT_EQ(CInstBrackenbox::Boards().At(1), nullptr);
  CInstBrackenbox* c = NewBoard("C");
  Fire(c, BP::In::kConnect);
  EXPECT_EQ(c->BoardNumber(), 1);  // the lowest free number
}

TEST_F(BoardTest, TheLMaskGoesOutAgainAfterThreeHundredAndFiftyPolls) {
  auto device = fake.Add("/fake/b1", 0x04D8, 0x0001, 0x0100, L"Brackenbox Kestrel", L"Ombrevik");
  device->responder = [](const std::vector<uint8_t>&) {
    std::vector<uint8_t> reply(3, 0);
    reply[1] = '#';
    reply[2] = 'Q';  // a reply letter that means nothing
    return std::vector<std::vector<uint8_t>>{reply};
  };
  CInstBrackenbox* board = NewBoard("");
  FeedBool(board, BP::In::kL2, true);
  Fire(board, BP::In::kConnect);
  auto lCommands = [&] {
    int n = 0;
    for (const std::string& t : device->WrittenHex()) n += t == "234C02";
    for (const std::string& t : board->Device().QueuedTexts()) n += t == "234C02";
    return n;
  };
  const std::vector<int> expected{1, 2, 3, 3};
  std::vector<int> counts;
  for (int poll = 1; poll <= 353; ++poll) {
    // The board keeps talking, so the watchdog stays quiet.
    const int before = board->Device().GetReadCount();
    device->SendHex("2342" "00");
    TickAfterReads(board, before + 1);
    if (poll < 350) continue;
    // A text leaves the queue a moment before the device has it: give a missing one time to
    // arrive, then count (more than expected fails at once).
    const int want = expected[counts.size()];
    twtest::WaitUntil([&] { return lCommands() >= want; }, std::chrono::seconds(5));
    counts.push_back(lCommands());
  }
  EXPECT_TRUE(board->IsConnected());
  EXPECT_EQ(counts, expected);
}
