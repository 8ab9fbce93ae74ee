// The twdsp command-line tool.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <regex>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

std::string Twdsp() { return TW_TWDSP; }

std::string WriteCode(const std::string& name, const std::string& code) {
  const std::string path = twtest::MakeTempSubdir("twdsp") + "/" + name;
  twtest::WriteFileBytes(path, std::vector<uint8_t>(code.begin(), code.end()));
  return path;
}

// Expected texts written from the translator's rules, byte for byte.
TEST(Twdsp, TranslatePrintsTheAssemblerTextAndNothingElse) {
  struct Case {
    const char* code;
    const char* text;
  };
  // Line ends become CRLF, and the two streamin declarations merge into one. In the fourth case 2
  // + 3 is folded to 5: the operator leaves just its comment, and the value moves into a declared
  // constant, _f_5, which the assignment loads through xmm0. In the last case a < b becomes cmpps
  // with predicate 1, less than.
  const Case cases[] = {
      {"", ""},
      {"float a=1, b;\nint c;\n", "float a=1, b;\r\nint c;\r\n"},
      {"streamin a; streamin b; streamout x;\nx = a + b;\n",
       "streamin a, b;\r\nstreamout x;\r\n"
       "\r\n// '+' Operator\r\nmovaps xmm0,a;\r\naddps xmm0,b;\r\n"
       "\r\n// Assignment to 'x'\r\nmovaps x,xmm0;\r\n"},
      {"streamout x;\nx = 2 + 3;\n",
       "streamout x;\r\nfloat _f_5=5;\r\n"
       "\r\n// '+' Operator -> optimized out"
       "\r\n// Assignment to 'x'\r\nmovaps xmm0,_f_5;\r\nmovaps x,xmm0;\r\n"},
      {"streamin a, b; streamout x; x = a < b;",
       "streamin a, b;\r\nstreamout x;\r\n"
       "\r\n// Comparison\r\nmovaps xmm0,a;\r\ncmpps xmm0,b,1;\r\n"
       "\r\n// Assignment to 'x'\r\nmovaps x,xmm0;\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string path = WriteCode("case" + std::to_string(n++) + ".dsp", c.code);
    std::string out;
    EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate", path}, &out), 0);
    EXPECT_EQ(out, c.text);
  }
}

TEST(Twdsp, CodeThatDoesNotParseNamesFileAndLine) {
  // A minus sign, a blank and a digit is neither a negation nor a literal.
  const std::string path = WriteCode("bad.dsp", "streamout x;\nx = - 5;\n");
  std::string out;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate", path}, &out), 1);
  EXPECT_EQ(out, "");
  std::string all;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate", path}, &all, true), 1);
  EXPECT_NE(all.find(path + ":2:"), std::string::npos) << all;
}

TEST(Twdsp, HelpAndUsage) {
  std::string out;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "--help"}, &out), 0);
  EXPECT_NE(out.find("translate FILE"), std::string::npos) << out;
  EXPECT_NE(out.find("run FILE --frames N [--rate HZ] [--raw OUT.f32] [--wav OUT.wav]"), std::string::npos) << out;
  EXPECT_EQ(twtest::RunCommand({Twdsp()}, &out), 2);
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "frobnicate"}, &out), 2);
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate"}, &out), 2);
  std::string all;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "translate", "/nonexistent/x.dsp"}, &all, true), 1);
  EXPECT_NE(all.find("/nonexistent/x.dsp"), std::string::npos) << all;
}

// Copies the bytes from offset from onward as floats in the machine's own byte order, dropping a
// tail shorter than four bytes. from must not exceed the size, as the subtraction is unsigned.
std::vector<float> Floats(const std::vector<uint8_t>& bytes, size_t from = 0) {
  std::vector<float> values((bytes.size() - from) / 4);
  std::memcpy(values.data(), bytes.data() + from, values.size() * 4);
  return values;
}

// Shifts the byte at at + i up by 8 * i bits, so the first byte is the lowest: 80 bb 00 00 gives
// 0x80 + 0xbb00 = 48000. size is at most 4, the width of the result.
uint32_t Le(const std::vector<uint8_t>& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

TEST(Twdsp, RunWritesLaneZeroOfFloatAndDoubleOutputsFrameByFrame) {
  // A boolean output holds masks and is not written; the double output is rounded to float.
  const std::string dir = twtest::MakeTempSubdir("twdsp-run");
  // c keeps its value between frames and in adds nothing, so c counts 1 to 5, x is its negative
  // and y a tenth of it.
  const std::string path = WriteCode("count.dsp",
                                     "streamout x; streamboolout b; streamdoubleout y; streamin in; float c;\n"
                                     "c = c + 1 + in; x = 0 - c; b = c > 2; y = c * 0.1;\n");
  std::string out;
  ASSERT_EQ(twtest::RunCommand({Twdsp(), "run", path, "--frames", "5", "--raw", dir + "/o.f32", "--wav", dir + "/o.wav"},
                               &out),
            0);
  // The time differs between runs, hence the pattern. The peak is a magnitude: 5 comes from x = -5
  // in the last frame.
  EXPECT_TRUE(std::regex_match(out, std::regex("frames=5 outputs=2 peak=5 wall_ns_per_frame=[0-9]+\\.[0-9]+\n")))
      << out;
  // x and y alternate, one pair per frame. The third y is the double product 3 * 0.1, rounded to
  // float at the end.
  const std::vector<float> expected = {-1, 0.1f, -2, 0.2f, -3, static_cast<float>(0.30000000000000004), -4, 0.4f,
                                       -5, 0.5f};
  const std::vector<uint8_t> raw = twtest::ReadFileBytes(dir + "/o.f32");
  EXPECT_EQ(Floats(raw), expected);

  const std::vector<uint8_t> wav = twtest::ReadFileBytes(dir + "/o.wav");
  // The header takes 12 bytes for RIFF and WAVE, 26 for the fmt chunk, 12 for fact and 8 for the
  // head of data, 58 in all; 5 frames of 2 floats make the 40 that follow.
  ASSERT_EQ(wav.size(), 58u + 40u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  // 18 is the 16-byte basic format plus a two-byte extension size, which puts the fact chunk at 20
  // + 18 = 38.
  EXPECT_EQ(Le(wav, 16, 4), 18u);
  EXPECT_EQ(Le(wav, 20, 2), 3u);      // IEEE float
  EXPECT_EQ(Le(wav, 22, 2), 2u);      // one channel per output
  EXPECT_EQ(Le(wav, 24, 4), 48000u);  // frames per second
  EXPECT_EQ(Le(wav, 28, 4), 48000u * 8);
  EXPECT_EQ(Le(wav, 32, 2), 8u);
  EXPECT_EQ(Le(wav, 34, 2), 32u);
  EXPECT_EQ(std::string(wav.begin() + 38, wav.begin() + 42), "fact");
  EXPECT_EQ(Le(wav, 46, 4), 5u);
  EXPECT_EQ(std::string(wav.begin() + 50, wav.begin() + 54), "data");
  EXPECT_EQ(Le(wav, 54, 4), 40u);
  EXPECT_EQ(Floats(wav, 58), expected);

  // No frames: an empty raw file and a peak of 0.
  ASSERT_EQ(twtest::RunCommand({Twdsp(), "run", path, "--frames", "0", "--raw", dir + "/none.f32"}, &out), 0);
  // With no frames the time is a fixed 0.00, so the whole line can be compared.
  EXPECT_EQ(out, "frames=0 outputs=2 peak=0 wall_ns_per_frame=0.00\n");
  EXPECT_TRUE(twtest::ReadFileBytes(dir + "/none.f32").empty());
}

TEST(Twdsp, RunFailuresExitWithTheirCodeAndMessage) {
  const std::string dir = twtest::MakeTempSubdir("twdsp-fail");
  struct Case {
    const char* name;
    const char* code;
    int status;
    const char* message;  // expected in stderr; FILE stands for the path
  };
  // Status 1 means the code could not be translated or assembled, 3 that an output was not finite
  // while running. Frames count from 0, so c = 3 falls in frame 2; z is never set and starts at 0,
  // which makes 0 / 0 in frame 0.
  const Case cases[] = {
      {"parse.dsp", "streamout x;\nx = - 5;\n", 1, "FILE:2:"},
      // The name is fine in DSP code but is a register of the assembler.
      {"asm.dsp", "streamout x; float xmm0=1;\nx = xmm0;\n", 1, "twdsp: FILE: ASM Code Error near: "},
      // c runs 1, 2, 3: the third frame divides by zero.
      {"inf.dsp", "streamout x, y; float c;\nc = c + 1; y = c; x = 1 / (3 - c);\n", 3,
       "twdsp: output x is not finite at frame 2\n"},
      {"nan.dsp", "streamout x, y; float z;\ny = z / z;\n", 3, "twdsp: output y is not finite at frame 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteCode(c.name, c.code);
    std::string message = c.message;
    const size_t file = message.find("FILE");
    if (file != std::string::npos) message.replace(file, 4, path);
    std::string all;
    // The raw file is named after the case so that the output of inf.dsp can be read back below:
    // of the ten frames asked for, it holds three.
    EXPECT_EQ(twtest::RunCommand({Twdsp(), "run", path, "--frames", "10", "--raw", dir + "/" + c.name + ".f32"}, &all,
                                 true),
              c.status);
    EXPECT_NE(all.find(message), std::string::npos) << all;
    EXPECT_EQ(all.find("frames="), std::string::npos) << all;
  }
  // The frames up to the one that was not finite are written.
  EXPECT_EQ(Floats(twtest::ReadFileBytes(dir + "/inf.dsp.f32")),
            (std::vector<float>{0.5f, 1, 1, 2, std::numeric_limits<float>::infinity(), 3}));

  // This code is valid, so each status 2 below comes from the arguments.
  const std::string good = WriteCode("good.dsp", "streamout x; x = 1;\n");
  const std::vector<std::vector<std::string>> usage = {
      {"run"},
      {"run", good},
      {"run", good, "--frames"},
      {"run", good, "--frames", "-1"},
      {"run", good, "--frames", "12x"},
      {"run", good, "--frames", "99999999999"},
      {"run", good, "--frames", "3", "--frames", "4"},
      {"run", good, "--frames", "3", "--loud", "yes"},
      {"run", good, "--frames", "3", "--raw"},
  };
  for (const auto& args : usage) {
    std::vector<std::string> argv = {Twdsp()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string out;
    EXPECT_EQ(twtest::RunCommand(argv, &out), 2) << args.size();
  }
  std::string all;
  EXPECT_EQ(twtest::RunCommand({Twdsp(), "run", "/nonexistent/x.dsp", "--frames", "1"}, &all, true), 1);
  EXPECT_NE(all.find("/nonexistent/x.dsp"), std::string::npos) << all;
}

}  // namespace
