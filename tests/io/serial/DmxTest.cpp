#include <algorithm>
#include <mutex>
#include <set>

#include "io/base/DllChecks.h"
#include "io/serial/InstDMX.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace DP = DmxPins;

// What the fake interface saw, shared with the test (the port itself belongs to the output).
struct DmxWire {
  std::mutex lock;
  std::vector<std::string> calls;  // configuration steps, opens and closes
  std::vector<std::vector<uint8_t>> frames;  // the last few frames
  size_t frameCount = 0;
  std::string lastFrameSteps;      // the steps of the frame being sent
  std::vector<int> pauses;         // the first ones in ms, as the injected clock was asked
  std::set<int> present{0};        // device indices that open
  std::string failAt;              // a configuration step that fails
};
DmxWire* g_wire = nullptr;

class CFakeDmxPort : public IDmxPort {
 public:
  bool Open(int index) override { return Step("open " + std::to_string(index), g_wire->present.count(index) > 0); }
  bool Reset() override { return Step("reset"); }
  bool SetBaudRate(int baud) override { return Step("baud " + std::to_string(baud)); }
  bool SetLine8N2() override { return Step("8N2"); }
  bool SetNoFlowControl() override { return Step("no flow control"); }
  bool ClearRts() override { return Step("rts off"); }
  bool Purge() override { return Step("purge"); }
  bool SetBreak(bool on) override {
    std::lock_guard<std::mutex> hold(g_wire->lock);
    g_wire->lastFrameSteps += on ? "B" : "b";
    return true;
  }
  bool Write(const uint8_t* bytes, size_t count) override {
    std::lock_guard<std::mutex> hold(g_wire->lock);
    if (count == 1) {
      g_wire->lastFrameSteps += "S" + std::to_string(bytes[0]);
    } else {
      g_wire->lastFrameSteps += "D" + std::to_string(count);
      // The fake clock does not wait, so frames come fast: only the last few are kept.
      if (g_wire->frames.size() == 4) g_wire->frames.erase(g_wire->frames.begin());
      g_wire->frames.emplace_back(bytes, bytes + count);
      if (++g_wire->frameCount <= 4) g_wire->calls.push_back("frame " + g_wire->lastFrameSteps);
      g_wire->lastFrameSteps.clear();
    }
    return true;
  }
  void Close() override { Step("close"); }

 private:
  bool Step(const std::string& step, bool ok = true) {
    std::lock_guard<std::mutex> hold(g_wire->lock);
    g_wire->calls.push_back(step);
    return ok && step != g_wire->failAt;
  }
};

void FakePause(int ms) {
  {
    std::lock_guard<std::mutex> hold(g_wire->lock);
    if (g_wire->pauses.size() < 16) g_wire->pauses.push_back(ms);
  }
  std::this_thread::yield();
}

class Dmx : public IoTest {
 public:
  void SetUp() override {
    g_wire = &wire;
    previousMaker = SetDmxPortMaker([] { return std::make_unique<CFakeDmxPort>(); });
    previousPause = CDmxOutput::SetPause(&FakePause);
    dmx = Make<CInstDMX>(1064);
    ASSERT_NE(dmx, nullptr);
    index = FeedInt(dmx, DP::In::kIndex, 0);
    channels = FeedString(dmx, DP::In::kChannels, "");
    sink = Watch(dmx);
  }
  void TearDown() override {
    if (dmx) {
      root->GetContents()->RemoveChild(dmx);
      delete dmx;
    }
    SetDmxPortMaker(previousMaker);
    CDmxOutput::SetPause(previousPause);
    g_wire = nullptr;
  }
  std::string Status() { return dmx->R2L_GetString(0, DP::Out::kStatus).str(); }
  size_t Frames() {
    std::lock_guard<std::mutex> hold(wire.lock);
    return wire.frameCount;
  }
  // Waits for a frame that started after now and answers it.
  std::vector<uint8_t> NextFrame() {
    const size_t seen = Frames();
    PumpUntil([&] { return Frames() > seen + 1; }, 5000);
    std::lock_guard<std::mutex> hold(wire.lock);
    return wire.frames.back();
  }

  DmxWire wire;
  DmxPortMaker previousMaker;
  CDmxOutput::Pause previousPause = nullptr;
  CInstDMX* dmx = nullptr;
  Probe *index = nullptr, *channels = nullptr, *sink = nullptr;
};

}  // namespace

TEST_F(Dmx, OpensWithTheLineSettingsAndSendsFrames) {
  EXPECT_EQ(Status(), "Not Connected");
  EXPECT_EQ(dmx->GetRequiredDlls(), 256u);
  EXPECT_TRUE(CheckFtdiDll(false, false));
  Fire(dmx, DP::In::kOpen);
  EXPECT_EQ(Status(), "Connected");
  ASSERT_TRUE(PumpUntil([&] { return Frames() >= 3; }, 5000));
  {
    std::lock_guard<std::mutex> hold(wire.lock);
    const std::vector<std::string> head(wire.calls.begin(), wire.calls.begin() + 9);
    EXPECT_EQ(head, (std::vector<std::string>{"open 0", "reset", "baud 250000", "8N2", "no flow control", "rts off",
                                              "purge", "frame BbS0D512", "frame BbS0D512"}));
    // The settle pause before the first frame, then one frame pause after each frame.
    ASSERT_GE(wire.pauses.size(), 3u);
    EXPECT_EQ(wire.pauses[0], 1000);
    EXPECT_EQ(wire.pauses[1], 30);
    EXPECT_EQ(wire.pauses[2], 30);
  }
  Fire(dmx, DP::In::kClose);
  EXPECT_EQ(Status(), "Not Connected");
  std::lock_guard<std::mutex> hold(wire.lock);
  EXPECT_EQ(wire.calls.back(), "close");
}

TEST_F(Dmx, ChannelValuesFromHexText) {
  // Set before opening, the values are sent once the device opens.
  channels->text = "FF00";
  Fire(dmx, DP::In::kSend);
  Fire(dmx, DP::In::kOpen);
  std::vector<uint8_t> frame = NextFrame();
  ASSERT_EQ(frame.size(), 512u);
  EXPECT_EQ(frame[0], 255);
  EXPECT_EQ(frame[1], 0);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 0), 511);

  // Past 1024 characters the text counts no further; an odd last digit counts neither.
  std::string text;
  for (int k = 0; k < 512; ++k) text += k % 2 ? "7F" : "01";
  channels->text = (text + "AABBC").c_str();
  Fire(dmx, DP::In::kSend);
  frame = NextFrame();
  EXPECT_EQ(frame[0], 0x01);
  EXPECT_EQ(frame[511], 0x7F);
  channels->text = "12G4";
  Fire(dmx, DP::In::kSend);
  frame = NextFrame();
  EXPECT_EQ(frame[0], 0x12);
  EXPECT_EQ(frame[1], 0);  // no digit where the pair starts
  EXPECT_EQ(frame[2], 0);  // channels beyond the text are 0
}

TEST_F(Dmx, FailuresShowNotFound) {
  struct Case {
    int index;
    std::string failAt;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {3, "", {"open 3"}},
      {0, "reset", {"open 0", "reset", "close"}},
      {0, "baud 250000", {"open 0", "reset", "baud 250000", "close"}},
      {0, "8N2", {"open 0", "reset", "baud 250000", "8N2", "close"}},
      {0, "no flow control", {"open 0", "reset", "baud 250000", "8N2", "no flow control", "close"}},
  };
  for (const Case& c : cases) {
    {
      std::lock_guard<std::mutex> hold(wire.lock);
      wire.calls.clear();
      wire.failAt = c.failAt;
    }
    index->number = c.index;
    Fire(dmx, DP::In::kOpen);
    EXPECT_EQ(Status(), "Not found or In Use") << c.failAt;
    std::lock_guard<std::mutex> hold(wire.lock);
    EXPECT_EQ(wire.calls, c.calls) << c.failAt;
    EXPECT_EQ(wire.frameCount, 0u);
  }
  // A later open with a valid index works, and opening again closes the first connection.
  wire.failAt.clear();
  index->number = 0;
  Fire(dmx, DP::In::kOpen);
  EXPECT_EQ(Status(), "Connected");
  Fire(dmx, DP::In::kOpen);
  EXPECT_EQ(Status(), "Connected");
  std::lock_guard<std::mutex> hold(wire.lock);
  const auto close = std::find(wire.calls.begin(), wire.calls.end(), "close");
  ASSERT_NE(close, wire.calls.end());
  EXPECT_NE(std::find(close, wire.calls.end(), "open 0"), wire.calls.end());
}

TEST_F(Dmx, WithoutAnInterfaceTheLibraryFindsNone) {
  SetDmxPortMaker(nullptr);
  Fire(dmx, DP::In::kOpen);
  EXPECT_EQ(Status(), "Not found or In Use");
}
