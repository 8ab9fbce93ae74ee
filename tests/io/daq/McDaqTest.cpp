/*
 * Runs CInstMCDAQ for the type numbers 1025, 1031 and 1073 against a fake library that logs its
 * calls as text and answers with scripted results. A test puts configuration text on an input and
 * fires the apply trigger, which retypes pins and sends direction or mode calls; OnTick then reads
 * the board and publishes. Results are checked by output value, by call log and by a probe that
 * records which outputs fired, so an unchanged value shows up as no firing. The log and the probe
 * both accumulate, so tests clear them wherever only later events should count.
 */
#include "catalogue/ConnectorDataType.h"
#include "io/daq/InstMcDaq.h"
#include "tests/io/daq/DaqTestKit.h"
#include "tests/io/daq/FakeDaq.h"

namespace {

namespace MCP = McDaqPins;
using Texts = std::vector<std::string>;

class McDaq : public DaqTest {
 public:
  // The text has to be set before the trigger fires, because the trigger is what makes the
  // component parse it.
  void Configure(CInst* inst, const char* text) {
    SetText(inst, MCP::In::kConfig, text);
    Fire(inst, MCP::In::kApply);
  }
  static int InType(CInst* inst, int i) { return inst->GetInput(i)->GetDataType(); }
  static int OutType(CInst* inst, int o) { return inst->GetOutputAt(static_cast<int16_t>(o))->GetDataType(); }
  // The status output can be read as text or as a number: "NOBOARD" reads as 1 through R2L_GetInt.
  static std::string Status(CInst* inst) { return inst->R2L_GetString(0, MCP::Out::kStatus).GetString(); }
};

// No fake library is created here. Over three ticks the status fires once, when it first becomes
// NOBOARD, and the readings never fire because they do not leave 0.
TEST_F(McDaq, WithoutTheLibraryEveryBoardReadsNoBoard) {
  for (int type : {1025, 1031, 1073}) {
    auto* daq = Make<CInstMCDAQ>(type);
    Probe* sink = Watch(daq);
    for (int k = 0; k < 3; ++k) daq->OnTick();
    EXPECT_EQ(Status(daq), "NOBOARD") << type;
    EXPECT_EQ(daq->R2L_GetInt(0, MCP::Out::kStatus), 1) << type;
    EXPECT_EQ(sink->FiredInputs(), std::vector<int>{MCP::Out::kStatus}) << type << ": readings stay 0";
    EXPECT_EQ(daq->R2L_GetFloat(0, MCP::Out::kFirstAnalog), 0.0f);
  }
}

TEST_F(McDaq, StatusFollowsTheLastReadResult) {
  FakeUniversalLibrary ul;
  auto* daq = Make<CInstMCDAQ>(1031);
  const struct {
    int result;
    const char* text;
  } rows[] = {{7, "ERROR (7)"}, {1, "NOBOARD"}, {0, "OK"}, {-30, "ERROR (-30)"}};
  // Results 0 and 1 have texts of their own; other values, negative ones included, are shown as a
  // number. Neighbouring rows differ, so a status left over from the previous row would be
  // noticed.
  for (const auto& row : rows) {
    ul.readResult = row.result;
    daq->OnTick();
    daq->OnTick();
    EXPECT_EQ(Status(daq), row.text);
  }
}

TEST_F(McDaq, Usb1208DifferentialModeReadsFourChannels) {
  FakeUniversalLibrary ul;
  auto* daq = Make<CInstMCDAQ>(1025);
  // Board number 2 must then appear as the first argument of the library calls below.
  SetInt(daq, MCP::In::kBoard, 2);
  Fire(daq, MCP::In::kBoard);
  // In single-ended mode range items are dropped.
  Configure(daq, "S,R0:BIP5VOLTS");
  EXPECT_EQ(daq->Board().Range(0), 1);
  // The board is already single-ended, so applying "S" sends no mode call.
  EXPECT_TRUE(ul.Calls("cbSetConfig").empty());
  ul.calls.clear();
  // Of these items, R0 selects range code 0 and R1 code 15. R3 names an unknown range and keeps
  // code 1, as does channel 2, which is not mentioned; R9 names no channel of this board and is
  // ignored.
  Configure(daq, "D,R0:BIP5VOLTS,R1:BIP20VOLTS,R3:NOSUCH,R9:BIP1VOLTS");
  // The last number is the channel count: 4 in differential mode, 8 in single-ended mode.
  EXPECT_EQ(ul.Calls("cbSetConfig"), Texts{"cbSetConfig 2 2 0 7 4"});
  for (int ch = 1; ch < 8; ch += 2) EXPECT_EQ(OutType(daq, MCP::Out::kFirstAnalog + ch), CT_FloatDisabled) << ch;
  EXPECT_EQ(OutType(daq, MCP::Out::kFirstAnalog), CT_Float);
  ul.raw[0] = 3072;  // +5 V
  ul.raw[1] = 1024;  // -5 V
  ul.raw[3] = 4095;  // just under +10 V
  Probe* sink = Watch(daq);
  ul.calls.clear();
  daq->OnTick();
  EXPECT_EQ(ul.Calls("cbAIn"), (Texts{"cbAIn 2 0 0", "cbAIn 2 1 15", "cbAIn 2 2 1", "cbAIn 2 3 1"}));
  // A raw value becomes raw * 20 / 4096 - 10 volts, so 3072 gives 15 - 10 = 5. Channel n is
  // published on analogue output 2n, which is why channel 1 is checked at +2.
  EXPECT_FLOAT_EQ(daq->R2L_GetFloat(0, MCP::Out::kFirstAnalog + 0), 5.0f);
  EXPECT_FLOAT_EQ(daq->R2L_GetFloat(0, MCP::Out::kFirstAnalog + 2), -5.0f);
  // Channel 2 was given no raw value; it reads 0, the bottom of the scale, which is -10 V.
  EXPECT_FLOAT_EQ(daq->R2L_GetFloat(0, MCP::Out::kFirstAnalog + 4), -10.0f);
  EXPECT_FLOAT_EQ(daq->R2L_GetFloat(0, MCP::Out::kFirstAnalog + 1), 0.0f) << "odd channels are not read";
  std::vector<int> analog;
  for (int i : sink->FiredInputs()) {
    if (i >= MCP::Out::kFirstAnalog && i < MCP::Out::kFirstAnalog + 8) analog.push_back(i);
  }
  // These are the even analogue outputs +0, +2, +4 and +6, counted from output 1. Each fires once
  // because each reading moved away from 0.
  EXPECT_EQ(analog, (std::vector<int>{1, 3, 5, 7}));
  // Back to single-ended: all eight again, every range ±10 V.
  Configure(daq, "S");
  EXPECT_EQ(ul.Calls("cbSetConfig").back(), "cbSetConfig 2 2 0 7 8");
  EXPECT_EQ(OutType(daq, MCP::Out::kFirstAnalog + 1), CT_Float);
  EXPECT_EQ(daq->Board().Range(0), 1);
}

TEST_F(McDaq, Usb1208PortTurnedToOutputClearsItsBits) {
  FakeUniversalLibrary ul;
  auto* daq = Make<CInstMCDAQ>(1025);
  // 0x05 sets bits 0 and 2 of the first port. 0x80 sets bit 7 of the second port, which is
  // published as bit 8 + 7 = 15.
  ul.ports[10] = 0x05;
  ul.ports[11] = 0x80;
  Probe* sink = Watch(daq);
  daq->OnTick();
  EXPECT_TRUE(daq->R2L_GetBoolean(0, MCP::kFirstBitOut + 0));
  EXPECT_TRUE(daq->R2L_GetBoolean(0, MCP::kFirstBitOut + 2));
  EXPECT_TRUE(daq->R2L_GetBoolean(0, MCP::kFirstBitOut + 15));
  ul.calls.clear();
  Configure(daq, "AO,BI");
  // Only port A changes direction. Port B is an input already, so "BI" sends nothing.
  EXPECT_EQ(ul.Calls("cbDConfig"), Texts{"cbDConfigPort 0 10 1"});
  EXPECT_EQ(InType(daq, Mc1208Pins::In::kFirstBit), CT_Boolean);
  EXPECT_EQ(OutType(daq, MCP::kFirstBitOut), CT_BooleanDisabled);
  EXPECT_EQ(InType(daq, Mc1208Pins::In::kFirstBit + 8), CT_BooleanDisabled);
  Gdiplus::GdiplusStartupOnce();
  Gdiplus::Bitmap bitmap(50, 50, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  daq->Draw(&g, Gdiplus::PointF(1, 1), 4.0f, nullptr);
  // Port A drives: its output labels take the alternate colour; port B's input labels do.
  EXPECT_TRUE(Alternate(daq, false, MCP::kFirstBitOut + 0));
  EXPECT_FALSE(Alternate(daq, true, Mc1208Pins::In::kFirstBit + 0));
  EXPECT_FALSE(Alternate(daq, false, MCP::kFirstBitOut + 8));
  EXPECT_TRUE(Alternate(daq, true, Mc1208Pins::In::kFirstBit + 8));
  EXPECT_FALSE(Alternate(daq, false, MCP::Out::kFirstAnalog + 1)) << "single-ended";
  sink->fired.clear();
  daq->OnTick();
  daq->OnTick();
  // Bits 0 and 2 fall to false and fire once over the two ticks, although the fake port still
  // holds 0x05. Bit 15 keeps its value and stays silent.
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{MCP::kFirstBitOut + 0, MCP::kFirstBitOut + 2}));
  EXPECT_FALSE(daq->R2L_GetBoolean(0, MCP::kFirstBitOut + 0));
  EXPECT_EQ(ul.Calls("cbDIn"), (Texts{"cbDIn 0 11", "cbDIn 0 11"})) << "port A is no longer read";

  // Bits are written only where their port drives.
  ul.calls.clear();
  DriveBool(daq, Mc1208Pins::In::kFirstBit + 3, true);
  // Bit 9 is bit 1 of port B, which is an input, so this write must not reach the library.
  DriveBool(daq, Mc1208Pins::In::kFirstBit + 9, true);
  EXPECT_EQ(ul.Calls("cbDBitOut"), Texts{"cbDBitOut 0 10 3 1"});
}

TEST_F(McDaq, Usb1208AnalogueOutputsAreLimitedToTwelveBits) {
  FakeUniversalLibrary ul;
  auto* daq = Make<CInstMCDAQ>(1025);
  DriveInt(daq, Mc1208Pins::In::kAnalogOut0, -5);
  DriveInt(daq, Mc1208Pins::In::kAnalogOut1, 5000);
  DriveInt(daq, Mc1208Pins::In::kAnalogOut1, 1234);
  // Values are clamped to 0..4095: -5 becomes 0, 5000 becomes 4095 and 1234 passes unchanged. Each
  // write goes out at once, without a tick.
  EXPECT_EQ(ul.Calls("cbAOut"), (Texts{"cbAOut 0 0 114 0", "cbAOut 0 1 114 4095", "cbAOut 0 1 114 1234"}));
}

TEST_F(McDaq, Usb1608EmptyTextMakesEveryBitAnInputAgain) {
  FakeUniversalLibrary ul;
  auto* daq = Make<CInstMCDAQ>(1031);
  Configure(daq, "DO1,DO2,DO9,R0:BIP2VOLTS,R1:BIP5VOLTS");
  // The last number is the direction, 1 for output and 2 for input. DO9 leads to no call.
  EXPECT_EQ(ul.Calls("cbDConfigBit"), (Texts{"cbDConfigBit 0 1 1 1", "cbDConfigBit 0 1 2 1"}));
  EXPECT_EQ(daq->Board().Range(0), 14);
  EXPECT_EQ(daq->Board().Range(1), 1) << "not a range of this board";
  EXPECT_EQ(InType(daq, Mc1608Pins::In::kFirstBit + 1), CT_Boolean);
  EXPECT_EQ(OutType(daq, MCP::kFirstBitOut + 1), CT_BooleanDisabled);
  // This board writes any bit, whatever its direction.
  ul.calls.clear();
  DriveBool(daq, Mc1608Pins::In::kFirstBit + 1, true);
  EXPECT_EQ(ul.Calls("cbDBitOut"), Texts{"cbDBitOut 0 1 1 1"});
  // Output bits are not published.
  ul.ports[1] = 0x06;
  Probe* sink = Watch(daq);
  // Keeps the bit outputs and drops the status and analogue firings. The probe is not cleared in
  // this test, so each call returns the firings since Watch.
  const auto firedBits = [&] {
    std::vector<int> bits;
    for (int i : sink->FiredInputs()) {
      if (i >= MCP::kFirstBitOut) bits.push_back(i);
    }
    return bits;
  };
  daq->OnTick();
  EXPECT_TRUE(firedBits().empty());
  ul.calls.clear();
  // Empty text undoes the earlier items: just the two bits that were outputs get a direction call,
  // and range 0 returns to code 1.
  Configure(daq, "");
  EXPECT_EQ(ul.Calls("cbDConfigBit"), (Texts{"cbDConfigBit 0 1 1 2", "cbDConfigBit 0 1 2 2"}));
  EXPECT_EQ(InType(daq, Mc1608Pins::In::kFirstBit + 1), CT_BooleanDisabled);
  EXPECT_EQ(OutType(daq, MCP::kFirstBitOut + 2), CT_Boolean);
  EXPECT_EQ(daq->Board().Range(0), 1);
  daq->OnTick();
  // The port still holds 0x06, so bits 1 and 2 are published as soon as they are inputs again.
  EXPECT_EQ(firedBits(), (std::vector<int>{MCP::kFirstBitOut + 1, MCP::kFirstBitOut + 2}));
}

TEST_F(McDaq, Usb1608CounterCountsAndResets) {
  FakeUniversalLibrary ul;
  auto* daq = Make<CInstMCDAQ>(1031);
  Probe* sink = Watch(daq);
  ul.count = 513;
  daq->OnTick();
  EXPECT_EQ(daq->R2L_GetInt(0, Mc1608Pins::Out::kCounter), 513);
  Fire(daq, Mc1608Pins::In::kCounterReset);
  // The log is cleared after the reset trigger, so the load expected below has to come from the
  // tick: the trigger itself does not send it.
  ul.calls.clear();
  daq->OnTick();
  EXPECT_EQ(ul.Calls("cbC"), Texts{"cbCLoad 0 1 0"});
  EXPECT_EQ(daq->R2L_GetInt(0, Mc1608Pins::Out::kCounter), 0);
  std::vector<int> counter;
  for (int i : sink->FiredInputs()) {
    if (i == Mc1608Pins::Out::kCounter) counter.push_back(i);
  }
  // One firing for the change from 0 to 513 and one for the change back to 0.
  EXPECT_EQ(counter.size(), 2u);
}

TEST_F(McDaq, UsbTempScalesRangesAndVoltageMode) {
  FakeUniversalLibrary ul;
  auto* daq = Make<CInstMCDAQ>(1073);
  Configure(daq, "SF2,SK3,SV4,SN5,SX6,R2:BIP5VOLTS,R5:BIP5VOLTS");
  ul.calls.clear();
  daq->OnTick();
  // Without a 'V' item every channel reads a temperature; range items of channels 0..3 are dropped.
  EXPECT_EQ(ul.Calls("cbVIn").size(), 0u);
  // The third number is the temperature scale: F gives 1, K gives 2, V gives 4 and N gives 5. The
  // unknown letter X leaves channel 6 at 0.
  EXPECT_EQ(ul.Calls("cbTIn"), (Texts{"cbTIn 0 0 0 0", "cbTIn 0 1 0 0", "cbTIn 0 2 1 0", "cbTIn 0 3 2 0",
                                      "cbTIn 0 4 4 0", "cbTIn 0 5 5 0", "cbTIn 0 6 0 0", "cbTIn 0 7 0 0"}));
  EXPECT_EQ(daq->Board().Range(2), 1);
  EXPECT_EQ(daq->Board().Range(5), 0);
  EXPECT_TRUE(ul.Calls("cbC").empty()) << "this board has no counter";
  Configure(daq, "V,R5:BIP2PT5VOLTS");
  ul.temperatures[5] = 1.5f;
  ul.temperatures[1] = 21.25f;
  ul.calls.clear();
  daq->OnTick();
  // "V" switches channels 4..7 to voltage reads, with the range code as third number. Channel 5
  // has code 2 from its item, the others have 1.
  EXPECT_EQ(ul.Calls("cbVIn"), (Texts{"cbVIn 0 4 1 0", "cbVIn 0 5 2 0", "cbVIn 0 6 1 0", "cbVIn 0 7 1 0"}));
  // The fake serves voltage reads from the same temperatures array, so this 1.5 is a voltage,
  // while channel 1 below is still a temperature.
  EXPECT_FLOAT_EQ(daq->R2L_GetFloat(0, MCP::Out::kFirstAnalog + 5), 1.5f);
  EXPECT_FLOAT_EQ(daq->R2L_GetFloat(0, MCP::Out::kFirstAnalog + 1), 21.25f);
}

TEST_F(McDaq, RefreshAppliesTheConfigurationAndFiresEveryOutput) {
  FakeUniversalLibrary ul;
  auto* daq = Make<CInstMCDAQ>(1025);
  // The apply trigger is deliberately not fired: RefreshLinks must pick up the "D" by itself, and
  // fire outputs whose values have not changed.
  SetText(daq, MCP::In::kConfig, "D");
  Probe* sink = Watch(daq);
  daq->RefreshLinks();
  EXPECT_FALSE(daq->Board().SingleEnded());
  EXPECT_EQ(sink->FiredInputs().size(), static_cast<size_t>(daq->GetOutputCount()));
}

TEST_F(McDaq, DrawsTerminalNumbersBesideTheOutputs) {
  const struct {
    int type;
    float shift;
    int rows;
  } boards[] = {{1025, 0, 25}, {1031, 0, 17}, {1073, 16, 8}};
  for (const auto& board : boards) {
    auto* daq = Make<CInstMCDAQ>(board.type);
    // Rows are two units high and start one unit above the first analogue pin; for type 1073 they
    // start 16 units, or eight rows, lower.
    const float top = daq->GetOutputAt(MCP::Out::kFirstAnalog)->GetPinY() - 1.0f + board.shift;
    const auto [first, last] = InkedRows(daq);
    EXPECT_GE(first, top) << board.type;
    EXPECT_LE(last, top + 2.0f * board.rows) << board.type;
    // Ink must reach into the last row. With 25 rows, the lowest ink lies more than 48 and at most
    // 50 units below the top.
    EXPECT_GT(last, top + 2.0f * board.rows - 2.0f) << board.type;
  }
}

}  // namespace
