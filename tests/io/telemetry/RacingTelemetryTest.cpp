#include <unistd.h>

#include <atomic>

#include "io/telemetry/InstRacing.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace RP = RacingPins;

// A component reading the block of a python3 writer (mmap on /dev/shm), under a name of the test's
// own given through the user setting.
class RacingTelemetry : public IoTest {
 public:
  void SetUp() override {
    static std::atomic<int> serial{0};
    name = "tw_racing_" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
    ::setenv("TW_IRSDK_MAP", ("/" + name).c_str(), 1);
    ASSERT_TRUE(writer.Started());
  }
  void TearDown() override {
    synth.reset();  // the reader stops with its component
    writer.Ask("close");
    ::unsetenv("TW_IRSDK_MAP");
  }
  CInstRacing* Make() {
    auto* racing = ValuesTest::Make<CInstRacing>(1090);
    run = FeedBool(racing, RP::In::kRun, false);
    sink = Watch(racing);
    return racing;
  }
  void Run(CInstRacing* racing, bool on) {
    run->flag = on;
    Fire(racing, RP::In::kRun);
  }
  // The text with its line ends as '|', as the writer answers.
  static std::string Text(CInstRacing* racing) {
    std::string text = racing->R2L_GetString(0, RP::Out::kText).GetString();
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.replace(at, 2, "|");
    return text;
  }
  // Writes samples of rising tick counts from `tick` on until the component shows one's text;
  // answers the tick count shown (0: none within the tries).
  int WriteUntilShown(CInstRacing* racing, int tick, int tries = 60) {
    for (int k = 0; k < tries; ++k, ++tick) {
      const std::string expected = writer.Ask("sample " + std::to_string(tick));
      if (PumpUntil([&] { return Text(racing) == expected; }, 100)) return tick;
    }
    return 0;
  }
  // Pumps long enough for the reader to have polled several times.
  void Polls() { PumpUntil([] { return false; }, 120); }

  std::string name;
  PeerProcess writer{{"/usr/bin/python3", "-u", TW_IO_TELEMETRY_WRITER}};
  Probe* run = nullptr;
  Probe* sink = nullptr;
};

}  // namespace

TEST_F(RacingTelemetry, WithoutTheBlockTheReaderKeepsTryingUntilStopped) {
  CInstRacing* racing = Make();
  EXPECT_EQ(racing->GetTypeName(), "iRacing");
  Run(racing, true);
  Polls();
  EXPECT_TRUE(racing->IsReading());
  EXPECT_FALSE(racing->R2L_GetBoolean(0, RP::Out::kConnected));
  // Input 0 false stops a reader that never connected as well.
  Run(racing, false);
  EXPECT_FALSE(racing->IsReading());
  EXPECT_TRUE(sink->fired.empty());
}

TEST_F(RacingTelemetry, EveryVariableIsWrittenAndARestartWaitsForNewerTicks) {
  ASSERT_EQ(writer.Ask("open " + name), "ok");
  CInstRacing* racing = Make();
  Run(racing, true);
  // The first new sample only sizes the buffer: a text comes with the second at the earliest.
  const int shown = WriteUntilShown(racing, 1);
  ASSERT_GE(shown, 2);
  EXPECT_TRUE(racing->R2L_GetBoolean(0, RP::Out::kConnected));
  EXPECT_EQ(sink->FiredInputs().front(), RP::Out::kConnected);
  // A restart drops every tick count to 0: that gives nothing, and the lower count the reader
  // finds becomes its last one, so the counts written from 1 on show again soon. The count before
  // the restart is far above them, so a reader that kept it would wait for a higher one; whether
  // the reader polled between the restart and sample 1 or a few samples later does not matter.
  const int high = WriteUntilShown(racing, 50);
  ASSERT_GE(high, 50);
  const std::string before = Text(racing);
  ASSERT_EQ(writer.Ask("restart"), "ok");
  Polls();
  EXPECT_EQ(Text(racing), before);
  const int again = WriteUntilShown(racing, 1);
  ASSERT_GT(again, 0);
  EXPECT_LT(again, high);
}

TEST_F(RacingTelemetry, DamagedCountsAndOffsetsReadNothingOutsideTheMapping) {
  ASSERT_EQ(writer.Ask("open " + name), "ok");
  CInstRacing* racing = Make();
  Run(racing, true);
  int tick = WriteUntilShown(racing, 1);
  ASSERT_GT(tick, 0);
  // Header damage: no new sample is taken while it lasts. Buffers start at 2048, 64 bytes each,
  // and the newest buffer's data offset is at 52 + 16 * (tick % 3).
  struct Damage {
    const char* poke;
    const char* repair;
  };
  const Damage header[] = {
      {"poke 32 <i 5", "poke 32 <i 3"},               // more than four buffers
      {"poke 32 <i 0", "poke 32 <i 3"},
      {"poke 32 <i -1", "poke 32 <i 3"},
      {"poke 36 <i 2147483647", "poke 36 <i 64"},     // a sample longer than the mapping
      {"poke 36 <i 0", "poke 36 <i 64"},
  };
  for (const Damage& d : header) {
    const std::string shown = Text(racing);
    ASSERT_EQ(writer.Ask(d.poke), "ok");
    writer.Ask("sample " + std::to_string(++tick));
    Polls();
    EXPECT_EQ(Text(racing), shown) << d.poke;
    writer.Ask(d.repair);
    tick = WriteUntilShown(racing, tick + 1);
    ASSERT_GT(tick, 0) << d.poke;
  }
  // A data offset past the mapping, or negative: the sample is not copied. The offset is damaged
  // before the sample's tick count goes up, so the reader never sees that tick with a sound offset.
  for (int offset : {4090, 4096 - 63, -64}) {
    const std::string shown = Text(racing);
    const int next = ++tick;
    writer.Ask("poke " + std::to_string(52 + 16 * (next % 3)) + " <i " + std::to_string(offset));
    writer.Ask("sample " + std::to_string(next));
    Polls();
    EXPECT_EQ(Text(racing), shown) << offset;
    writer.Ask("poke " + std::to_string(52 + 16 * (next % 3)) + " <i " + std::to_string(2048 + 64 * (next % 3)));
    tick = WriteUntilShown(racing, tick + 1);
    ASSERT_GT(tick, 0) << offset;
  }

  // Variable damage: each entry is 144 bytes from 112; type, offset and count at 0, 4 and 8, the
  // name at 16. Bad entries are left out, names end within 32 bytes, texts within their count.
  auto textAfter = [&](const std::string& poke) {
    EXPECT_EQ(writer.Ask(poke), "ok");
    writer.Ask("sample " + std::to_string(++tick));
    PumpUntil([] { return false; }, 150);
    writer.Ask("sample " + std::to_string(++tick));
    std::string shown;
    PumpUntil(
        [&] {
          shown = Text(racing);
          return shown.find("Driver " + std::to_string(tick)) != std::string::npos ||
                 shown.find("Dri,") != std::string::npos || shown == "{||}|";
        },
        2000);
    return shown;
  };
  const int lapCount = 112 + 144 * 2 + 8;
  std::string shown = textAfter("poke " + std::to_string(lapCount) + " <i 1000");
  EXPECT_EQ(shown.find("LapTimes"), std::string::npos) << shown;
  EXPECT_NE(shown.find("|\"Warnings\"=>"), std::string::npos) << shown;
  writer.Ask("poke " + std::to_string(lapCount) + " <i 3");
  shown = textAfter("poke " + std::to_string(112 + 144 * 2 + 4) + " <i 60");  // 60 + 3 * 4 > 64
  EXPECT_EQ(shown.find("LapTimes"), std::string::npos) << shown;
  writer.Ask("poke " + std::to_string(112 + 144 * 2 + 4) + " <i 8");
  shown = textAfter("poke " + std::to_string(112 + 144 * 1) + " <i 9");  // an unknown type
  EXPECT_EQ(shown.find("Gear"), std::string::npos) << shown;
  writer.Ask("poke " + std::to_string(112 + 144 * 1) + " <i 2");
  // A name without its terminator is cut at 32 bytes.
  writer.Ask("fill " + std::to_string(112 + 16) + " 64 78");
  shown = textAfter("poke " + std::to_string(112 + 144 * 6 + 8) + " <i 3");  // Driver: 3 characters
  EXPECT_EQ(shown.rfind("{|\"" + std::string(32, 'N') + "\"=>", 0), 0u) << shown;
  EXPECT_NE(shown.find("\"Driver\"=>Dri,"), std::string::npos) << shown;
  // Counts and offsets of the variable table itself past the mapping.
  shown = textAfter("poke 24 <i 1000000");
  EXPECT_NE(shown.find("\"Wheels\"=>"), std::string::npos) << shown;
  shown = textAfter("poke 28 <i 4000");
  EXPECT_EQ(shown, "{||}|");
  shown = textAfter("poke 28 <i 112");
  EXPECT_NE(shown.find("\"Wheels\"=>"), std::string::npos) << shown;
  shown = textAfter("poke 28 <i -200");
  EXPECT_EQ(shown, "{||}|");
}

TEST_F(RacingTelemetry, ALostConnectionEndsTheReaderAndRunningAgainRestartsIt) {
  ASSERT_EQ(writer.Ask("open " + name), "ok");
  CInstRacing* racing = Make();
  Run(racing, true);
  int tick = WriteUntilShown(racing, 1);
  ASSERT_GT(tick, 0);
  sink->fired.clear();
  writer.Ask("status 0");
  EXPECT_TRUE(PumpUntil([&] { return !racing->R2L_GetBoolean(0, RP::Out::kConnected); }, 2000));
  EXPECT_TRUE(PumpUntil([&] { return !racing->IsReading(); }, 2000));
  EXPECT_EQ(sink->FiredInputs(), std::vector<int>{RP::Out::kConnected});
  writer.Ask("status 1");
  Run(racing, true);
  EXPECT_TRUE(racing->IsReading());
  tick = WriteUntilShown(racing, tick + 1);
  EXPECT_GT(tick, 0);
  EXPECT_TRUE(racing->R2L_GetBoolean(0, RP::Out::kConnected));
  // Switched off and on while connected: the reader stops, then starts again.
  Run(racing, false);
  EXPECT_FALSE(racing->IsReading());
  EXPECT_FALSE(racing->R2L_GetBoolean(0, RP::Out::kConnected));
  Run(racing, true);
  EXPECT_GT(WriteUntilShown(racing, tick + 1), 0);
}
