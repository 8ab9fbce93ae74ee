// The DirectSound back end over real ALSA PCM without sound hardware: the test process's HOME
// holds a .asoundrc (written before ALSA first reads its configuration) with a playback device
// that writes a raw file and a capture device that reads one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/devices/DirectSound.h"
#include "audio/devices/InstStreamDeviceIn.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/classes/SystemStart.h"
#include "tests/support/TestSupport.h"

namespace {

std::string HomePath(const std::string& name) { return std::string(std::getenv("HOME")) + "/" + name; }

// Bytes of the played file from its first non-zero stereo frame on (all of it with `fromStart`).
size_t PlayedBytes(bool fromStart) {
  if (!std::filesystem::exists(HomePath("twout.raw"))) return 0;
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(HomePath("twout.raw"));
  if (fromStart) return bytes.size();
  size_t first = 0;
  while (first + 4 <= bytes.size() && bytes[first] == 0 && bytes[first + 1] == 0 && bytes[first + 2] == 0 &&
         bytes[first + 3] == 0)
    first += 4;
  return bytes.size() - first;
}

class AlsaConfig : public ::testing::Environment {
 public:
  void SetUp() override {
    std::ofstream rc(HomePath(".asoundrc"));
    rc << "pcm.twout { type file; slave.pcm \"null\"; file \"" << HomePath("twout.raw") << "\"; format \"raw\" }\n"
       << "pcm.twin { type file; slave.pcm \"null\"; file \"/dev/null\"; infile \"" << HomePath("twin.raw")
       << "\"; format \"raw\" }\n";
    // The capture file: a stereo ramp, long enough for every read of the test.
    std::vector<int16_t> frames(2 * 44100);
    for (size_t k = 0; k < frames.size(); ++k) frames[k] = static_cast<int16_t>(k % 2000);
    std::ofstream in(HomePath("twin.raw"), std::ios::binary);
    in.write(reinterpret_cast<const char*>(frames.data()), static_cast<std::streamsize>(frames.size() * 2));
  }
};
const auto* const kConfig = ::testing::AddGlobalTestEnvironment(new AlsaConfig);

int FindId(const std::vector<CString>& names, const std::vector<int>& ids, const char* name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return ids[i];
  return -1;
}

TEST(AlsaDevice, FileDevicesAreListedAndTheStreamWritesWhatItPlays) {
  CDirectSound& ds = CDirectSound::Instance();
  MessageBoxRecorder boxes;
  ds.Initialize();  // the devices of the real system, not a list another test left
  ds.Terminate();
  std::vector<CString> names;
  std::vector<int> ids;
  ds.GetOutputDeviceNames(names, ids);
  const int out = FindId(names, ids, "twout");
  names.clear();
  ids.clear();
  ds.GetInputDeviceNames(names, ids);
  const int in = FindId(names, ids, "twin");
  ASSERT_GE(out, 0);
  ASSERT_GE(in, 0);
  ASSERT_TRUE(ds.Start(in, out, 44100)) << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
  EXPECT_TRUE(twtest::WaitUntil([] { return PlayedBytes(true) >= 1024u * 4; }));
  ds.Stop();
  EXPECT_TRUE(boxes.Texts().empty());
  // Without an engine the stream plays silence, in whole blocks of 256 stereo frames.
  const std::vector<uint8_t> played = twtest::ReadFileBytes(HomePath("twout.raw"));
  ASSERT_GE(played.size(), 1024u * 4);
  EXPECT_EQ(played.size() % 1024, 0u);
  for (uint8_t b : played) ASSERT_EQ(b, 0);
}

}  // namespace

namespace {

int OptionNamed(const std::vector<CString>& options, const char* name) {
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i] == name) return static_cast<int>(i);
  return -1;
}

// Frames read from twin pass through the DirectSound input component, its code and the output
// component into twout: the played file holds the captured ramp.
TEST(AlsaDevice, CapturedFramesReachTheInputComponentsOutputs) {
  const CTimedEventQueue::Options savedOptions = CTimedEventQueue::DefaultOptions();
  const ERunMode savedMode = RunMode;
  CTimedEventQueue::DefaultOptions().tickThread = false;
  SetRunMode(ERunMode::Editor);
  StartSystem(kSystemClasses);
  MessageBoxRecorder boxes;
  CDirectSound::Instance().Initialize();
  CDirectSound::Instance().Terminate();
  std::remove(HomePath("twout.raw").c_str());
  {
    auto synth = std::make_unique<CSynth>();
    CInstCustom* root = synth->GetRootModule();
    auto add = [&](int type) {
      CInst* inst = CreatePrimitive(type, synth.get(), root, 10, 10);
      root->GetContents()->AddChild(inst);
      return inst;
    };
    auto* in = dynamic_cast<CInstStreamDirectSoundIn*>(add(552));
    auto* out = dynamic_cast<CInstStreamDirectSoundOut*>(add(169));
    ASSERT_TRUE(in && out);
    root->LinkChildren(in, 0, out, 0);
    root->LinkChildren(in, 1, out, 1);
    const int twin = OptionNamed(in->GetOptions(), "twin");
    const int twout = OptionNamed(out->GetOptions(), "twout");
    ASSERT_GE(twin, 0);
    ASSERT_GE(twout, 0);
    in->ToggleOption(twin);
    out->ToggleOption(twout);
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    EXPECT_TRUE(twtest::WaitUntil([] { return PlayedBytes(false) >= 4u * 2048; }));
    out->ToggleOption(twout);
    in->ToggleOption(twin);
  }
  SetRunMode(savedMode);
  CTimedEventQueue::DefaultOptions() = savedOptions;

  // twin holds sample k % 2000 at interleaved position k: each right sample is one above its
  // left one, and the left one moves on by 2 per frame (within a step of truncation).
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(HomePath("twout.raw"));
  std::vector<int16_t> played(bytes.size() / 2);
  std::memcpy(played.data(), bytes.data(), played.size() * 2);
  size_t first = 0;
  while (first + 1 < played.size() && played[first] == 0 && played[first + 1] == 0) first += 2;
  ASSERT_GE(played.size() - first, 2u * 2048) << "too little captured sound was played";
  int steady = 0;
  for (size_t k = first; k + 3 < played.size(); k += 2) {
    ASSERT_NEAR(played[k + 1] - played[k], 1, 1) << k;
    const int step = (played[k + 2] - played[k] + 4000) % 2000;
    if (step >= 1 && step <= 3) ++steady;
  }
  // A loaded machine (sanitizer builds) may drop blocks between capture and playback: most frames,
  // not all, follow their predecessor.
  EXPECT_GE(steady, static_cast<int>((played.size() - first) / 2) * 3 / 4);
}

}  // namespace
