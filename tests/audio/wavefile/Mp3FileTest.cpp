// The MP3 reader on files encoded by lame at test time: its samples equal the mpg123 program's
// (same library, same settings) exactly, and agree with sox's independent decoder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/wavefile/AudioFileReader.h"
#include "audio/wavefile/MP3FileReader.h"
#include "audio/mem/MemBuffer.h"
#include "tests/support/TestSupport.h"

namespace mp3_file_test {

// A non-zero exit is recorded as a test failure but does not stop the test; whatever the tool
// printed is still returned, so callers check the sizes before they trust the data.
std::string RunTool(const std::vector<std::string>& argv) {
  std::string out;
  EXPECT_EQ(twtest::RunCommand(argv, &out), 0) << argv[0];
  return out;
}

// A sox sine of the rate and channels, encoded by lame (with an ID3v2 tag in front).
std::string MakeMp3(const std::string& name, const char* rate, const char* channels, const char* seconds) {
  const std::string dir = twtest::MakeTempSubdir("mp3-" + name);
  const std::string wav = dir + "/" + name + ".wav", mp3 = dir + "/" + name + ".mp3";
  // -D turns sox's dither off, which keeps the generated samples the same from run to run. In the
  // stereo file the left channel is 440 Hz and the right 660 Hz, so swapped channels would show up
  // in the comparison.
  RunTool({"sox", "-D", "-n", "-r", rate, "-c", channels, "-b", "16", wav, "synth", seconds, "sine", "440", "sine", "660",
       "gain", "-3"});
  RunTool({"lame", "--quiet", "--add-id3v2", "--tt", "tone", wav, mp3});
  return mp3;
}

// The count n is in floats over all channels, not frames. The samples are copied out before
// FreeMemBuffer releases the buffer that ReadAllocated handed over.
std::vector<float> ReadAll(AudioFile::CAbstractAudioFileReader& reader) {
  float* samples = nullptr;
  const uint32_t n = reader.ReadAllocated(&samples, AudioFile::kReadAll);
  std::vector<float> out(samples, samples + n);
  FreeMemBuffer(samples);
  return out;
}

TEST(Mp3FileReaderTest, SamplesEqualTheMpg123Program) {
  const std::string mp3 = MakeMp3("stereo", "44100", "2", "1.5");
  std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader(AudioFile::CreateReader(mp3.c_str()));
  // The cast also gives null when the factory returned no reader, so this one check covers both a
  // refused file and a wrong reader type.
  ASSERT_NE(dynamic_cast<AudioFile::CMP3FileReader*>(reader.get()), nullptr);
  EXPECT_EQ(reader->GetChannels(), 2);
  EXPECT_EQ(reader->GetSampleRate(), 44100);
  const std::vector<float> got = ReadAll(*reader);

  // --no-gapless keeps the encoder's delay and padding in the output, without which the two
  // lengths would differ. -s sends the raw 16-bit samples to standard output.
  const std::string raw = RunTool({"mpg123", "-q", "--no-gapless", "-e", "s16", "-s", mp3});
  std::vector<int16_t> expected(raw.size() / 2);
  std::memcpy(expected.data(), raw.data(), expected.size() * 2);
  ASSERT_EQ(got.size(), expected.size());
  ASSERT_GT(got.size(), 2u * 44100u);
  size_t differ = 0;
  // A 16-bit value over 32768 fits a float exactly (-16384 gives -0.5), so plain inequality is a
  // fair test. Counting the mismatches gives one failure instead of thousands.
  for (size_t k = 0; k < got.size(); ++k) differ += got[k] != static_cast<float>(expected[k]) / 32768.0f;
  EXPECT_EQ(differ, 0u);

  // Read again in small pieces across frame boundaries: the same stream.
  ASSERT_TRUE(reader->Open(mp3.c_str()));
  std::vector<float> pieces;
  float piece[1000];
  // 777 is odd, so a piece can end between the left and right sample of a frame, and the next call
  // must go on from there.
  for (uint32_t n; (n = reader->ReadFloat(piece, 777)) > 0;) pieces.insert(pieces.end(), piece, piece + n);
  EXPECT_EQ(pieces, got);
}

// sox decodes MP3 with another library: after the best alignment the two agree to 1e-3 RMS.
TEST(Mp3FileReaderTest, AgreesWithAnIndependentDecoder) {
  const std::string mp3 = MakeMp3("mono", "22050", "1", "1");
  AudioFile::CMP3FileReader reader;
  ASSERT_TRUE(reader.Open(mp3.c_str()));
  EXPECT_EQ(reader.GetChannels(), 1);
  EXPECT_EQ(reader.GetSampleRate(), 22050);
  const std::vector<float> ours = ReadAll(reader);
  const std::string raw = RunTool({"sox", mp3, "-t", "f32", "-"});
  std::vector<float> theirs(raw.size() / 4);
  std::memcpy(theirs.data(), raw.data(), theirs.size() * 4);
  ASSERT_GT(ours.size(), 20000u);
  ASSERT_GT(theirs.size(), 20000u);
  double best = 1e9;
  // The decoders may keep different amounts of leading delay, so each shift up to 2304 samples
  // either way is tried. Starting k at 2304 keeps j from going negative: k 2304 with lag -2304
  // reads theirs[0].
  for (int lag = -2304; lag <= 2304; ++lag) {
    double sum = 0.0;
    size_t n = 0;
    for (size_t k = 2304; k + 2304 < ours.size(); ++k) {
      const long j = static_cast<long>(k) + lag;
      if (j < 0 || static_cast<size_t>(j) >= theirs.size()) continue;
      const double d = ours[k] - theirs[static_cast<size_t>(j)];
      sum += d * d;
      ++n;
    }
    // A shift counts when more than 10000 samples overlap, since a short overlap could match by
    // chance. If no shift qualifies, best stays at 1e9 and the test fails.
    if (n > 10000) best = std::min(best, std::sqrt(sum / static_cast<double>(n)));
  }
  EXPECT_LT(best, 1e-3);
}

TEST(Mp3FileReaderTest, NonMp3InputsDoNotOpen) {
  const std::string dir = twtest::MakeTempSubdir("mp3-bad");
  twtest::WriteFileBytes(dir + "/text.mp3", std::vector<uint8_t>(3000, 'x'));
  twtest::WriteFileBytes(dir + "/empty.mp3", {});
  for (const std::string& path : {dir + "/text.mp3", dir + "/empty.mp3", dir + "/missing.mp3", std::string()}) {
    AudioFile::CMP3FileReader reader;
    EXPECT_FALSE(reader.Open(path.c_str())) << path;
    EXPECT_FALSE(reader.IsOpen());
    float out[4];
    EXPECT_EQ(reader.ReadFloat(out, 4), 0u);
    // A reader with nothing open reports stereo at 44100 Hz, unlike the WAVE reader, which reports
    // 0 channels in that state.
    EXPECT_EQ(reader.GetChannels(), 2);
    EXPECT_EQ(reader.GetSampleRate(), 44100);
  }
}

}  // namespace mp3_file_test
