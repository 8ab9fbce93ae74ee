// The DirectSound back end over a fake device system on a virtual clock: buffer counts and timer
// periods by rate, refused rates and ids, the stream's error codes, and a stop that lets the
// buffered frames play out.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "audio/devices/DirectSound.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/audio/devices/FakeDsSystem.h"
#include "tests/support/TestSupport.h"

namespace {

// The block count is atomic because the stream's callback raises it while the test polls it. The
// limit is a plain int and has to be set before the stream starts; -1 means no limit.
struct SCounter {
  std::atomic<int> blocks{0};
  int stopAfter = -1;  // blocks after which the callback asks to stop
};

// The limit is tested before anything is written or counted, so the count covers only blocks that
// were filled. Each 256-frame block holds the samples 1 to 512, which makes block starts
// recognisable.
int Ramp(const int16_t*, int16_t* output, int frames, void* user) {
  auto* counter = static_cast<SCounter*>(user);
  if (counter->stopAfter >= 0 && counter->blocks.load() >= counter->stopAfter) return 1;
  for (int k = 0; output && k < 2 * frames; ++k) output[k] = static_cast<int16_t>(k + 1);
  counter->blocks.fetch_add(1);
  return 0;
}

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake.playback = {{"p0", "Fake Out", true, 2}, {"p1", "Second Out", false, 2}};
    fake.capture = {{"c0", "Fake In", true, 2}};
    previous = SetDsSystem(&fake);
    // A list left from another test is dropped: the devices are enumerated again.
    ds.Initialize();
    ds.Terminate();
  }
  void TearDown() override {
    // The stream is stopped first, so nothing still calls into the fake when the previous system
    // is restored and the fixture's members are destroyed.
    ds.Stop();
    ds.Initialize();
    ds.Terminate();
    SetDsSystem(previous);
  }
  CDirectSoundStream* Open(double rate, SCounter* counter) {
    CDirectSoundStream* stream = nullptr;
    // Opens a playback-only stream: no input channels, output device 0 in stereo, 256 frames per
    // block. The counter reaches the callback as its user pointer and must outlive the stream.
    EXPECT_EQ(ds.OpenStream(&stream, -1, 0, 2, nullptr, 0, 2, 2, nullptr, rate, 256, 0, 1, &Ramp, counter), 0);
    return stream;
  }

  CDirectSound& ds = CDirectSound::Instance();
  CFakeDsSystem fake;
  IDsSystem* previous = nullptr;
  MessageBoxRecorder boxes;
};

TEST_F(DirectSoundTest, BufferCountAndTimerPeriodFollowTheRate) {
  struct Case {
    int rate;
    int buffers;
    int periodMs;
  };
  // The counts fit one more than the whole 256-frame buffers in 120 ms: at 192000 that is 23040
  // frames or 90 buffers, giving 91. The periods fit a quarter of the buffers, both rounded down:
  // at 48000, 23 / 4 is 5 buffers, 1280 frames or 26.67 ms, giving 26.
  for (const Case& c : std::vector<Case>{{44100, 21, 29}, {8000, 4, 32}, {48000, 23, 26}, {192000, 91, 29}}) {
    SCounter counter;
    CDirectSoundStream* stream = Open(c.rate, &counter);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(CDirectSound::GetBufferCount(stream), c.buffers) << c.rate;
    EXPECT_EQ(fake.record.bufferFrames, c.buffers * 256) << c.rate;
    ASSERT_EQ(ds.StartStream(stream), 0);
    EXPECT_EQ(CDirectSound::GetTimerPeriod(stream), c.periodMs) << c.rate;
    EXPECT_EQ(fake.record.periodMs, c.periodMs) << c.rate;
    EXPECT_EQ(ds.CloseStream(stream), 0);
  }
}

TEST_F(DirectSoundTest, RatesOutsideTheRangeAndUnknownDevicesAreRefusedWithTheirBoxes) {
  // The two rates lie just below 1000 and just above 200000. The boxes are cleared in each round
  // so that exactly one message is expected.
  for (int rate : {999, 200001}) {
    boxes.Clear();
    EXPECT_FALSE(ds.Start(-1, 0, rate));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"DirectSound Error: The specified sample rate is not supported"});
    EXPECT_FALSE(ds.IsOpen());
  }
  boxes.Clear();
  // Ids start at 0, so the device count is the first id past the end. Two boxes appear in order:
  // the open reports the id, then the start reports its own failure.
  EXPECT_FALSE(ds.Start(-1, ds.CountDevices(), 44100));
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"CDirectSound::OpenStream> invalid device id",
                                                     "DirectSound Error: Direct Sound could not be started"}));
}

TEST_F(DirectSoundTest, OpenStreamChecksItsArgumentsInOrder) {
  CDirectSoundStream* s = nullptr;
  int marker = 0;
  // Each call starts from arguments that would open and spoils one point, so its code belongs to
  // that point. No stream ever runs, which is why a null user pointer is enough for the callback.
  EXPECT_EQ(ds.OpenStream(&s, -1, 0, 2, nullptr, 0, 2, 2, nullptr, 44100, 256, 0, 4, &Ramp, nullptr), -9996);
  EXPECT_EQ(ds.OpenStream(nullptr, -1, 0, 2, nullptr, 0, 2, 2, nullptr, 44100, 256, 0, 1, &Ramp, nullptr), -9989);
  EXPECT_EQ(ds.OpenStream(&s, -1, 0, 2, &marker, 0, 2, 2, nullptr, 44100, 256, 0, 1, &Ramp, nullptr), -10000);
  EXPECT_EQ(ds.OpenStream(&s, -1, 0, 2, nullptr, -1, 2, 2, nullptr, 44100, 256, 0, 1, &Ramp, nullptr), -9997);
  EXPECT_EQ(ds.OpenStream(&s, -1, 2, 2, nullptr, 0, 0, 2, nullptr, 44100, 256, 0, 1, &Ramp, nullptr), -9999);
  EXPECT_EQ(ds.OpenStream(&s, -1, 0, 2, nullptr, 0, 2, 3, nullptr, 44100, 256, 0, 1, &Ramp, nullptr), -9995);
  EXPECT_EQ(ds.OpenStream(&s, -1, 0, 2, nullptr, 0, 2, 2, nullptr, 44100, 256, 0, 1, nullptr, nullptr), -9990);
  EXPECT_EQ(ds.OpenStream(&s, -1, 0, 2, nullptr, 0, 2, 2, nullptr, 999, 256, 0, 1, &Ramp, nullptr), -9998);
  EXPECT_EQ(ds.CloseStream(nullptr), -9989);
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(DirectSoundTest, AStopAfterTheCallbackEndedWaitsUntilTheBufferedFramesPlayed) {
  SCounter counter;
  // Thirty blocks exceed the 21 the device buffer holds at this rate, so the writing has to wrap
  // round before the end is reached.
  counter.stopAfter = 30;
  CDirectSoundStream* stream = Open(44100, &counter);
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(ds.StartStream(stream), 0);
  ASSERT_TRUE(twtest::WaitUntil([&] { return counter.blocks.load() >= 30; }));
  EXPECT_EQ(ds.StopStream(stream), 0);
  {
    // The record is shared with the fake device's side, so it is read under its lock. Thirty
    // blocks are 7680 frames, or 15360 interleaved samples.
    std::lock_guard<std::mutex> lock(fake.record.mutex);
    EXPECT_EQ(fake.record.written.size(), 30u * 256 * 2);
    EXPECT_EQ(fake.record.played, 30 * 256) << "every frame handed over was played before the stop returned";
    EXPECT_EQ(fake.record.written[0], 1);
    EXPECT_EQ(fake.record.written[511], 512);
  }
  EXPECT_EQ(CDirectSound::GetFrameCount(stream), 30.0 * 256);
  ds.CloseStream(stream);
}

TEST_F(DirectSoundTest, WithoutACaptureDeviceTheStreamPlaysOnlyAndASecondStartKeepsIt) {
  fake.capture.clear();
  // The list made in SetUp still names a capture device, so it has to be dropped again after the
  // fake's list was emptied.
  ds.Initialize();
  ds.Terminate();
  ASSERT_TRUE(ds.Start(-1, -1, 48000));
  EXPECT_TRUE(ds.IsOpen());
  EXPECT_EQ(ds.GetSampleRate(), 48000.0f);
  const int opened = fake.record.bufferFrames;
  // A start on an open stream reports success but ignores its arguments. A real reopening at 8000
  // would shrink the buffer from 23 * 256 = 5888 frames to 4 * 256 = 1024.
  EXPECT_TRUE(ds.Start(0, 0, 8000));
  EXPECT_EQ(fake.record.bufferFrames, opened);
  ds.Stop();
  EXPECT_FALSE(ds.IsOpen());
  EXPECT_EQ(ds.GetSampleRate(), 0.0f);
  EXPECT_TRUE(boxes.Texts().empty());
}

struct SInputSeen {
  std::atomic<int> blocks{0};
  std::atomic<int> staleFrames{0};
};

// Plays a constant and counts input frames after the first 100 that are not silence.
int CheckShortInput(const int16_t* input, int16_t* output, int frames, void* user) {
  auto* seen = static_cast<SInputSeen*>(user);
  for (int k = 100; input && k < frames; ++k)
    if (input[2 * k] != 0 || input[2 * k + 1] != 0) seen->staleFrames.fetch_add(1);
  // The value is far from silence, so if this block's memory came back as the next input, the
  // count above would catch it.
  for (int k = 0; output && k < 2 * frames; ++k) output[k] = 7000;
  seen->blocks.fetch_add(1);
  return 0;
}

TEST_F(DirectSoundTest, AShortCaptureReadFillsTheRestOfTheBlockWithSilence) {
  fake.readLimit = 100;
  SInputSeen seen;
  CDirectSoundStream* stream = nullptr;
  // Input device 2 is the capture device, since the two playback devices take ids 0 and 1. Reads
  // stop at 100, so frames 100 to 255 of each input block must be zero.
  ASSERT_EQ(ds.OpenStream(&stream, 2, 2, 2, nullptr, 0, 2, 2, nullptr, 44100, 256, 0, 1, &CheckShortInput, &seen), 0);
  ASSERT_EQ(ds.StartStream(stream), 0);
  EXPECT_TRUE(twtest::WaitUntil([&] { return seen.blocks.load() >= 10; }));
  EXPECT_EQ(ds.StopStream(stream), 0);
  EXPECT_EQ(seen.staleFrames.load(), 0) << "the previous block's output came back as input";
  ds.CloseStream(stream);
}

TEST_F(DirectSoundTest, DeviceListsPutPlaybackFirstAndNameTheDefaults) {
  std::vector<CString> names;
  std::vector<int> ids;
  ds.GetOutputDeviceNames(names, ids);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_STREQ(names[1].GetString(), "Second Out");
  EXPECT_EQ(ids, (std::vector<int>{0, 1}));
  names.clear();
  ids.clear();
  ds.GetInputDeviceNames(names, ids);
  EXPECT_EQ(ids, std::vector<int>{2});
  EXPECT_EQ(ds.GetDefaultOutputDevice(), 0);
  EXPECT_EQ(ds.GetDefaultInputDevice(), 2);
  // The three devices use ids 0 to 2, so 3 is the first unknown id and yields null rather than an
  // entry.
  EXPECT_EQ(ds.GetDeviceInfo(3), nullptr);
  EXPECT_FALSE(ds.GetDeviceInfo(0)->hasGuid);
}

}  // namespace
