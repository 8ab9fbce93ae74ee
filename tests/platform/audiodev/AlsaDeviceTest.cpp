// The DirectSound back end over real ALSA PCM without sound hardware: the test process's HOME
// holds a .asoundrc (written before ALSA first reads its configuration) with a playback device
// that writes a raw file and a capture device that reads one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/DirectSound.h"
#include "platform/ui/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

std::string HomePath(const std::string& name) { return std::string(std::getenv("HOME")) + "/" + name; }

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
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ds.Stop();
  EXPECT_TRUE(boxes.Texts().empty());
  // Without an engine the stream plays silence, in whole blocks of 256 stereo frames.
  const std::vector<uint8_t> played = twtest::ReadFileBytes(HomePath("twout.raw"));
  ASSERT_GE(played.size(), 1024u * 4);
  EXPECT_EQ(played.size() % 1024, 0u);
  for (uint8_t b : played) ASSERT_EQ(b, 0);
}

}  // namespace
