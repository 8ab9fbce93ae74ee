// The exported Ruby demo in a real VST 2 host: parameter 0 reaches the script, whose Frame drives
// both outputs through the stream bridge. The host's WAV files are read by a python3 oracle.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

TEST(RubyEditDemoTest, AParameterReachesBothOutputsThroughTheScriptWithin4096Frames) {
  const std::string dir = twtest::MakeTempSubdir("ruby-demo");
  const std::string plugin = dir + "/ruby.so";
  std::string output;
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin, "--demo", "ruby"}, &output, true), 0) << output;
  std::ofstream(dir + "/script.twh") << "open " << plugin << "\nsamplerate 44100\nblocksize 512\nresume\n"
                                     << "process 1024\nparam set 0 0.25\nprocess 4096 --out " << dir << "/a.wav\n"
                                     << "param set 0 0.75\nprocess 4096 --out " << dir << "/b.wav\n";
  ASSERT_EQ(twtest::RunCommand({TW_TWHOST, dir + "/script.twh"}, &output, true), 0) << output;
  const std::string oracle = twtest::SourceDir() + "/tests/ruby/ruby_demo_oracle.py";
  for (const auto& [file, value] : {std::pair{"a.wav", "0.25"}, std::pair{"b.wav", "0.75"}}) {
    std::string settled;
    ASSERT_EQ(twtest::RunCommand({"python3", oracle, "settle", dir + "/" + file, value}, &settled), 0);
    std::istringstream in(settled);
    int left = -1, right = -1, frames = 0;
    in >> left >> right >> frames;
    EXPECT_EQ(frames, 4096) << file;
    EXPECT_GE(left, 0) << file;
    EXPECT_GE(right, 0) << file;
    EXPECT_LT(left, 4096) << file;
    EXPECT_LT(right, 4096) << file;
  }
}

}  // namespace
