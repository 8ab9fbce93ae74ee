// The sound service: the WAV reader against files written by python3's wave module and struct,
// and the default player (plays or stays silent without a device, never blocks a looping call).
#include <gtest/gtest.h>

#include <chrono>

#include "platform/sound/PlaySound.h"
#include "platform/sound/WavFile.h"
#include "tests/support/TestSupport.h"

namespace {

// Writes the WAV files of the table with python3 into a fresh folder and returns it.
std::string WriteWavFiles() {
  const std::string folder = twtest::MakeTempSubdir("wav");
  const std::string script = R"PY(
import struct, sys, wave
folder = sys.argv[1]
def pcm(name, channels, width, rate, frames):
    with wave.open(folder + '/' + name, 'wb') as w:
        w.setnchannels(channels); w.setsampwidth(width); w.setframerate(rate)
        w.writeframes(bytes((i * 7) & 0xFF for i in range(frames * channels * width)))
pcm('s16.wav', 2, 2, 44100, 2205)
pcm('u8.wav', 1, 1, 8000, 5)
pcm('s24.wav', 1, 3, 48000, 4)
# 32-bit float with an odd-length chunk before the data (padded) and a data length past the end.
fmt = struct.pack('<HHIIHH', 3, 1, 22050, 22050 * 4, 4, 32)
data = struct.pack('<3f', 0.5, -0.25, 1.0)
body = b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt + b'junk' + struct.pack('<I', 3) + b'abc\0'
body += b'data' + struct.pack('<I', 1000) + data + b'\x01\x02'
open(folder + '/f32.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
# ADPCM (format 2): refused.
fmt2 = struct.pack('<HHIIHH', 2, 1, 8000, 4000, 256, 4)
body = b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt2 + b'data' + struct.pack('<I', 4) + b'\0\0\0\0'
open(folder + '/adpcm.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
open(folder + '/text.wav', 'wb').write(b'not a sound')
)PY";
  EXPECT_EQ(twtest::RunCommand({"python3", "-c", script, folder}), 0);
  return folder;
}

TEST(WavFile, ReadsWhatPythonWrote) {
  const std::string folder = WriteWavFiles();
  struct Case {
    const char* name;
    int channels, rate, bits;
    bool isFloat;
    size_t bytes;
  };
  const Case cases[] = {
      {"s16.wav", 2, 44100, 16, false, 2205 * 4},
      {"u8.wav", 1, 8000, 8, false, 5},
      {"s24.wav", 1, 48000, 24, false, 12},
      {"f32.wav", 1, 22050, 32, true, 12},  // the trailing two bytes make no whole frame
  };
  for (const Case& c : cases) {
    const std::optional<WavSound> sound = ReadWavFile(folder + "/" + c.name);
    ASSERT_TRUE(sound) << c.name;
    EXPECT_EQ(sound->channels, c.channels) << c.name;
    EXPECT_EQ(sound->sampleRate, c.rate) << c.name;
    EXPECT_EQ(sound->bitsPerSample, c.bits) << c.name;
    EXPECT_EQ(sound->isFloat, c.isFloat) << c.name;
    EXPECT_EQ(sound->samples.size(), c.bytes) << c.name;
  }
  // The sample bytes come through as stored.
  const std::optional<WavSound> u8 = ReadWavFile(folder + "/u8.wav");
  ASSERT_TRUE(u8);
  EXPECT_EQ(u8->samples, (std::vector<uint8_t>{0, 7, 14, 21, 28}));
  for (const char* bad : {"adpcm.wav", "text.wav", "missing.wav"}) EXPECT_FALSE(ReadWavFile(folder + "/" + bad)) << bad;
  EXPECT_FALSE(ParseWav({}));
}

TEST(PlaySound, DefaultPlayerPlaysOrStaysSilentAndLoopsDoNotBlock) {
  const std::string folder = WriteWavFiles();
  const std::string file = folder + "/s16.wav";  // 50 ms
  EXPECT_FALSE(PlaySoundA((folder + "/text.wav").c_str(), SND_FILENAME | SND_NODEFAULT));
  // Synchronous: back once the sound has played (or at once without a device).
  EXPECT_TRUE(PlaySoundA(file.c_str(), SND_FILENAME | SND_NODEFAULT | SND_SYNC));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(PlaySoundA(file.c_str(), SND_FILENAME | SND_NODEFAULT | SND_LOOP | SND_ASYNC));
  EXPECT_TRUE(PlaySoundA(nullptr, 0));  // stops the loop
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(PlaySound, RecorderTakesEveryCall) {
  SoundRecorder recorder;
  EXPECT_TRUE(PlaySoundA("/x/y.wav", 0x20003));
  EXPECT_TRUE(PlaySoundA("", 0x20003));
  ASSERT_EQ(recorder.Requests().size(), 2u);
  EXPECT_EQ(recorder.Requests()[0].path, "/x/y.wav");
  EXPECT_EQ(recorder.Requests()[0].flags, 0x20003u);
  EXPECT_EQ(recorder.Requests()[1].path, "");
  EXPECT_EQ(recorder.Requests()[1].flags, 0u);  // a stop carries no flags
}

}  // namespace
