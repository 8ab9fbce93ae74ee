// The WAVE reader and writer against files made by sox and by python3 struct, read back by sox,
// sndfile-info and python3's wave module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/wavefile/AudioFileReader.h"
#include "audio/mem/MemBuffer.h"
#include "audio/wavefile/WaveFileReader.h"
#include "audio/wavefile/WaveFileWriter.h"
#include "tests/support/TestSupport.h"

namespace wave_file_io_test {

using AudioFile::CWaveFileReader;

std::string Fixture(const std::string& name) { return twtest::FixturePath("audio/wavefile/" + name); }

// Every sample of a file through ReadAllocated (empty when nothing came back).
std::vector<float> ReadAll(AudioFile::CAbstractAudioFileReader& reader) {
  float* samples = nullptr;
  const uint32_t n = reader.ReadAllocated(&samples, AudioFile::kReadAll);
  // A read that returns nothing gives a null pointer and a count of 0, which makes an empty range
  // here.
  std::vector<float> out(samples, samples + n);
  FreeMemBuffer(samples);
  return out;
}

// Copying the bytes avoids reading floats through a char pointer that may not be aligned for them.
// Up to three bytes left over at the end are dropped.
std::vector<float> FloatsOf(const std::string& raw) {
  std::vector<float> out(raw.size() / 4);
  std::memcpy(out.data(), raw.data(), out.size() * 4);
  return out;
}

// The failure message uses the second word of the command as well, so argv needs at least two.
std::string RunTool(const std::vector<std::string>& argv) {
  std::string out;
  EXPECT_EQ(twtest::RunCommand(argv, &out), 0) << argv[0] << " " << argv[1];
  return out;
}

// Reads a little-endian number without checking the range. The top byte is cast before its shift
// because a value of 0x80 or more would run into the sign bit of an int.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Walks the chunks from byte 12, behind the RIFF header, until it meets "data". It divides in
// double precision and rounds once, when packing to float32, which is the result the reader has to
// match.
const char* const kInt32ToFloat =
    "import sys, struct\n"
    "d = open(sys.argv[1], 'rb').read()\n"
    "p = 12\n"
    "while d[p:p + 4] != b'data': p += 8 + struct.unpack_from('<I', d, p + 4)[0]\n"
    "n = struct.unpack_from('<I', d, p + 4)[0] // 4\n"
    "v = struct.unpack_from('<%di' % n, d, p + 8)\n"
    "sys.stdout.buffer.write(struct.pack('<%df' % n, *[s / 2 ** 31 for s in v]))\n";

// Each sox encoding read by our reader equals sox's own float conversion bit for bit.
TEST(WaveFileReaderTest, SoxEncodingsReadAsSoxConvertsThem) {
  struct Case {
    std::vector<std::string> options;
    // 16 is the plain header, 18 adds the extra-size field, and 40 is the extensible one. The two
    // 24-bit cases differ just in this, so both header forms are read with the same sample size.
    uint32_t fmtSize;  // tells the extensible header from the plain one
    bool pythonOracle;
  } cases[] = {
      {{"-e", "unsigned", "-b", "8"}, 16, false},
      {{"-b", "16"}, 16, false},
      {{"-b", "24"}, 40, false},
      {{"-t", "wavpcm", "-b", "24"}, 16, false},
      {{"-e", "signed", "-b", "32"}, 40, true},
      {{"-e", "floating-point", "-b", "32"}, 18, false},
  };
  const std::string dir = twtest::MakeTempSubdir("wave-sox");
  int k = 0;
  for (const Case& c : cases) {
    const std::string path = dir + "/case" + std::to_string(k++) + ".wav";
    std::vector<std::string> make = {"sox", "-D", "-n", "-r", "22050", "-c", "2"};
    make.insert(make.end(), c.options.begin(), c.options.end());
    for (const char* more : {"synth", "0.1", "sine", "440", "sine", "661", "gain", "-0.5"}) make.push_back(more);
    // sox wants the output file ahead of the effects, and the effect words just added are eight,
    // so the path goes in eight places before the end.
    make.insert(make.end() - 8, path);
    RunTool(make);
    const std::vector<uint8_t> bytes = twtest::ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 20u);
    // The size of the "fmt " chunk is at byte 16: 12 bytes of RIFF header, then the 4-byte chunk
    // name.
    EXPECT_EQ(U32At(bytes, 16), c.fmtSize) << path;

    // sox rounds 32-bit samples to 25 bits before its float conversion; those are converted by
    // python3 as s / 2^31 rounded to float32.
    const std::vector<float> expected = FloatsOf(c.pythonOracle ? RunTool({"python3", "-c", kInt32ToFloat, path})
                                                                : RunTool({"sox", path, "-t", "f32", "-"}));
    CWaveFileReader reader;
    ASSERT_TRUE(reader.Open(path.c_str())) << path;
    EXPECT_EQ(reader.GetChannels(), 2);
    EXPECT_EQ(reader.GetSampleRate(), 22050);
    const std::vector<float> got = ReadAll(reader);
    ASSERT_EQ(got.size(), expected.size()) << path;
    // Comparing bytes is stricter than comparing floats, for which 0.0 and -0.0 would be equal.
    EXPECT_EQ(std::memcmp(got.data(), expected.data(), got.size() * 4), 0) << path;
  }
}

TEST(WaveFileReaderTest, EdgeSamplesAndChunkWalks) {
  struct Case {
    const char* file;
    // The smallest value of each integer format becomes exactly -1.0, while the largest falls
    // short of 1.0 as long as a float can show it. In 8 bits, where 128 is silence, 255 gives (255
    // - 128) / 128 = 0.9921875.
    std::vector<float> samples;
  } cases[] = {
      {"edge8.wav", {-1.0f, 0.0f, 0.9921875f}},
      {"edge16.wav", {-1.0f, 32767.0f / 32768.0f, 0.0f}},
      {"edge24.wav", {8388607.0f / 8388608.0f, -1.0f, 0.5f}},
      {"edge32.wav", {1.0f, -1.0f, 0.5f}},  // 2147483647 rounds to 1.0 as a float
      {"padded.wav", {100.0f / 32768.0f, -200.0f / 32768.0f}},
      {"shortdata.wav", {1.0f / 32768.0f, 2.0f / 32768.0f, 3.0f / 32768.0f}},
  };
  for (const Case& c : cases) {
    CWaveFileReader reader;
    // White space around the path is trimmed.
    ASSERT_TRUE(reader.Open(("  " + Fixture(c.file) + "\t").c_str())) << c.file;
    EXPECT_EQ(ReadAll(reader), c.samples) << c.file;
    EXPECT_EQ(ReadAll(reader), std::vector<float>()) << "all read: " << c.file;
  }
  CWaveFileReader reader;
  ASSERT_TRUE(reader.Open(Fixture("padded.wav").c_str()));
  EXPECT_EQ(reader.GetFormat().extraSize, 0);
  EXPECT_EQ(reader.GetSampleRate(), 11025);
}

TEST(WaveFileReaderTest, PartialReadsAndDefaults) {
  CWaveFileReader reader;
  // Before the first open there are no channels, but the rate already answers 44100.
  EXPECT_EQ(reader.GetChannels(), 0);
  EXPECT_EQ(reader.GetSampleRate(), 44100);
  float out[4] = {};
  EXPECT_EQ(reader.ReadFloat(out, 4), 0u);
  ASSERT_TRUE(reader.Open(Fixture("stereo1000.wav").c_str()));
  float* part = nullptr;
  // Three floats end halfway through the second stereo frame, so the position moves in samples and
  // not in frames. The next read starts at the fourth float and returns the other 1997 of 2000.
  EXPECT_EQ(reader.ReadAllocated(&part, 3), 3u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(part) % 16, 0u);
  EXPECT_EQ(part[0], -1.0f);
  EXPECT_EQ(part[1], (37.0f - 32768.0f) / 32768.0f);
  FreeMemBuffer(part);
  EXPECT_EQ(ReadAll(reader).size(), 1997u);
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(reader.ReadFloat(out, 4), 0u);
}

TEST(WaveFileReaderTest, BadFilesDoNotOpen) {
  for (const char* file : {"adpcm.wav", "channels0.wav", "block0.wav", "bits12.wav", "bits0.wav", "pcm48.wav",
                           "fmt14.wav", "nodata.wav", "junk.bin", "missing.wav"}) {
    CWaveFileReader reader;
    // A new reader is made for each file, so IsOpen cannot be answering for an earlier one.
    EXPECT_FALSE(reader.Open(Fixture(file).c_str())) << file;
    EXPECT_FALSE(reader.IsOpen()) << file;
  }
  CWaveFileReader reader;
  EXPECT_FALSE(reader.Open("   "));
  EXPECT_FALSE(reader.Open(twtest::SourceDir().c_str())) << "a folder";
  // A 64-bit float file opens but its samples do not fit the slots: nothing is read.
  ASSERT_TRUE(reader.Open(Fixture("float64.wav").c_str()));
  // The pointer starts as a made-up non-null value to show that ReadAllocated sets it to null when
  // it reads nothing, which spares callers from freeing a stale pointer.
  float* samples = reinterpret_cast<float*>(1);
  EXPECT_EQ(reader.ReadAllocated(&samples, AudioFile::kReadAll), 0u);
  EXPECT_EQ(samples, nullptr);
}

// The caller owns the reader that the factory makes. A file that no reader accepts gives null
// instead of a reader that is not open.
TEST(WaveFileReaderTest, FactoryPicksWaveAndRefusesTheRest) {
  std::unique_ptr<AudioFile::CAbstractAudioFileReader> reader(AudioFile::CreateReader(Fixture("stereo1000.wav").c_str()));
  ASSERT_NE(dynamic_cast<CWaveFileReader*>(reader.get()), nullptr);
  EXPECT_EQ(ReadAll(*reader).size(), 2000u);
  for (const char* file : {"junk.bin", "adpcm.wav", "missing.wav"})
    EXPECT_EQ(AudioFile::CreateReader(Fixture(file).c_str()), nullptr) << file;
}

// --- Writer ----------------------------------------------------------------------------------

const std::vector<float> kWriterSamples = {0.5f, -0.25f, 1.0f, -1.0f, 1.5f, -1.5f};

std::string WriteFile(const std::string& name, int format, int rate, int channels,
                      const std::vector<float>& samples = kWriterSamples) {
  const std::string path = twtest::MakeTempSubdir("wave-writer-" + name) + "/" + name + ".wav";
  CWaveFileWriter writer;
  EXPECT_TRUE(writer.Open(path.c_str(), format, rate, channels));
  // Formats 0 to 4 take samples; with another number the write must report failure, although
  // opening and closing still succeed.
  EXPECT_EQ(writer.WriteFloats(samples.data(), static_cast<uint32_t>(samples.size())), format >= 0 && format <= 4);
  EXPECT_TRUE(writer.Close());
  return path;
}

TEST(WaveFileWriterTest, PcmFormatsSaturateAndReadBackInPython) {
  struct Case {
    int format;
    const char* soxBits;
    const char* soxEncoding;
    // Full scale is 128 in 8 bits, offset by 128: 0.5 gives 64 + 128 = 192 and -0.25 gives 96. 1.0
    // would be 256 and is held at 255. The other formats stop at their limits too, so 1.5 is
    // stored like 1.0 instead of wrapping to a negative value.
    std::vector<long> ints;  // as python's wave module unpacks the frames
  } cases[] = {
      {0, "8", "Unsigned Integer PCM", {192, 96, 255, 0, 255, 0}},
      {1, "16", "Signed Integer PCM", {16384, -8192, 32767, -32768, 32767, -32768}},
      {2, "24", "Signed Integer PCM", {0x400000, -0x200000, 0x7FFFFF, -0x800000, 0x7FFFFF, -0x800000}},
      {3, "32", "Signed Integer PCM", {1L << 30, -(1L << 29), 2147483647, -2147483648L, 2147483647, -2147483648L}},
  };
  // One python3 run reads every file (its start-up is slow on a busy machine).
  const char* script =
      "import sys, wave\n"
      "for p in sys.argv[1:]:\n"
      "    w = wave.open(p)\n"
      "    n, c, r, f = w.getsampwidth(), w.getnchannels(), w.getframerate(), w.getnframes()\n"
      "    d = w.readframes(f)\n"
      "    v = [int.from_bytes(d[k:k + n], 'little', signed=n > 1) for k in range(0, len(d), n)]\n"
      "    print(c, r, f, *v)\n";
  std::vector<std::string> python = {"python3", "-c", script};
  std::string expected;
  for (const Case& c : cases) {
    const std::string path = WriteFile("pcm" + std::to_string(c.format), c.format, 48000, 2);
    python.push_back(path);
    // Six samples in two channels are 3 frames. The script prints one line per file in argument
    // order, so the path and the expected text must be added in the same pass.
    expected += "2 48000 3";
    for (long v : c.ints) expected += " " + std::to_string(v);
    expected += "\n";
    EXPECT_EQ(RunTool({"soxi", "-b", path}), std::string(c.soxBits) + "\n");
    EXPECT_EQ(RunTool({"soxi", "-e", path}), std::string(c.soxEncoding) + "\n");
    EXPECT_EQ(RunTool({"soxi", "-c", path}), "2\n");
    EXPECT_EQ(RunTool({"soxi", "-r", path}), "48000\n");
  }
  EXPECT_EQ(RunTool(python), expected);
}

TEST(WaveFileWriterTest, FloatHeaderAndRoundTrip) {
  const std::string path = WriteFile("float", CWaveFileWriter::kFloat32, 48000, 2);
  // A stereo float frame is 2 x 4 = 8 bytes, and 48000 of them a second make 384000.
  const std::string info = RunTool({"sndfile-info", path});
  for (const char* line : {"Format        : 0x3 => WAVE_FORMAT_IEEE_FLOAT", "Block Align   : 8",
                           "Bytes/sec     : 384000", "fmt  : 18", "Bit Width     : 32"})
    EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
  EXPECT_EQ(RunTool({"soxi", "-e", path}), "Floating Point PCM\n");
  CWaveFileReader reader;
  ASSERT_TRUE(reader.Open(path.c_str()));
  // Floats are stored as they are: 1.5 and -1.5 come back unchanged, where the integer formats
  // would hold them at full scale.
  EXPECT_EQ(ReadAll(reader), kWriterSamples);
}

TEST(WaveFileWriterTest, OddDataIsPaddedAndSizesAreWritten) {
  const std::vector<float> three = {0.0f, 0.5f, -0.5f};
  const std::string path = WriteFile("odd", CWaveFileWriter::kInt8, 8000, 1, three);
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(path);
  // RIFF header, 16-byte "fmt ", "data" of 3 bytes and its pad byte.
  ASSERT_EQ(bytes.size(), 12u + 24u + 8u + 4u);
  // The RIFF size leaves out its own 8 bytes of name and size but includes the pad byte: 48 - 8 =
  // 40.
  EXPECT_EQ(U32At(bytes, 4), bytes.size() - 8);
  // The data size states the 3 real bytes without the pad; with 4 a reader would take the pad for
  // a sample.
  EXPECT_EQ(U32At(bytes, 40), 3u);
  // The samples 0.0, 0.5 and -0.5 become 128, 128 + 64 and 128 - 64, and the last 0 is the pad.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 44, bytes.end()), (std::vector<uint8_t>{128, 192, 64, 0}));
  EXPECT_EQ(RunTool({"soxi", "-s", path}), "3\n");
}

TEST(WaveFileWriterTest, UnknownFormatWritesAnEmptyTagZeroHeader) {
  const std::string path = WriteFile("unknown", 9, 44100, 2);
  const std::vector<uint8_t> bytes = twtest::ReadFileBytes(path);
  // 44 bytes are the bare headers: 12 for RIFF, 24 for "fmt " and 8 for "data".
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes[20] | bytes[21] << 8, 0);   // format tag
  EXPECT_EQ(bytes[34] | bytes[35] << 8, 0);   // bits
  EXPECT_EQ(U32At(bytes, 40), 0u);            // no samples
  CWaveFileWriter writer;
  EXPECT_FALSE(writer.Open("", 1, 44100, 2));
  // The writer does not make folders; the save component sees to that before a file is written.
  EXPECT_FALSE(writer.Open((twtest::TempDir() + "/no-such-folder/x/y.wav").c_str(), 1, 44100, 2));
  // After failed opens the writer holds no file, so both writing and closing report failure.
  EXPECT_FALSE(writer.WriteFloats(kWriterSamples.data(), 2));
  EXPECT_FALSE(writer.Close());
}

}  // namespace wave_file_io_test
