/*
 * Exercises the modules that plug into a board's claw outputs, with fake HID devices in place of
 * hardware. A module's input 0 receives a number that packs claw and board, and the module
 * attaches to the board that number names. Commands travel from module to board to the device
 * queue, where they stay as hex text because the fake device withholds its replies. Traffic the
 * other way is injected with OnReport and read back at the module's outputs. Set-up queues
 * commands as well, so a test calls Sent to discard them before the step it measures.
 */
#include <chrono>
#include <thread>

#include "engine/core/GuiMouseEvent.h"
#include "io/board/BoardHex.h"
#include "io/board/BrackModules.h"
#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/io/board/BoardKit.h"

namespace {

namespace BP = BoardPins;
using Texts = std::vector<std::string>;

// Packs the claw above bit 24 and the board number below it, as the board's claw outputs do: claw
// 1 of board 2 gives 0x01000002.
int32_t Claw(int claw, int board) { return (claw << 24) + board; }

// Boards on the fake back end that hold their replies: after the first command is written, every
// further command waits in the device's queue, whole, where the test reads it.
class Modules : public BoardTest {
 public:
  void SetUp() override {
    fakeA = std::make_unique<FakeBoard>(fake.Add("/fake/a", 0x04D8, 1, 1, L"Brackenbox A", L"Ombrevik"));
    fakeB = std::make_unique<FakeBoard>(fake.Add("/fake/b", 0x04D8, 1, 1, L"Brackenbox B", L"Ombrevik"));
    board = NewBoard("A");
    Fire(board, BP::In::kConnect);
    ASSERT_EQ(board->BoardNumber(), 1);
    // The connection's first command is written and its reply held before any test clears the
    // queue: from then on every command waits in the queue, where the tests read it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Both conditions matter: a written report shows the writer has started, and a pending write
    // shows its reply is still held. The deadline turns a stuck connection into a failed assertion
    // instead of a hang.
    while ((fakeA->Device().Written().empty() || !board->Device().WritePending()) &&
           std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(board->Device().WritePending());
  }
  // Claws count from 1, so claw 3 links output kZuver1 + 2 to the module's input 0. Keep hands the
  // module to the base class, which deletes it.
  template <typename T>
  T* Module(int typeId, int claw, CInstBrackenbox* on = nullptr) {
    T* module = Keep(Make<T>(typeId));
    Connect(on ? on : board, BP::Out::kZuver1 + claw - 1, module, 0);
    return module;
  }
  // Commands queued since the last call.
  Texts Sent(CInstBrackenbox* on = nullptr) {
    CHidDevice& device = (on ? on : board)->Device();
    Texts texts = device.QueuedTexts();
    device.RemoveQueued("");
    return texts;
  }
  // Answers the string id of the single message box a left click raised, or 0 when there was none,
  // more than one or a different text.
  int Clicked(CInst* module) {
    MessageBoxRecorder boxes;
    CGuiMouseEvent click;
    click.kind = GMEK_LeftDown;
    module->OnMouseEvent(&click);
    const Texts texts = boxes.Texts();
    for (unsigned id : {19207u, 19237u, 19238u, 19239u}) {
      if (texts.size() == 1 && texts[0] == LoadResString(id)) return static_cast<int>(id);
    }
    return 0;
  }

  // Destroyed before the base class destructor deletes the boards, so a device's responder can
  // outlast its FakeBoard; the held replies are shared for that reason.
  std::unique_ptr<FakeBoard> fakeA, fakeB;
  CInstBrackenbox* board = nullptr;
};

}  // namespace

TEST(ModuleData, SignedAndUnsignedDecodes) {
  // Zero has two codes. From 0x8000 up the value is the code minus 0x8000, so FFFF gives 32767;
  // below that it is the code minus 0x7FFF, so 7FFE gives -1.
  struct { const char* data; int value; } gyro[] = {
      {"8000", 0}, {"7FFF", 0}, {"7FFE", -1}, {"0000", -32767}, {"FFFF", 32767}, {"8001", 1},
  };
  for (const auto& g : gyro) EXPECT_EQ(ModuleSigned(g.data, 0), g.value) << g.data;
  // The second argument counts bytes, not characters: 1 skips the two digits "00".
  EXPECT_EQ(ModuleWord("00ABCD", 1), 0xABCD);
  EXPECT_EQ(ModuleByte("00AB", 1), 0xAB);
}

TEST_F(Modules, DeclarationsGoOutOncePerFlush) {
  auto* gyro = Module<CInstBrackGyro>(1086, 2);
  ASSERT_EQ(gyro->Board(), board);
  EXPECT_TRUE(gyro->R2L_GetBoolean(0, 0));
  Fire(gyro, 0);
  // The gyro has already queued this declaration for claw 2, so appending the same text must leave
  // a single copy pending.
  board->AppendPending("2358" "02" "0A");
  EXPECT_EQ(board->PendingDeclarations(), "2358020A");
  Sent();
  board->OnTick();
  EXPECT_EQ(Sent(), Texts{"2358020A"});
  board->OnTick();
  EXPECT_TRUE(Sent().empty());
}

TEST_F(Modules, GyroAndAccelerometerDecodeTheirPorts) {
  auto* gyro = Module<CInstBrackGyro>(1086, 1);
  auto* accel = Module<CInstBrackAccel>(1083, 2);
  Probe* sink = Watch(gyro);
  sink->fired.clear();
  // One report carries two replies: three words for the gyro in claw 1, then three bytes for the
  // accelerometer in claw 2, where 80, 00 and FF read as 0, -1 and 1.
  board->OnReport("2343" "01" "0A" "7FFE" "0000" "FFFF" "2343" "02" "07" "8000FF");
  EXPECT_EQ(gyro->R2L_GetInt(0, 1), -1);
  EXPECT_EQ(gyro->R2L_GetInt(0, 2), -32767);
  EXPECT_EQ(gyro->R2L_GetInt(0, 3), 32767);
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{1, 2, 3}));
  EXPECT_FLOAT_EQ(accel->R2L_GetFloat(0, 1), 0.0f);
  EXPECT_FLOAT_EQ(accel->R2L_GetFloat(0, 2), -1.0f);
  EXPECT_FLOAT_EQ(accel->R2L_GetFloat(0, 3), 1.0f);
  // Port data shorter than the module's record is ignored.
  board->OnReport("2343" "01" "09" "1234");
  EXPECT_EQ(gyro->R2L_GetInt(0, 1), -1);
}

TEST_F(Modules, ClawPairingBetweenModules) {
  auto* a1 = Module<CInstBrackAccel>(1083, 1);
  auto* a2 = Module<CInstBrackAccel>(1083, 2);
  EXPECT_EQ(a1->Board(), board);
  EXPECT_EQ(a2->Board(), board);
  root->GetContents()->RemoveChild(a2);
  // Taken off the list first, or the fixture's destructor would delete the module a second time.
  made.erase(std::find(made.begin(), made.end(), a2));
  delete a2;  // frees claw 2
  // Claw 2 is free again, but claw 1 of the same pair is still held by an accelerometer, and the
  // proximity module cannot share the pair.
  auto* proximity = Module<CInstBrackProximity>(1082, 2);
  EXPECT_EQ(proximity->Board(), nullptr);
  EXPECT_TRUE(proximity->HasError());
  EXPECT_EQ(Clicked(proximity), 19207);
  auto* touch = Module<CInstBrackCapSense>(1077, 3);
  EXPECT_EQ(touch->Board(), board);
  EXPECT_FALSE(touch->R2L_GetBoolean(0, 0));  // answers false even while attached
}

TEST_F(Modules, BuzzerReservationAndRevisionRule) {
  auto* first = Module<CInstBrackBuzzer>(1080, 3);
  EXPECT_EQ(first->Board(), board);
  EXPECT_EQ(board->ZPort(), 3);
  // Claw 4 is free; the refusal comes from the Z reservation, which one port per board can hold
  // and claw 3 already has.
  auto* second = Module<CInstBrackBuzzer>(1080, 4);
  EXPECT_EQ(second->Board(), nullptr);
  EXPECT_EQ(Clicked(second), 19238);
  // A board of revision 0 takes a buzzer only in claws 3 and 4.
  CInstBrackenbox* other = NewBoard("B");
  Fire(other, BP::In::kConnect);
  other->OnReport("2348" "00");
  ASSERT_EQ(other->HardwareRevision(), 0);
  auto* third = Module<CInstBrackBuzzer>(1080, 1, other);
  EXPECT_EQ(third->Board(), nullptr);
  // A refused buzzer must not leave the Z reservation taken.
  EXPECT_EQ(other->ZPort(), -1);
  EXPECT_EQ(Clicked(third), 19239);
  // Playing follows the Z data; losing the board silences its port.
  Probe* tone = FeedInt(first, 1, 440);
  Sent();
  Fire(first, 1);
  EXPECT_EQ(Sent(), Texts{"2343" "03" "01" "01B8"});
  EXPECT_TRUE(first->R2L_GetBoolean(0, 0));
  // 440 went out as 01B8; 20 goes out as 0000.
  tone->number = 20;
  Fire(first, 1);
  EXPECT_EQ(Sent(), Texts{"2343" "03" "01" "0000"});
  board->OnReport("235A" "00" "01");
  EXPECT_TRUE(first->R2L_GetBoolean(0, 0));
  FeedInt(first, 2, 80);
  Sent();
  Fire(first, 3);
  EXPECT_EQ(Sent(), Texts{"2343" "03" "01" "0031"});
}

TEST_F(Modules, CommandPayloads) {
  auto* seg = Module<CInstBrack7SegLED>(1079, 1);
  FeedInt(seg, 1, 42);
  FeedBool(seg, 2, true);
  auto* matrix = Module<CInstBrack8x8LED>(1081, 2);
  FeedInt(matrix, 1, 0);
  Probe* text = FeedString(matrix, 2, "");
  auto* strip = Module<CInstBrackLEDStrip>(1089, 3);
  // The first three values and the last go out as single bytes and the fourth as a word, so 300
  // (0x12C) is cut to 2C.
  const int values[] = {1, 2, 3, 0x1234, 300};
  for (int k = 0; k < 5; ++k) FeedInt(strip, k + 1, values[k]);
  auto* relay = Module<CInstBrackRelay>(1078, 4);
  FeedBool(relay, 2, true);
  Sent();
  Fire(seg, 2);
  EXPECT_EQ(Sent(), Texts{"2343" "01" "00" "2A" "01"});
  Fire(matrix, 3);
  EXPECT_TRUE(Sent().empty());  // no text, nothing sent
  std::string seventy;
  // Seventy letters exceed what one command takes: 60 are sent, and the length byte says 3C.
  for (int k = 0; k < 70; ++k) seventy += static_cast<char>('A' + k % 26);
  text->text = seventy.c_str();
  Fire(matrix, 3);
  EXPECT_EQ(Sent(), Texts{"2343" "02" "03" "00" "3C" + TextToHex(seventy.substr(0, 60))});
  Fire(strip, 6);
  EXPECT_EQ(Sent(), Texts{"2343" "03" "0D" "01" "02" "03" "1234" "2C"});
  Fire(relay, 2);
  EXPECT_EQ(Sent(), Texts{"2343" "04" "06" "02"});
}

TEST_F(Modules, DetachingResetsValuesAndANumberWhoseBoardLeftNamesNoBoard) {
  auto* speech = Module<CInstBrackSpeakup>(1084, 1);
  EXPECT_EQ(speech->R2L_GetInt(0, 1), -1);
  ASSERT_EQ(speech->Board(), board);
  board->OnReport("2343" "01" "09" "0007");
  ASSERT_EQ(board->GetPortData(0), "0007");
  EXPECT_EQ(speech->R2L_GetInt(0, 1), 7);
  board->Disconnect();  // the claw outputs fire with board number 0
  EXPECT_EQ(speech->Board(), nullptr);
  EXPECT_EQ(speech->R2L_GetInt(0, 1), -1);

  // A module that holds the number of board 2 while board 2 leaves and another takes the number.
  Fire(board, BP::In::kConnect);
  CInstBrackenbox* b = NewBoard("B");
  Fire(b, BP::In::kConnect);
  ASSERT_EQ(b->BoardNumber(), 2);
  // A probe feeds this number, not a board output, so nothing updates it when board 2 leaves. The
  // relay must not adopt the next board that is given number 2.
  auto* relay = Keep(Make<CInstBrackRelay>(1078));
  FeedInt(relay, 0, Claw(1, 2));
  FeedBool(relay, 1, true);
  ASSERT_EQ(relay->Board(), b);
  b->Disconnect();
  CInstBrackenbox* c = NewBoard("B");
  Fire(c, BP::In::kConnect);
  ASSERT_EQ(c->BoardNumber(), 2);
  Sent(c);
  EXPECT_EQ(relay->Board(), nullptr);
  Fire(relay, 1);
  EXPECT_TRUE(Sent(c).empty());
}
