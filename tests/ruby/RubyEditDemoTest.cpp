// The exported Ruby demo in a real VST 2 host: parameter 0 reaches the script, whose Frame drives
// both outputs through the stream bridge. The host's WAV files are read by a python3 oracle.
// Copies of the demo with damaged stored script state or code too deep for the interpreter's stack
// (made by a python3 script) leave the host and twschem running.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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

// Each damaged copy either plays with the component's state refused, or is refused whole with a
// message; neither the host nor twschem may die. Under the address sanitizer this also catches
// memory faults in the clean-up after a failed load.
TEST(RubyEditDemoTest, DamagedStoredStateLeavesTheHostAndTwschemRunning) {
  const std::string dir = twtest::MakeTempSubdir("ruby-damaged");
  const std::string plugin = dir + "/ruby.so";
  std::string output;
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, plugin, "--demo", "ruby"}, &output, true), 0) << output;
  struct SCase {
    const char* command;
    const char* value;
    bool loads;
  };
  const SCase cases[] = {
      {"nested", "50000", true},      // arrays nested past the loader's stack
      {"nested", "100000", true},
      {"frame", "20000000", true},    // a Frame text claiming 20,000,000 samples
      {"flip", "3", false},           // the state's length: the record overruns the stream
      {"flip", "0", false},
      {"flip", "5", true},            // the Marshal minor version
      {"flip", "6", true},            // the outer array's type
      {"flip", "7", true},            // its count
      {"sums", "100000", true},       // code whose compiling overflows the interpreter's stack
      {"calls", "100000", true},
  };
  const std::string fixture = twtest::SourceDir() + "/tests/ruby/ruby_state_fixture.py";
  for (const SCase& c : cases) {
#if defined(__SANITIZE_THREAD__)
    // The thread checker takes synchronous faults into its own handler before the interpreter's.
    if (std::string(c.command) == "sums" || std::string(c.command) == "calls") continue;
#endif
    const std::string what = std::string(c.command) + " " + c.value;
    const std::string damaged = dir + "/damaged.so";
    ASSERT_EQ(twtest::RunCommand({"python3", fixture, c.command, plugin, damaged, c.value}, &output, true), 0)
        << output;
    std::ofstream(dir + "/script.twh") << "open " << damaged << "\nresume\nprocess 1024\nparam set 0 0.5\n"
                                       << "process 1024\nclose\n";
    const int host = twtest::RunCommand({TW_TWHOST, dir + "/script.twh"}, &output, true);
    if (c.loads) {
      EXPECT_EQ(host, 0) << what << "\n" << output;
    } else {
      EXPECT_EQ(host, 1) << what << "\n" << output;
      EXPECT_NE(output.find("plug-in refused: the schematic does not load: File corrupted!"), std::string::npos)
          << what << "\n" << output;
    }
    if (c.loads) {
      EXPECT_NE(output.find("process: 1024 frames"), std::string::npos) << what << "\n" << output;
    }
    const int dump = twtest::RunCommand({TW_TWSCHEM, "dump", damaged}, &output, true);
    EXPECT_EQ(dump, c.loads ? 0 : 1) << what << "\n" << output;
    if (c.loads) {
      const int resave = twtest::RunCommand({TW_TWSCHEM, "resave", damaged, dir + "/resaved.so"}, &output, true);
      EXPECT_EQ(resave, 0) << what << "\n" << output;
    }
  }
}

}  // namespace
