// Exports that cannot be stored are refused with a message, and damaged stored code in an
// exported plug-in leaves the host running: played as users and hosts would, through twmkplugin
// and twhost.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/TestSupport.h"

namespace {

// One variable read more often than a code block's record can list (c is never written, so
// every read of it is a read of its memory).
TEST(RefusalTest, DspCodeTooLargeToStoreIsRefusedWithStatus1) {
  const std::string dir = twtest::MakeTempSubdir("too-large");
  const std::string plugin = dir + "/big.so";
  {
    std::ofstream code(dir + "/big.dsp");
    code << "streamout o;\nfloat a;\nfloat c;\n";
    for (int i = 0; i < 11000; ++i) code << "a = c + c + c;\n";
    code << "o = a;\n";
  }
  std::string output;
  EXPECT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin, "--dsp", dir + "/big.dsp"}, &output, true), 1);
  EXPECT_EQ(output, "twmkplugin: " + plugin + ": Code block too large to save; nothing was written\n");
  EXPECT_FALSE(std::ifstream(plugin).good());
  // Just under the limit it exports.
  {
    std::ofstream code(dir + "/fits.dsp");
    code << "streamout o;\nfloat a;\n";
    for (int i = 0; i < 100; ++i) code << "a = a + a + a;\n";
    code << "o = a;\n";
  }
  EXPECT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin, "--dsp", dir + "/fits.dsp"}, &output, true), 0) << output;
}

// A fault in the voice code of the poly demo, which runs only once a note plays: the host goes
// on, and the plug-in falls silent instead of playing the note.
TEST(RefusalTest, AFaultInPolyVoiceCodeIsCaughtOnTheFirstNote) {
  const std::string dir = twtest::MakeTempSubdir("poly-fault");
  const std::string plugin = dir + "/poly.so";
  const std::string damaged = dir + "/damaged.so";
  std::string output;
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin, "--demo", "poly"}, &output, true), 0) << output;
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/tools/twmkplugin/damage_code.py", plugin,
                                damaged},
                               &output, true),
            0)
      << output;
  for (const auto& [file, sounds] : {std::pair{plugin, true}, std::pair{damaged, false}}) {
    std::ofstream(dir + "/note.twh") << "open " << file << "\nresume\nprocess 512\nmidi 0 144 60 100\n"
                                     << "process 2048\nmidi 0 128 60 0\nprocess 512\nclose\n";
    ASSERT_EQ(twtest::RunCommand({TW_TWHOST, dir + "/note.twh"}, &output, true), 0) << file << "\n" << output;
    const size_t note = output.find("midi: queued at 0: 90 3C 64");
    ASSERT_NE(note, std::string::npos) << output;
    const bool silent = output.find("ch0 peak 0.000000", note) < output.find("close:", note);
    EXPECT_EQ(!silent, sounds) << file << "\n" << output;
  }
}

}  // namespace
