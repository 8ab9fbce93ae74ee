// The exported demo plug-in driven by the test host's scripts and read by a real host's scanner.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace {

// The demo plug-in (the module schematic with its presets), exported once per test program.
std::string ExportDemo() {
  static std::string path;
  if (path.empty()) {
    path = twtest::MakeTempSubdir("demo") + "/TarnwickDemo.so";
    EXPECT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, path, "--name", "Tarnwick Demo", "--id", "TwDm"}), 0);
  }
  return path;
}

std::string RunScript(const std::string& script, bool threaded, int* status) {
  const std::string dir = twtest::MakeTempSubdir(threaded ? "script_threaded" : "script");
  const std::string file = dir + "/checks.twh";
  std::ofstream(file) << script;
  std::vector<std::string> argv = {TW_TWHOST, file, "--var", "PLUGIN=" + ExportDemo(), "--var", "OUT=" + dir};
  if (threaded) argv.push_back("--thread");
  std::string out;
  *status = twtest::RunCommand(argv, &out);
  return out;
}

const char* kChecks = R"(open ${PLUGIN}
info
effectname
vendor
product
vendorversion
category
cando receiveVstMidiEvent
cando sendVstMidiEvent
cando sendVstEvents
cando somethingElse
pin in 0
pin out 1
params
param set 1 0.5
param display 1
program list
program set 2
program name
chunk get ${OUT}/bank.bin
program set 0
param set 0 0.125
chunk set ${OUT}/bank.bin
program get
param get 0
program set 0
param get 0
samplerate 44100
blocksize 512
resume
midi 100 144 60 100
midi 300 128 60 0
process 441000
hostlog
suspend
resume
process 4410
suspend
close
)";

void ExpectLine(const std::string& out, const std::string& line) {
  EXPECT_NE(out.find(line + "\n"), std::string::npos) << "missing: " << line << "\nin:\n" << out;
}

TEST(HostScriptTest, DemoPluginAnswersTheTestHost) {
  for (bool threaded : {false, true}) {
    int status = -1;
    const std::string out = RunScript(kChecks, threaded, &status);
    ASSERT_EQ(status, 0) << out;
    // No latency reaches the delay compensation: the demo declares none.
    ExpectLine(out, "info: uniqueID 'TwDm' version 1 programs 3 params 3 inputs 2 outputs 2 flags 0x30 initialDelay 0");
    ExpectLine(out, "effectname: answer 1 \"Tarnwick Demo\"");
    ExpectLine(out, "vendor: answer 1 \"Tarnwick\"");
    ExpectLine(out, "vendorversion: 1000");
    ExpectLine(out, "category: 1");
    ExpectLine(out, "cando: \"receiveVstMidiEvent\" 1");
    ExpectLine(out, "cando: \"sendVstMidiEvent\" 1");
    ExpectLine(out, "cando: \"somethingElse\" -1");
    ExpectLine(out, "pin: in 0 label \"In L\" flags 0x3 arrangement 0 shortLabel \"\"");
    ExpectLine(out, "params: 3; 0 \"Gain\" 0.500000 \"0.5\" \"dB\"; 1 \"Cutoff\" 1.000000 \"1\" \"Hz\"; 2 \"Mix\" 1.000000 \"1\" \"%\"");
    ExpectLine(out, "param: 1 \"0.5\"");
    ExpectLine(out, "program: 3; 0 \"Init\"; 1 \"Bright\"; 2 \"Dark\"");
    ExpectLine(out, "program: \"Dark\"");
    // Gain of program 0 was changed after the bank was taken. Loading the bank selects its current
    // program (Dark) with Dark's values live at once, and brings back program 0's Gain of 0.5.
    ExpectLine(out, "param: 0 0.125000");
    const size_t loaded = out.find("bank.bin, answer 1\nprogram: 2\nparam: 0 0.250000\n");
    ASSERT_NE(loaded, std::string::npos) << out;
    EXPECT_NE(out.find("param: 0 0.500000\n", loaded), std::string::npos) << out;
    EXPECT_NE(out.find("hostlog: "), std::string::npos);
    EXPECT_NE(out.find("WantMidi 1"), std::string::npos) << out;
    EXPECT_NE(out.find("process: 441000 frames"), std::string::npos) << out;
    ExpectLine(out, "close: closed");
  }
}

const char* kModuleChecks = R"(open ${PLUGIN}
info
effectname
cando receiveVstMidiEvent
cando sendVstMidiEvent
pin in 1
pin out 0
program list
program name
param name 0
samplerate 48000
blocksize 256
resume
midi 10 144 60 100
process 48000
suspend
close
)";

TEST(HostScriptTest, ModuleSchematicAnswersTheTestHost) {
  for (bool threaded : {false, true}) {
    int status = -1;
    const std::string script = kModuleChecks;
    const std::string out = RunScript(script, threaded, &status);
    ASSERT_EQ(status, 0) << out;
    ExpectLine(out, "info: uniqueID 'TwDm' version 1 programs 3 params 3 inputs 2 outputs 2 flags 0x30 initialDelay 0");
    ExpectLine(out, "cando: \"receiveVstMidiEvent\" 1");
    ExpectLine(out, "pin: in 1 label \"In R\" flags 0x3 arrangement 0 shortLabel \"\"");
    ExpectLine(out, "pin: out 0 label \"Out L\" flags 0x3 arrangement 0 shortLabel \"\"");
    ExpectLine(out, "program: \"Init\"");
    ExpectLine(out, "param: 0 \"Gain\"");
    // The effect demo's Init program passes the host's input (a sine at -6 dBFS) through to its
    // outputs unchanged.
    EXPECT_NE(out.find("process: 48000 frames in 188 blocks"), std::string::npos) << out;
    EXPECT_NE(out.find("outputs 2, ch0 peak 0.501187 rms 0.3543"), std::string::npos) << out;
    EXPECT_NE(out.find(", ch1 peak 0.501187 rms 0.3543"), std::string::npos) << out;
    ExpectLine(out, "close: closed");
  }
}

// A plug-in file that the entry refuses names the failed check on stderr, where the host's log
// shows it next to the host's own "no effect".
TEST(HostScriptTest, RefusedPluginSaysWhy) {
  const std::string dir = twtest::MakeTempSubdir("refused");
  // The demo's payload items, for plug-ins packed from changed streams.
  ASSERT_EQ(twtest::RunCommand({TW_TWPAYLOAD, "unpack", ExportDemo(), dir + "/items"}), 0);
  std::string streamName;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/items"))
    if (entry.path().extension() == ".twq") streamName = entry.path().filename().string();
  ASSERT_FALSE(streamName.empty());
  const std::vector<uint8_t> stream = twtest::ReadFileBytes(dir + "/items/" + streamName);
  auto packed = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string item = dir + "/" + name + ".twq";
    twtest::WriteFileBytes(item, bytes);
    const std::string plugin = dir + "/" + name + ".so";
    EXPECT_EQ(twtest::RunCommand({TW_TWPAYLOAD, "pack", TW_VST2_LIBRARY, plugin, streamName + "=" + item}), 0);
    return plugin;
  };
  std::vector<uint8_t> damagedPayload = twtest::ReadFileBytes(ExportDemo());
  damagedPayload[damagedPayload.size() - 8 - 4 - streamName.size() - 4 + 3] = 0x7F;  // an item beyond the file
  twtest::WriteFileBytes(dir + "/damaged.so", damagedPayload);
  const std::vector<uint8_t> half(stream.begin(), stream.begin() + static_cast<long>(stream.size() / 2));
  std::vector<uint8_t> badZip = {'P', 'K', 3, 4};
  badZip.resize(64, 0xEE);

  const struct {
    std::string plugin;
    std::string why;
  } cases[] = {
      {TW_VST2_LIBRARY, "plug-in refused: the payload of the plug-in file: File corrupted! (no schematic in the "
                        "payload: a bare template library)"},
      {dir + "/damaged.so", "plug-in refused: the payload of the plug-in file: File corrupted!"},
      {packed("half", half), "plug-in refused: the schematic does not load: "},
      {packed("zip", badZip), "plug-in refused: the plug-in header: File corrupted! (damaged schematic container)"},
  };
  for (const auto& c : cases) {
    const std::string file = dir + "/open.twh";
    std::ofstream(file) << "open " << c.plugin << "\n";
    std::string out;
    EXPECT_EQ(twtest::RunCommand({TW_TWHOST, file}, &out, true), 1) << c.plugin;
    EXPECT_NE(out.find("VSTPluginMain: " + c.why), std::string::npos) << c.plugin << ":\n" << out;
    EXPECT_NE(out.find("the plug-in entry returned no effect"), std::string::npos) << out;
  }
}

// The effect demo and the panel demo, whose editor is the schematic window, as a host's scanner
// reads them.
TEST(HostScriptTest, ArdourScannerReadsTheDemoPlugins) {
  if (twtest::Sanitized()) GTEST_SKIP() << "the scanner cannot load a library built with a sanitizer";
  const char* scanner = "/usr/lib/ardour7/ardour-vst-scanner";
  if (access(scanner, X_OK) != 0) GTEST_SKIP() << "Ardour's VST scanner is not installed (package ardour)";
  const std::string panel = twtest::MakeTempSubdir("panel_demo") + "/PanelDemo.so";
  ASSERT_EQ(twtest::RunCommand({TW_TWMKPLUGIN, panel, "--demo", "panel", "--name", "Panel Demo", "--id", "TwPn"}), 0);
  const struct {
    std::string plugin;
    std::vector<std::string> expected;
  } cases[] = {
      {ExportDemo(),
       {"id=\"1417102445\"", "name=\"Tarnwick Demo\"", "creator=\"Tarnwick\"", "category=\"Effect\"",
        "n_inputs=\"2\"", "n_outputs=\"2\"", "n_midi_inputs=\"1\"", "n_midi_outputs=\"1\"",
        "is_instrument=\"0\"", "can_process_replace=\"1\"", "has_editor=\"0\""}},
      {panel, {"name=\"Panel Demo\"", "can_process_replace=\"1\"", "has_editor=\"1\""}},
  };
  for (const auto& c : cases) {
    std::string out;
    // The scanner writes its cache below HOME, which the test support points at a temporary folder.
    const int status =
        twtest::RunCommand({"env", "LD_LIBRARY_PATH=/usr/lib/ardour7", scanner, "-f", "-v", c.plugin}, &out);
    ASSERT_EQ(status, 0) << c.plugin << "\n" << out;
    for (const std::string& expected : c.expected)
      EXPECT_NE(out.find(expected), std::string::npos) << c.plugin << ": " << expected << "\n" << out;
  }
}

}  // namespace
