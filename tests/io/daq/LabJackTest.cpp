#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "io/base/DllChecks.h"
#include "io/daq/InstLabJack.h"
#include "io/daq/LabJackConfig.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/io/daq/DaqTestKit.h"
#include "tests/io/daq/FakeDaq.h"

namespace {

namespace LJP = LabJackPins;
using Texts = std::vector<std::string>;

class LabJack : public DaqTest {
 public:
  // A component of the type, connected to the fake device.
  CInstLabJack* Connected(int typeId, const char* address = "") {
    auto* lj = Make<CInstLabJack>(typeId);
    SetText(lj, LJP::In::kAddress, address);
    Fire(lj, LJP::In::kConnect);
    return lj;
  }
  void ConfigureLines(CInstLabJack* lj, const char* text) {
    SetText(lj, LJP::In::kLineText, text);
    Fire(lj, LJP::In::kApplyLines);
  }
  void ConfigureTimers(CInstLabJack* lj, int offset, const char* text, int counters) {
    SetInt(lj, LJP::In::kPinOffset, offset);
    SetText(lj, LJP::In::kTimerText, text);
    SetInt(lj, LJP::In::kCounters, counters);
    Fire(lj, LJP::In::kApplyTimers);
  }
  static int InType(CInst* inst, int i) { return inst->GetInput(i)->GetDataType(); }
  static int OutType(CInst* inst, int o) { return inst->GetOutputAt(static_cast<int16_t>(o))->GetDataType(); }
  // The text the symbol shows beside an output pin.
  static std::string OutLabel(CInst* inst, int o) {
    CGOStdPrimitivePinLabel* label = PinLabel(inst, false, o);
    return label ? label->GetText().GetString() : "?";
  }
  static std::vector<int> Count(const Probe* sink, int output) {
    std::vector<int> n;
    for (int i : sink->FiredInputs()) {
      if (i == output) n.push_back(i);
    }
    return n;
  }

  FakeLabJack driver;
};

TEST_F(LabJack, OpensOnceAndSendsTheCurrentOutputs) {
  const struct {
    const char* address;
    const char* open;
  } rows[] = {
      {"", "OpenLabJack 3 1 1 1"},  // the first device found
      {"320012345", "OpenLabJack 3 1 320012345 0"},
  };
  for (const auto& row : rows) {
    driver.calls.clear();
    auto* lj = Make<CInstLabJack>(1013);
    SetText(lj, LJP::In::kAddress, row.address);
    SetFloat(lj, LJP::In::kDac0, 7.5f);
    SetFloat(lj, LJP::In::kDac1, -1.0f);
    Probe* sink = Watch(lj);
    Fire(lj, LJP::In::kConnect);
    Fire(lj, LJP::In::kConnect);  // already open: nothing
    EXPECT_EQ(driver.Calls("OpenLabJack"), Texts{row.open});
    EXPECT_EQ(driver.Calls("ePut"), Texts{"ePut 7 2017 0 0 0"});
    // Voltages limited to 0..5 V; the line inputs are still inputs: no digital writes.
    EXPECT_EQ(driver.Calls("eDAC"), (Texts{"eDAC 7 0 5 0", "eDAC 7 1 0 0"}));
    EXPECT_TRUE(driver.Calls("eDO").empty());
    EXPECT_TRUE(lj->R2L_GetBoolean(0, LJP::Out::kConnected));
    EXPECT_EQ(Count(sink, LJP::Out::kConnected).size(), 1u);
    lj->OnTick();
    EXPECT_EQ(Count(sink, LJP::Out::kConnected).size(), 1u) << "the tick finds the flag already set";
  }
}

TEST_F(LabJack, FailedOpenLeavesItDisconnectedAndIgnoresInputs) {
  driver.openResult = 1001;
  auto* lj = Connected(1013);
  EXPECT_FALSE(lj->R2L_GetBoolean(0, LJP::Out::kConnected));
  ConfigureLines(lj, "DO6");
  SetFloat(lj, LJP::In::kDac0, 1.0f);
  Fire(lj, LJP::In::kDac0);
  lj->OnTick();
  EXPECT_EQ(driver.calls, Texts{"OpenLabJack 3 1 1 1"});
}

// Runs first in its own check: without a driver the check fails and warns once.
TEST(LabJackMissing, WarnsOnceAndConnectsNothing) {
  ASSERT_EQ(LabJackDriver(), nullptr);
  EXPECT_FALSE(CheckLabJackDlls(false, false));
  FakeLabJack driver;
  EXPECT_TRUE(CheckLabJackDlls(false, false));
}

class LabJackNoDriver : public DaqTest {};

TEST_F(LabJackNoDriver, ShowsTheWarningOnce) {
  ResetDllCheckWarnings();
  MessageBoxRecorder boxes;
  auto* a = Make<CInstLabJack>(1013);
  auto* b = Make<CInstLabJackLV>(1014);
  Fire(a, LJP::In::kConnect);
  Fire(b, LJP::In::kConnect);
  Fire(a, LJP::In::kConnect);
  EXPECT_EQ(boxes.Texts().size(), 1u);
  EXPECT_FALSE(a->R2L_GetBoolean(0, LJP::Out::kConnected));
  EXPECT_EQ(a->GetRequiredDlls(), static_cast<DllFamily>(kDllLabJack));
}

TEST(LabJackLineText, PiecesSetMasksAndNegativeChannels) {
  const struct {
    const char* text;
    uint32_t input, analog;
    int line, negative;  // a negative channel to check (-1: none)
  } rows[] = {
      {"", 0xFFFFF, 15, -1, 0},                    // no items: the defaults
      {"DI5,DO6", 0xFFFBF, 15, -1, 0},             // digital lines leave the analogue mask
      {"DO2", 0xFFFFB, 11, -1, 0},
      {"DI5,", 0xFFFFF, 15, -1, 0},                // trailing comma: line 0 analogue (already)
      {"DO0,DI1,", 0xFFFFF, 0xD, -1, 0},           // ...and here it takes line 0 back
      {"AI9", 0xFFFFF, 0x20F, -1, 0},
      {"AI17", 0xFFFFF, 15, -1, 0},                // above 15: not an analogue line
      {"AI9-SP", 0xFFFFF, 0x20F, 9, 32},
      {"AI9-SE", 0xFFFFF, 0x20F, 9, 31},
      {"AI9-VR", 0xFFFFF, 0x20F, 9, 30},
      {"AI9-12", 0xFFFFF, 0x20F, 9, 12},
      {"AI9-99999", 0xFFFFF, 0x20F, 9, 32767},    // kept within the 16-bit channel field
      {"AI19-3", 0xFFFFF, 0x800F, 15, 3},          // limited to line 15
      {"A-3", 0xFFFFF, 15, 0, 3},                  // no number before the '-': line 0
      {"DO25,DI-1,DO20", 0xFFFFF, 15, -1, 0},      // lines outside 0..19 ignored
      {" DO 4 , DO5", 0xFFFCF, 15, -1, 0},         // trimmed items
  };
  for (const auto& row : rows) {
    LabJackLineMasks m;
    m.analog = 15;
    for (int16_t& n : m.negative) n = 31;
    m.negative[0] = 7;
    ApplyLabJackLineText(row.text, 15, &m);
    EXPECT_EQ(m.input, row.input) << row.text;
    EXPECT_EQ(m.analog, row.analog) << row.text;
    if (row.line >= 0) {
      EXPECT_EQ(m.negative[row.line], row.negative) << row.text;
    }
  }
}

TEST_F(LabJack, LineConfigurationRetypesPinsAndSendsChangedMasks) {
  auto* lj = Connected(1013);
  driver.calls.clear();
  ConfigureLines(lj, "DI5,DO6");
  EXPECT_EQ(driver.Calls("ePut"), Texts{"ePut 7 2015 0 15 16"});
  // Line 6 drives: its input takes triggers, its output is the second Boolean; line 5 the reverse.
  EXPECT_EQ(InType(lj, LJP::In::kFirstLine + 2), CT_Boolean);
  EXPECT_EQ(OutType(lj, LJP::Out::kLine0 + 6), CT_BooleanDisabled);
  EXPECT_EQ(InType(lj, LJP::In::kFirstLine + 1), CT_BooleanDisabled);
  EXPECT_EQ(OutType(lj, LJP::Out::kLine0 + 5), CT_Boolean);
  Gdiplus::GdiplusStartupOnce();
  Gdiplus::Bitmap bitmap(50, 50, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  lj->Draw(&g, Gdiplus::PointF(1, 1), 4.0f, nullptr);
  // A digital output's output label and every other line's input label take the alternate colour.
  EXPECT_TRUE(Alternate(lj, false, LJP::Out::kLine0 + 6));
  EXPECT_FALSE(Alternate(lj, true, LJP::In::kFirstLine + 2));
  EXPECT_FALSE(Alternate(lj, false, LJP::Out::kLine0 + 5));
  EXPECT_TRUE(Alternate(lj, true, LJP::In::kFirstLine + 1));
  ConfigureLines(lj, "AI9");
  EXPECT_EQ(InType(lj, LJP::In::kFirstLine + 5), CT_FloatDisabled);
  EXPECT_EQ(OutType(lj, LJP::Out::kLine0 + 9), CT_Float);

  // A negative channel alone changes nothing; with a mask change it is sent with the reads.
  driver.calls.clear();
  ConfigureLines(lj, "AI9-SP");
  EXPECT_TRUE(driver.Calls("ePut").empty());
  EXPECT_EQ(lj->Device().NegativeChannel(9), 31);
  ConfigureLines(lj, "AI9-SP,AI10");
  EXPECT_EQ(driver.Calls("ePut"), Texts{"ePut 7 2015 0 1551 16"});
  EXPECT_EQ(lj->Device().NegativeChannel(9), 32);

  // A digital output written only while its line drives.
  driver.calls.clear();
  DriveBool(lj, LJP::In::kFirstLine + 1, true);  // line 5, an input
  EXPECT_TRUE(driver.Calls("eDO").empty());
  DriveBool(lj, LJP::In::kFirstLine + 2, true);  // line 6, an output
  EXPECT_EQ(driver.Calls("eDO"), Texts{"eDO 7 6 1"});
}

TEST_F(LabJack, PollsInOneBatchAndFiresOnlyChanges) {
  auto* lj = Connected(1013);
  ConfigureLines(lj, "DI5,DO6,AI9-SP,AI10");
  Probe* sink = Watch(lj);
  driver.calls.clear();
  driver.lines[0] = 1.25;
  driver.lines[5] = 1.0;
  driver.lines[9] = -0.5;
  driver.temperatureK = 300.5;
  lj->OnTick();
  const Texts polls = driver.Calls("GoOne");
  ASSERT_EQ(polls.size(), 1u);
  // Lines 0-3 and 9-10 analogue (9 against channel 32), 6 is an output, the others digital, then
  // the temperature sensor.
  std::string expected = "GoOne [15 0 31] [15 1 31] [15 2 31] [15 3 31] [30 4 0] [30 5 0] [30 7 0] [30 8 0] "
                         "[15 9 32] [15 10 31]";
  for (int n = 11; n < 20; ++n) expected += Fmt(" [30 %d 0]", n);
  expected += " [10 30 0]";
  EXPECT_EQ(polls[0], expected);
  EXPECT_TRUE(driver.Calls("eTCValues").empty()) << "no timers, no counters";
  EXPECT_FLOAT_EQ(lj->R2L_GetFloat(0, LJP::Out::kTemperature), 27.5f);  // 300.5 - 273.0
  EXPECT_FLOAT_EQ(lj->R2L_GetFloat(0, LJP::Out::kLine0), 1.25f);
  EXPECT_FLOAT_EQ(lj->R2L_GetFloat(0, LJP::Out::kLine0 + 9), -0.5f);
  EXPECT_TRUE(lj->R2L_GetBoolean(0, LJP::Out::kLine0 + 5));
  EXPECT_FALSE(lj->R2L_GetBoolean(0, LJP::Out::kLine0 + 6)) << "an output line reports nothing";
  EXPECT_EQ(sink->FiredInputs(), (std::vector<int>{LJP::Out::kTemperature, LJP::Out::kLine0, LJP::Out::kLine0 + 5,
                                                   LJP::Out::kLine0 + 9}));
  sink->fired.clear();
  lj->OnTick();
  EXPECT_TRUE(sink->FiredInputs().empty());
  driver.lines[5] = 0.0;
  lj->OnTick();
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{LJP::Out::kLine0 + 5});
}

TEST(LabJackTimerText, ClocksModesAndCounts) {
  const struct {
    int offset;
    const char* text;
    int counters;
    int timers, counterCount, base, divisor;
    bool divided;
    int mode0, mode1;
    double value0;
  } rows[] = {
      {4, "2,48/3,PWM8,100,FIRMCOUNTERDEBOUNCE,5", 2, 2, 1, 26, 3, true, 1, 6, 100},
      {4, "2,12,FIRMCOUNTER,1", 0, 1, 0, 21, 0, false, 5, 0, 1},  // four items: one timer
      {4, "1,1,QUAD,2.5", 0, 1, 0, 20, 0, false, 8, 0, 2.5},
      {4, "1,1/,QUAD,0", 0, 1, 0, 23, 0, false, 8, 0, 0},         // '/' without a number
      {4, "1,4/999,SYSTIMERHIGH,0", 1, 1, 1, 24, 255, true, 11, 0, 0},
      {4, "1,48,NOSUCHMODE,0", 0, 1, 0, 22, 0, false, 0, 0, 0},
      {2, "0,48/3", 5, 0, 2, 20, 0, false, 0, 0, 0},              // no timers: nothing more read
      {9, "-2,48,PWM8,1", -1, 0, 0, 20, 0, false, 0, 0, 0},       // a negative count means none
      {9, "", 1, 0, 1, 20, 0, false, 0, 0, 0},
  };
  for (const auto& row : rows) {
    const LabJackTimerSetup s = ParseLabJackTimerText(row.offset, row.text, row.counters);
    EXPECT_EQ(s.pinOffset, std::clamp(row.offset, 4, 8)) << row.text;
    EXPECT_EQ(s.timerCount, row.timers) << row.text;
    EXPECT_EQ(s.counterCount, row.counterCount) << row.text;
    EXPECT_EQ(s.clockBase, row.base) << row.text;
    EXPECT_EQ(s.clockDivisor, row.divisor) << row.text;
    EXPECT_EQ(s.divisorFlag, row.divided) << row.text;
    EXPECT_EQ(s.modes[0], row.mode0) << row.text;
    EXPECT_EQ(s.modes[1], row.mode1) << row.text;
    EXPECT_EQ(s.values[0], row.value0) << row.text;
  }
}

TEST_F(LabJack, DividedClockWithTwoCountersRunsCounterOne) {
  auto* lj = Connected(1013);
  driver.calls.clear();
  ConfigureTimers(lj, 4, "2,48/3,PWM16,100,DUTYCYCLE,0", 2);
  EXPECT_EQ(driver.calls, (Texts{"ePut 7 2015 0 15 16", "eTCConfig 7 T[1 1] C[0 1] 4 26 3 M[0 4] V[100 0]"}));
  for (int line = 4; line <= 6; ++line) {
    EXPECT_EQ(OutType(lj, LJP::Out::kLine0 + line), CT_Int) << line;
    EXPECT_EQ(InType(lj, LJP::In::kFirstLine + line - 4), CT_BooleanDisabled) << line;
  }
  EXPECT_EQ(OutType(lj, LJP::Out::kLine0 + 7), CT_Boolean);

  Gdiplus::GdiplusStartupOnce();
  Gdiplus::Bitmap bitmap(400, 400, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  lj->Draw(&g, Gdiplus::PointF(1, 1), 4.0f, nullptr);
  EXPECT_EQ(OutLabel(lj, LJP::Out::kLine0 + 4), "TIM0");
  EXPECT_EQ(OutLabel(lj, LJP::Out::kLine0 + 5), "TIM1");
  EXPECT_EQ(OutLabel(lj, LJP::Out::kLine0 + 6), "CTR1");
  // Counter and timer lines are no digital outputs: their inputs take the alternate colour.
  EXPECT_FALSE(Alternate(lj, false, LJP::Out::kLine0 + 6));
  EXPECT_TRUE(Alternate(lj, true, LJP::In::kFirstLine + 2));
  EXPECT_EQ(OutLabel(lj, LJP::Out::kLine0 + 7), lj->GetSymbol()->m_outputs[LJP::Out::kLine0 + 7]->m_label.GetString());

  // Timers 0 and 1 on lines 4 and 5, counter 1 on line 6; a reset of counter 1 goes out once.
  driver.timers[0] = 7.9;
  driver.timers[1] = -3.5;
  driver.counters[0] = 99;
  driver.counters[1] = 42;
  SetInt(lj, LJP::In::kReset, 4);
  Fire(lj, LJP::In::kReset);
  Probe* sink = Watch(lj);
  driver.calls.clear();
  lj->OnTick();
  lj->OnTick();
  EXPECT_EQ(driver.Calls("eTCValues"), (Texts{"eTCValues 7 R[1 1] RT[0 0] C[0 1] RC[0 1]",
                                              "eTCValues 7 R[1 1] RT[0 0] C[0 1] RC[0 0]"}));
  EXPECT_EQ(lj->R2L_GetInt(0, LJP::Out::kLine0 + 4), 7);
  EXPECT_EQ(lj->R2L_GetInt(0, LJP::Out::kLine0 + 5), -3);
  EXPECT_EQ(lj->R2L_GetInt(0, LJP::Out::kLine0 + 6), 42);
  EXPECT_EQ(Count(sink, LJP::Out::kLine0 + 6).size(), 1u);
  // Timer lines are not read as lines.
  EXPECT_EQ(driver.Calls("GoOne")[0].find("[30 4 0]"), std::string::npos);

  // Back to no timers: the line outputs leave Int and their labels return.
  ConfigureTimers(lj, 4, "0", 0);
  EXPECT_EQ(OutType(lj, LJP::Out::kLine0 + 4), CT_Boolean);
  lj->Draw(&g, Gdiplus::PointF(1, 1), 4.0f, nullptr);
  EXPECT_EQ(OutLabel(lj, LJP::Out::kLine0 + 4), lj->GetSymbol()->m_outputs[LJP::Out::kLine0 + 4]->m_label.GetString());
}

TEST_F(LabJack, TwinReportsLineZeroAsDigitalInput) {
  auto* lv = Connected(1014);
  ConfigureLines(lv, "DI0");
  EXPECT_EQ(OutType(lv, LJP::Out::kLine0), CT_Boolean);
  EXPECT_EQ(InType(lv, LJP::In::kFirstLine), CT_BooleanDisabled);
  driver.lines[0] = 1.0;
  Probe* sink = Watch(lv);
  lv->OnTick();
  EXPECT_TRUE(lv->R2L_GetBoolean(0, LJP::Out::kLine0));
  EXPECT_EQ(Count(sink, LJP::Out::kLine0).size(), 1u);
  // The twin's default: no analogue lines, so line 1 is read as a digital input.
  EXPECT_NE(driver.Calls("GoOne")[0].find("[30 1 0]"), std::string::npos);
}

TEST_F(LabJack, RemovingClosesTheDevice) {
  auto* lj = Connected(1013);
  Probe* sink = Watch(lj);
  lj->OnRemove();
  EXPECT_FALSE(lj->R2L_GetBoolean(0, LJP::Out::kConnected));
  EXPECT_FALSE(lj->Device().IsOpen());
  driver.calls.clear();
  lj->OnTick();
  EXPECT_TRUE(driver.calls.empty());
  EXPECT_TRUE(sink->FiredInputs().empty());
}

TEST_F(LabJack, DrawsLineNumbersInTheirColour) {
  for (int type : {1013, 1014}) {
    auto* lj = Make<CInstLabJack>(type);
    // Twenty rows of two units from one unit above the pin of line 0.
    const float top = lj->GetOutputAt(LJP::Out::kLine0)->GetPinY() - 1.0f;
    const auto [first, last] = InkedRows(lj);
    EXPECT_GE(first, top) << type;
    EXPECT_LE(last, top + 40.0f) << type;
    EXPECT_GT(last, top + 38.0f) << type << ": the last number sits in the last row";
  }
}

}  // namespace
