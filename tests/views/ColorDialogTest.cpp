// The colour-dialog service: zenity's colour texts, and the zenity runner with a stand-in program
// (a python3 script started with an argument vector) answering, cancelling or missing.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

#include "platform/ui/dialogs/ColorDialog.h"
#include "platform/ui/dialogs/ZenityRunner.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(ColorDialog, ZenityColourTexts) {
  const std::pair<const char*, std::optional<uint32_t>> cases[] = {
      {"rgb(255,128,0)\n", 0xFF8000u}, {"rgba(1,2,3,0.5)", 0x010203u}, {"#A0b1C2", 0xA0B1C2u},
      {"rgb(300,-5,12.6)", 0xFF000Du}, {"rgb(1,2)", std::nullopt},      {"rgb(1,2,3)x", std::nullopt},
      {"", std::nullopt},               {"#12345", std::nullopt},         {"hsl(1,2,3)", std::nullopt}};
  for (const auto& [text, rgb] : cases) EXPECT_EQ(ParseColorDialogText(text), rgb) << text;
  // The same under a host's decimal-comma locale, where a comma in zenity's text still separates
  // the channels.
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup.sh makes it)";
  for (const auto& [text, rgb] : cases) EXPECT_EQ(ParseColorDialogText(text), rgb) << text << " under de_DE.UTF-8";
  std::setlocale(LC_NUMERIC, saved.c_str());
}

class ZenityStandIn : public ::testing::Test {
 public:
  ZenityStandIn() {
    const char* display = std::getenv("DISPLAY");
    if (display) savedDisplay = display;
    hadDisplay = display != nullptr;
    setenv("DISPLAY", ":77", 1);
    program = twtest::MakeTempSubdir("zenity") + "/zenity";
    // Answers the initial colour it was given, swapped; exits 1 (Cancel) for black.
    std::ofstream(program) << "#!/usr/bin/python3\n"
                              "import sys\n"
                              "args = sys.argv[1:]\n"
                              "assert args[0] == '--color-selection', args\n"
                              "c = args[1][len('--color=#'):]\n"
                              "sys.stderr.write('toolkit noise\\n')\n"
                              "if c == '000000': sys.exit(1)\n"
                              "print('rgb(%d,%d,%d)' % (int(c[4:6], 16), int(c[2:4], 16), int(c[0:2], 16)))\n";
    chmod(program.c_str(), 0755);
    SetZenityProgram(program);
  }
  ~ZenityStandIn() override {
    SetZenityProgram("");
    if (hadDisplay)
      setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }
  std::string program;
  std::string savedDisplay;
  bool hadDisplay = false;
};

TEST_F(ZenityStandIn, DialogAnswersThroughTheProgramOrCancels) {
  ASSERT_TRUE(ZenityAvailable());
  uint32_t rgb = 0;
  ASSERT_TRUE(ShowColorDialog(0x102030u, &rgb));
  EXPECT_EQ(rgb, 0x302010u);  // standard error is not part of the answer
  rgb = 7;
  EXPECT_FALSE(ShowColorDialog(0x000000u, &rgb));  // exit status 1: Cancel
  EXPECT_EQ(rgb, 7u);

  // A recorder takes over while it lives.
  {
    ColorDialogRecorder recorder;
    recorder.QueueAnswer(0x0000FFu);
    EXPECT_TRUE(ShowColorDialog(0x102030u, &rgb));
    EXPECT_EQ(rgb, 0x0000FFu);
    EXPECT_FALSE(ShowColorDialog(0x102030u, &rgb));  // nothing queued: Cancel
    EXPECT_EQ(recorder.Requests().size(), 2u);
  }

  // Without a display, or without the program, the dialog is cancelled.
  unsetenv("DISPLAY");
  EXPECT_FALSE(ZenityAvailable());
  EXPECT_FALSE(RunZenity({"--color-selection"}).has_value());
  setenv("DISPLAY", ":77", 1);
  SetZenityProgram(program + "-missing");
  EXPECT_FALSE(ShowColorDialog(0x102030u, &rgb));
}

}  // namespace
