// The VLC audio input without a playing media: ring sizes, the intake ring between the decoding
// side and the block call, pause and stop, and the x86_64 stream code checked by GNU objdump. Sound
// played through libVLC is checked by the twio test (tests/tools/twio/twio_vlcaudio.py).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "io/media/InstVlcAudioStreamIn.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace VA = VlcAudioPins;

class VlcAudio : public IoTest {
 public:
  // A play of a file that is not there sizes the ring; the stop after it leaves the ring empty.
  CInstVlcAudioStreamIn* Stopped(float seconds, bool linked = true) {
    auto* audio = Make<CInstVlcAudioStreamIn>(603);
    FeedString(audio, VA::In::kLocation, (twtest::MakeTempSubdir("vlcaudio") + "/none.wav").c_str());
    if (linked) FeedFloat(audio, VA::In::kBufferSeconds, seconds);
    Fire(audio, VA::In::kPlay);
    Fire(audio, VA::In::kStop);
    return audio;
  }
};

}  // namespace

TEST_F(VlcAudio, RingLengthFollowsTheBufferInput) {
  // 44100 Hz: at least a quarter second, and never under 11025 frames.
  const struct {
    float seconds;
    bool linked;
    int frames;
  } rows[] = {{0.1f, true, 11025}, {0.2f, true, 11025}, {0.5f, true, 22050}, {0.0f, false, 44100}};
  for (const auto& row : rows) EXPECT_EQ(Stopped(row.seconds, row.linked)->RingCapacity(), row.frames) << row.seconds;
}

TEST_F(VlcAudio, FramesCrossTheRingInOrderOnceHalfTheBufferIsThere) {
  CInstVlcAudioStreamIn* audio = Stopped(0.25f);
  const int capacity = audio->RingCapacity();
  const int block = 512;
  // Stereo blocks of a ramp: left k, right -k (16-bit samples), written then read block by block.
  std::vector<float> left, right;
  int16_t next = 0;
  for (int b = 0; b < 40; ++b) {
    std::vector<int16_t> samples;
    for (int i = 0; i < block; ++i, ++next) {
      samples.push_back(next);
      samples.push_back(static_cast<int16_t>(-next));
    }
    audio->PostRender(samples.data(), 2, block);
    audio->OnBufferedBlock(block);
    left.insert(left.end(), audio->BlockBuffer(), audio->BlockBuffer() + block);
    right.insert(right.end(), audio->BlockBuffer() + 8192, audio->BlockBuffer() + 8192 + block);
  }
  // Silence until half the buffer length has come (the block that brings it is read at once),
  // then every frame in order, over 32767.
  const int latency = ((capacity / 2 + block - 1) / block - 1) * block;
  for (int k = 0; k < static_cast<int>(left.size()); ++k) {
    const float want = k < latency ? 0.0f : static_cast<float>(k - latency) / 32767.0f;
    ASSERT_EQ(left[static_cast<size_t>(k)], want) << k;
    ASSERT_EQ(right[static_cast<size_t>(k)], -want) << k;
  }
  // Nothing more written: what was read is gone, and the reader plays silence.
  for (int b = 0; b < 2 * capacity / block; ++b) audio->OnBufferedBlock(block);
  audio->OnBufferedBlock(block);
  for (int i = 0; i < block; ++i) ASSERT_EQ(audio->BlockBuffer()[i], 0.0f) << i;
  // A burst of two seconds at once (libVLC starts so) is kept whole and read on from where the
  // ramp stopped: no frame skipped, none repeated.
  std::vector<int16_t> burst;
  for (int i = 0; i < 88200; ++i) burst.push_back(static_cast<int16_t>(next + i)), burst.push_back(0);
  audio->PostRender(burst.data(), 2, 88200);
  for (int i = 0; i < 88200; i += block) {
    audio->OnBufferedBlock(block);
    const int n = std::min(block, 88200 - i);
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(audio->BlockBuffer()[k], static_cast<float>(static_cast<int16_t>(next + i + k)) / 32767.0f) << i + k;
    }
  }
}

TEST_F(VlcAudio, OneChannelFeedsBothAndMoreChannelsStepByTheirCount) {
  const struct {
    unsigned channels;
    std::vector<int16_t> samples;
    float left, right;
  } rows[] = {{1, {16384, 16384}, 16384.0f, 16384.0f}, {4, {100, 200, 300, 400, 100, 200, 300, 400}, 100.0f, 200.0f}};
  for (const auto& row : rows) {
    CInstVlcAudioStreamIn* audio = Stopped(0.25f);
    // The same frames again and again, until the reader is half a ring behind the first ones.
    const unsigned frames = static_cast<unsigned>(row.samples.size()) / row.channels;
    std::vector<int16_t> repeated;
    for (int k = 0; k < 256; ++k) repeated.insert(repeated.end(), row.samples.begin(), row.samples.end());
    const int block = static_cast<int>(256 * frames);
    for (int b = 0; b * block < 2 * audio->RingCapacity(); ++b) {
      audio->PostRender(repeated.data(), row.channels, static_cast<unsigned>(block));
      audio->OnBufferedBlock(block);
    }
    for (int i = 0; i < block; ++i) {
      ASSERT_EQ(audio->BlockBuffer()[i], row.left / 32767.0f) << row.channels;
      ASSERT_EQ(audio->BlockBuffer()[8192 + i], row.right / 32767.0f) << row.channels;
    }
  }
}

TEST_F(VlcAudio, PauseWhileStoppedDoesNothingAndAStopLeavesThePositionAt100) {
  CInstVlcAudioStreamIn* audio = Stopped(1.0f);
  Probe* sink = Watch(audio);
  Fire(audio, VA::In::kPause);
  EXPECT_EQ(audio->R2L_GetInt(0, VA::Out::kState), 0);
  EXPECT_TRUE(sink->fired.empty());
  EXPECT_EQ(audio->R2L_GetFloat(0, VA::Out::kPosition), 100.0f);
}

// The 64-bit form of the stream code, disassembled by GNU objdump: both fields reached through
// registers loaded with 64-bit immediates, the right channel 32768 bytes after the left, the
// counter kept modulo 8192, and rcx and rdx never written.
TEST(VlcAudioCode, SixtyFourBitFormLoadsItsFieldsByAddress) {
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(CString(CInstVlcAudioStreamIn::kCodeText), 2));
  ASSERT_NE(block, nullptr);
  ASSERT_TRUE(block->BindSymbol("p_buffer", 0x1111111111111110LL));
  ASSERT_TRUE(block->BindSymbol("p_counter", 0x2222222222222220LL));
  std::vector<uint8_t> code(static_cast<size_t>(block->GetStageSize(1)));
  block->CopyStageCode(code.data(), 1);
  const std::string bin = ::testing::TempDir() + "vlcaudio64.bin";
  std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
  const std::string command = "objdump -D -b binary -mi386:x86-64 -M intel --no-show-raw-insn " + bin;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char line[512];
  while (fgets(line, sizeof line, pipe)) listing += line;
  ASSERT_EQ(pclose(pipe), 0) << listing;
  for (const char* expected : {"movabs rsi,0x2222222222222220", "movabs rdi,0x1111111111111110",
                               "mov    eax,DWORD PTR [rsi]", "movss  xmm0,DWORD PTR [rdi+rax*4]",
                               "movss  xmm0,DWORD PTR [rdi+rax*4+0x8000]", "and    eax,0x1fff",
                               "mov    DWORD PTR [rsi],eax"})
    EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
  for (const char* written : {"mov    rcx,", "mov    ecx,", "mov    rdx,", "mov    edx,", "pop    rcx", "pop    rdx"})
    EXPECT_EQ(listing.find(written), std::string::npos) << written << "\n" << listing;
  EXPECT_EQ(listing.find("(bad)"), std::string::npos) << listing;
}
