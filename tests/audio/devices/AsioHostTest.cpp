// The ASIO host over a fake driver switched by hand: sample conversions, channel caps, every open
// failure with its box, pause and start, the message callback and the reset request.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/AsioSampleConversion.h"
#include "platform/audiodev/AsioDriverCatalog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"
#include "tests/audio/devices/FakeAsioDriver.h"

namespace {

// The cast cuts each int to its low eight bits, so the hex literals in the tables can stand as
// they are.
std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
  std::vector<uint8_t> out;
  for (int b : list) out.push_back(static_cast<uint8_t>(b));
  return out;
}

// One float and the bytes it must become. The length of expected is the sample size of the type
// plus the guard, so it also sets how large the output buffer is.
struct ToDriverCase {
  int type;
  float value;
  std::vector<uint8_t> expected;  // little-endian, then the untouched guard bytes 0xAB
};

// The expected bytes fix the scale at 32767 for 16 bits, with the fraction cut off: 0.5 x 32767 =
// 16383.5 becomes 16383, bytes ff 3f, and -1 becomes -32767, bytes 01 80, not the lowest possible
// value. Type 19 takes the float's own bits, so 1.5 passes through unclamped.
TEST(AsioConversion, FloatsBecomeDriverSamplesClampedAtFullScale) {
  const std::vector<ToDriverCase> cases = {
      {16, 1.0f, Bytes({0xff, 0x7f, 0xab})},        {16, 1.5f, Bytes({0xff, 0x7f, 0xab})},
      {16, -1.0f, Bytes({0x01, 0x80, 0xab})},       {16, 0.5f, Bytes({0xff, 0x3f, 0xab})},
      {17, 1.0f, Bytes({0xff, 0xff, 0x7f, 0xab})},  {17, 1.5f, Bytes({0xff, 0xff, 0x7f, 0xab})},
      {17, -1.0f, Bytes({0x01, 0x00, 0x80, 0xab})}, {18, 1.0f, Bytes({0xff, 0xff, 0xff, 0x7f, 0xab})},
      {18, 1.5f, Bytes({0xff, 0xff, 0xff, 0x7f, 0xab})}, {18, -1.0f, Bytes({0x01, 0x00, 0x00, 0x80, 0xab})},
      {19, 1.5f, Bytes({0x00, 0x00, 0xc0, 0x3f, 0xab})},
      // Unsupported types: silence of their size (24-bit big-endian: 3 bytes), unknown: nothing.
      {1, 0.7f, Bytes({0x00, 0x00, 0x00, 0xab})},  {20, 0.7f, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xab})},
      {21, 0.7f, Bytes({0xab, 0xab})},
  };
  for (const ToDriverCase& c : cases) {
    // Filled with the guard value beforehand, so a write past the sample's size shows up as a
    // changed last byte, and for type 21 any write at all does.
    std::vector<uint8_t> out(c.expected.size(), 0xab);
    FloatToAsio(c.type, &c.value, out.data(), 1);
    EXPECT_EQ(out, c.expected) << "type " << c.type << " value " << c.value;
  }
}

// This direction divides by the full power of two, unlike the other one: 0x8000 is -32768, and
// -32768 / 32768 gives exactly -1, while 0x4000 gives 0.5. Types 0 and 2 have no conversion here
// and must give 0.
TEST(AsioConversion, DriverSamplesBecomeFloats) {
  struct Case {
    int type;
    std::vector<uint8_t> bytes;
    float expected;
  };
  const std::vector<Case> cases = {
      {16, Bytes({0x00, 0x80}), -1.0f},        {16, Bytes({0x00, 0x40}), 0.5f},
      {17, Bytes({0x00, 0x00, 0x80}), -1.0f},  {17, Bytes({0x00, 0x00, 0x40}), 0.5f},
      {18, Bytes({0x00, 0x00, 0x00, 0xc0}), -0.5f}, {19, Bytes({0x00, 0x00, 0xc0, 0x3f}), 1.5f},
      {0, Bytes({0xff, 0x7f}), 0.0f},          {2, Bytes({0x7f, 0xff, 0xff, 0xff}), 0.0f},
  };
  for (const Case& c : cases) {
    // A start value that no case expects, so the cases expecting 0 prove that silence is really
    // written.
    float out = 123.0f;
    AsioToFloat(c.type, c.bytes.data(), &out, 1);
    EXPECT_EQ(out, c.expected) << "type " << c.type;
  }
}

// The host is one instance shared by all these tests, so whatever a test opens or pauses has to be
// undone before the next one runs.
class AsioHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state = InstallFakeAsioDriver("Fake A");
    other = InstallFakeAsioDriver("Fake B");
    // Looked up by name because the catalogue holds more than the fakes; the built-in entry comes
    // before them.
    index = IndexOf("Fake A");
  }
  void TearDown() override {
    // The host lets its driver go before the catalogue entries are removed. The pause count is
    // then brought down to zero, since a test may end with a pause still held and the next start
    // would wait for it.
    host.Close();
    while (host.GetPauseCount() > 0) host.Resume();
    RemoveAsioDriver("Fake A");
    RemoveAsioDriver("Fake B");
  }
  // Position in the driver catalogue, which is also the index OpenDriver takes; -1 when the name
  // is not listed.
  static int IndexOf(const std::string& name) {
    const auto entries = GetAsioDriverEntries();
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].name == name) return static_cast<int>(i);
    return -1;
  }

  CAsioHost& host = CAsioHost::Instance();
  MessageBoxRecorder boxes;
  // Held by shared pointer, so the counters can still be read after the host has released the
  // driver.
  std::shared_ptr<SFakeAsioState> state;
  std::shared_ptr<SFakeAsioState> other;
  int index = -1;
};

TEST_F(AsioHostTest, DriverNamesListTheBuiltInDriverFirstAndCutLongNames) {
  std::vector<CString> names;
  host.GetDriverNames(names);
  // The built-in driver and the two fakes; other entries may be present, hence no exact count.
  ASSERT_GE(names.size(), 3u);
  EXPECT_STREQ(names[0].GetString(), "JACK");
  EXPECT_STREQ(names[static_cast<size_t>(index)].GetString(), "Fake A");
  // Six bytes hold two letters, the three dots and the terminator, so "Fake A" is cut to "Fa...".
  char small[6];
  EXPECT_EQ(host.Drivers().GetDriverName(index, small, sizeof small), 0);
  EXPECT_STREQ(small, "Fa...");
  EXPECT_EQ(host.Drivers().GetDriverName(99, small, sizeof small), CAsioDriverList::kNoSuchDriver);
  // The index is valid here, so the error code can only come from the null buffer.
  EXPECT_EQ(host.Drivers().GetDriverName(index, nullptr, 4), CAsioDriverList::kNullPointer);
}

TEST_F(AsioHostTest, ChannelCountsAreLimitedTo32AndChannelsAreNamed) {
  state->inputs = 40;
  state->outputs = 64;
  ASSERT_TRUE(host.OpenDriver(index, nullptr));
  EXPECT_EQ(host.GetInputCount(), 32);
  EXPECT_EQ(host.GetOutputCount(), 32);
  // Buffers are created for the limited counts only: 32 inputs and 32 outputs, not the 104
  // channels the driver offers.
  EXPECT_EQ(state->createCount, 64);
  EXPECT_STREQ(host.GetInputChannelName(0).GetString(), "Fake In 1");
  // Index 31 is the last channel within the limit; indexes count from 0 while the fake's names
  // count from 1.
  EXPECT_STREQ(host.GetOutputChannelName(31).GetString(), "Fake Out 32");
  EXPECT_EQ(host.GetPreferredBufferSize(), 64);
  host.Close();
  // Closing empties the counts and names, so nothing of the old driver is reported afterwards.
  EXPECT_EQ(host.GetInputCount(), 0);
  EXPECT_TRUE(host.GetInputChannelName(0).IsEmpty());
  EXPECT_EQ(state->alive, 0);
}

TEST_F(AsioHostTest, EveryOpenFailureShowsItsTextAndLeavesTheHostClosed) {
  struct Case {
    const char* failAt;
    int preferred;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"init", 64, "ASIO Error: Couldn't initialise driver"},
      {"channels", 64, "ASIO Error: getChannels call failed"},
      {"buffersize", 64, "ASIO Error: getBufferSize call failed"},
      // A block larger than the components' channel buffers is refused the same way.
      {"", 32769, "ASIO Error: getBufferSize call failed"},
      {"samplerate", 64, "ASIO Error: getSampleRate call failed"},
      {"create", 64, "ASIO Error: Failed to create buffers"},
  };
  for (const Case& c : cases) {
    boxes.Clear();
    // Names the step at which the fake gives up; an empty string lets the steps pass, so only the
    // block size can cause the refusal.
    state->failAt = c.failAt;
    state->preferred = c.preferred;
    EXPECT_FALSE(host.OpenDriver(index, nullptr)) << c.text;
    // Exactly one box per failed open: a failing step must not lead to a second message from the
    // steps after it.
    ASSERT_EQ(boxes.Texts().size(), 1u) << c.text;
    EXPECT_EQ(boxes.Texts()[0], c.text);
    // Masked, so the button flags of the box do not matter to the check.
    EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONERROR, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_EQ(host.GetOpenIndex(), -1);
    EXPECT_EQ(state->alive, 0) << "the driver is released after " << c.text;
  }
  boxes.Clear();
  // An index outside the list fails before there is a driver to initialise, and has its own text.
  EXPECT_FALSE(host.OpenDriver(99, nullptr));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"ASIO Error: Couldn't open driver"});
  boxes.Clear();
  host.ShowControlPanel();
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"ASIO Error: No driver open"});
  // A start failure is apart from the open failures: OpenDriver succeeds without a box and only
  // StartDriver reports.
  state->failAt = "start";
  state->preferred = 64;
  boxes.Clear();
  ASSERT_TRUE(host.OpenDriver(index, nullptr));
  EXPECT_FALSE(host.StartDriver());
  // The texts are compared exactly, and this one has a space before the colon where the others
  // have none.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"ASIO Error : Couldn't start audio stream"});
}

TEST_F(AsioHostTest, ReopeningKeepsTheDriverAndAnotherDriverReplacesIt) {
  ASSERT_TRUE(host.OpenDriver(index, nullptr));
  // Opening the index that is already open succeeds without a new driver object or a second init,
  // as both counters staying at 1 show.
  ASSERT_TRUE(host.OpenDriver(index, nullptr));
  EXPECT_EQ(state->inits, 1);
  EXPECT_EQ(state->created, 1);
  // A different index stops and releases the open driver, so only the new one is left alive.
  ASSERT_TRUE(host.OpenDriver(IndexOf("Fake B"), nullptr));
  EXPECT_EQ(state->alive, 0);
  EXPECT_GE(state->stops, 1);
  EXPECT_EQ(other->alive, 1);
}

TEST_F(AsioHostTest, StartWhilePausedWaitsForTheLastResume) {
  ASSERT_TRUE(host.OpenDriver(index, nullptr));
  host.Pause();
  host.Pause();
  // Returns true although nothing has started: the request is remembered and carried out when the
  // pause count returns to 0. Two pauses therefore need two resumes.
  EXPECT_TRUE(host.StartDriver());
  EXPECT_EQ(state->starts, 0);
  host.Resume();
  EXPECT_EQ(state->starts, 0);
  host.Resume();
  EXPECT_EQ(state->starts, 1);
  EXPECT_TRUE(state->running);
  host.Resume();  // without a matching pause
  EXPECT_EQ(host.GetPauseCount(), 0);
  // This works only because the extra resume left the count at 0. Had it gone to -1, this pause
  // would bring it to 0 and the driver would keep running.
  host.Pause();
  EXPECT_FALSE(state->running);
}

TEST_F(AsioHostTest, BufferSwitchWritesOnlyTheNamedHalfOfEachOutput) {
  state->inputs = 1;
  state->outputs = 2;
  state->inputTypes = {16};
  state->outputTypes = {17, 21};
  ASSERT_TRUE(host.OpenDriver(index, nullptr));
  // One input and two outputs, inputs first. The storage has two halves per buffer, so half h of
  // buffer b is at 2 * b + h, and the first output's halves are at 2 and 3.
  ASSERT_EQ(state->buffers.size(), 3u);
  // No engine runs ASIO: the block is silence, written into half 1 only, within its size.
  state->callbacks.bufferSwitch(1, true);
  const auto& half0 = state->storage[2 * 1 + 0];
  const auto& half1 = state->storage[2 * 1 + 1];
  // Type 17 takes three bytes a sample, so a block of 64 frames fills 192 bytes and byte 192 must
  // still hold the guard value.
  for (size_t k = 0; k < 64 * 3; ++k) ASSERT_EQ(half1[k], 0) << k;
  EXPECT_EQ(half1[64 * 3], 0xab);
  EXPECT_EQ(half0[0], 0xab);
  // An output of an unknown type is left alone.
  EXPECT_EQ(state->storage[2 * 2 + 1][0], 0xab);
}

// Collects the command numbers a window receives. It returns false for every message, so it only
// watches and does not claim them as handled.
class Recorder : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_COMMAND) commands.push_back(static_cast<int>(m.wParam));
    return false;
  }
  std::vector<int> commands;
};

TEST_F(AsioHostTest, MessagesAnswerAsTheHostSupportsThemAndResetIsPostedAsCommand2011) {
  EXPECT_EQ(CAsioHost::AsioMessage(2, 0, nullptr, nullptr), 2);
  // Selector 1 asks whether the selector given as the second argument is supported. The answers
  // have to agree with what the direct calls below return for 4, 5, 6 and 7.
  for (long supported : {2L, 3L, 5L, 6L}) EXPECT_EQ(CAsioHost::AsioMessage(1, supported, nullptr, nullptr), 1);
  for (long declined : {4L, 7L, 8L}) EXPECT_EQ(CAsioHost::AsioMessage(1, declined, nullptr, nullptr), 0);
  EXPECT_EQ(CAsioHost::AsioMessage(4, 512, nullptr, nullptr), 0);
  EXPECT_EQ(CAsioHost::AsioMessage(5, 0, nullptr, nullptr), 1);
  EXPECT_EQ(CAsioHost::AsioMessage(6, 0, nullptr, nullptr), 1);
  EXPECT_EQ(CAsioHost::AsioMessage(7, 0, nullptr, nullptr), 0);

  Recorder recorder;
  WindowCreateParams params;
  params.rect = CRect(0, 0, 10, 10);
  Window* window = Window::Create(params, &recorder);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(host.OpenDriver(index, window));
  // Sent through the callback table the host gave the driver, as a real driver would. The reset is
  // only posted to the window, so nothing arrives until the loop runs its pending messages.
  EXPECT_EQ(state->callbacks.asioMessage(3, 0, nullptr, nullptr), 1);
  UiLoop::Instance().RunPending();
  EXPECT_EQ(recorder.commands, std::vector<int>{CAsioHost::kResetCommand});
  // The host was opened with this window, so it is closed before the window is destroyed.
  host.Close();
  window->Destroy();
}

}  // namespace
