// twtheme as a user runs it: saves checked by an independent python3 reader, lookups in both run
// modes against a user file under the test's XDG_DATA_HOME, role fonts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

// Runs the theme tool as a child process and checks its exit status, its printed text and the
// files it writes. The helper puts the tool's path in front, so tests pass only the subcommand and
// its arguments. The tests cover saving a theme, looking up single values, naming role fonts and
// painting a sample picture. Status 2 stands for arguments the tool refuses, as distinct from a
// file it cannot write.
int Twtheme(std::vector<std::string> args, std::string* out) {
  args.insert(args.begin(), TW_TWTHEME);
  return twtest::RunCommand(args, out);
}

TEST(Twtheme, SavesPassTheIndependentCheck) {
  const std::string dir = twtest::MakeTempSubdir("saves");
  ASSERT_EQ(Twtheme({"save", "schematic", dir + "/schematic.setting"}, nullptr), 0);
  ASSERT_EQ(Twtheme({"save", "ui", dir + "/ui.setting"}, nullptr), 0);
  std::string out;
  EXPECT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/tools/twtheme/check_saves.py",
                                dir + "/schematic.setting", dir + "/ui.setting"},
                               &out, true),
            0)
      << out;
  // A file that cannot be written is an error; bad arguments print the usage.
  EXPECT_NE(Twtheme({"save", "ui", dir + "/schematic.setting/x"}, nullptr), 0);
  // An unknown theme name and an id with a letter after its digits are both refused with exactly
  // 2.
  EXPECT_EQ(Twtheme({"save", "other", dir + "/x"}, nullptr), 2);
  EXPECT_EQ(Twtheme({"get", "ui", "12x"}, nullptr), 2);
}

TEST(Twtheme, GetAnswersAsTheLookupInEachRunMode) {
  // XDG_DATA_HOME has to be set before this test runs, because a std::string cannot be built from
  // a null pointer.
  const std::string settings = std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick/Settings";
  std::filesystem::create_directories(settings);
  const std::string text = "ColorBackground = #ff000000\r\nFloatLinkWidth = 0.5\r\n";
  twtest::WriteFileBytes(settings + "/schematic.setting", std::vector<uint8_t>(text.begin(), text.end()));
  // Ids 1 and 582 are asked in both modes: the default mode answers with the file's values, while
  // run mode 2 gives others. Id 134 has a value although the file does not set it, and 791 shows
  // that a lookup without a value still succeeds.
  const struct {
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {{"get", "schematic", "1"}, "1 Colour #ff000000\n"},
      {{"get", "schematic", "1", "--run-mode", "2"}, "1 Colour #ffd8d8d8\n"},
      {{"get", "schematic", "582"}, "582 Float 0.500000\n"},
      {{"get", "schematic", "582", "--run-mode", "2"}, "582 Float 0.250000\n"},
      {{"get", "schematic", "134"}, "134 Float 0.400000\n"},
      {{"get", "schematic", "791"}, "791 unset\n"},
      {{"get", "ui", "506"}, "506 unset\n"},
      {{"get", "ui", "191"}, "191 Float 0.900000\n"},
      {{"get", "ui", "0"}, "0 Colour #fff0f0f0\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    // The id at args[2] labels a failure; for ids 1 and 582 the expected text tells the two modes
    // apart.
    EXPECT_EQ(Twtheme(c.args, &out), 0) << c.args[2];
    EXPECT_EQ(out, c.expected) << c.args[2];
  }
}

TEST(Twtheme, FontNamesFaceStyleAndChosenFace) {
  // Role -1 gives the same line as role 8 with status 0, so a negative role is no usage error.
  const struct {
    const char* role;
    const char* expected;
  } cases[] = {
      {"8", "Arial\tregular\tLiberation Sans\n"},
      {"34", "Segoe UI\tbold\tDejaVu Sans\n"},
      {"26", "Segoe UI Black\tregular\tDejaVu Sans\n"},
      {"44", "Consolas\tbold\tDejaVu Sans Mono\n"},
      {"-1", "Arial\tregular\tLiberation Sans\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(Twtheme({"font", c.role}, &out), 0) << c.role;
    EXPECT_EQ(out, c.expected) << c.role;
  }
}

TEST(Twtheme, SamplePaintsTheWindow) {
  const std::string png = twtest::MakeTempSubdir("sample") + "/sample.png";
  ASSERT_EQ(Twtheme({"sample", png}, nullptr), 0);
  // The PNG header read by python3: a 480 x 320 image.
  std::string out;
  // A PNG starts with an 8-byte signature, then the 4-byte length and 4-byte type of its first
  // chunk. Width and height follow as big-endian numbers in bytes 16 to 23, so 24 bytes are
  // enough.
  EXPECT_EQ(twtest::RunCommand({"python3", "-c",
                                "import struct,sys; d=open(sys.argv[1],'rb').read(24); "
                                "print(d[:8]==b'\\x89PNG\\r\\n\\x1a\\n', *struct.unpack('>II', d[16:24]))",
                                png},
                               &out),
            0);
  EXPECT_EQ(out, "True 480 320\n");
  // The controls and the tooltip where they show, read back by python3 with zlib alone.
  EXPECT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/tools/twtheme/check_sample.py", png}, &out), 0)
      << out;
  // The arguments are well formed and only the folder is missing, so the status is 1 and not 2.
  EXPECT_EQ(Twtheme({"sample", twtest::TempDir() + "/no/such/folder/x.png"}, nullptr), 1);
}

}  // namespace
