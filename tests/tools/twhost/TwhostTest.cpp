/*
 * Runs the twhost program as a child process on short scripts and compares its exit status, result
 * lines and error text with fixed expectations. RunHost stores the script, starts the host with
 * both output streams sent to files, waits for it and returns a HostRun. Tests pick result lines
 * out of that with Line, and Levels turns a process line into peak and RMS numbers. Commands of
 * one kind print under one name, so the indices passed to Line follow the order of commands in the
 * script. Every RunHost call starts a new process, so plug-in state does not carry over from one
 * script to the next.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sstream>

#include "tests/support/TestSupport.h"

// POSIX leaves this declaration to the program; posix_spawn gets it so that the child inherits the
// test's environment.
extern char** environ;

namespace {

// The status is the exit code of twhost, 128 plus the signal number if a signal ended it, or -1 if
// it could not be started.
struct HostRun {
  int status = -1;
  std::string out;
  std::string err;
  // The result line of the first command with this name ("name: ..."), without the name.
  std::string Line(const std::string& name, int nth = 0) const {
    std::istringstream lines(out);
    std::string line;
    // The && chain lowers nth only on a matching line, so nth counts from 0 among lines of that
    // name: with nth 2, two matches are passed over and the third is returned. The ": " belongs to
    // the match, which keeps "params: ..." from counting as a "param" line.
    while (std::getline(lines, line))
      if (line.rfind(name + ": ", 0) == 0 && nth-- == 0) return line.substr(name.size() + 2);
    // A placeholder instead of an exception lets the comparison in the test fail with the missing
    // name in its message.
    return "<no " + name + " line>";
  }
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs twhost with the given arguments; the script goes to a file (or to standard input when
// the first argument is "-").
HostRun RunHost(const std::string& script, std::vector<std::string> args = {}) {
  std::string dir = twtest::MakeTempSubdir("twhost-run");
  std::string scriptPath = dir + "/script.twh";
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
  // closed before the child opens it.
  std::ofstream(scriptPath) << script;
  // The "-" stays in args and so takes the place of the script path as the first argument of
  // twhost.
  bool fromStdin = !args.empty() && args[0] == "-";
  std::vector<std::string> argv = {TW_TWHOST};
  if (!fromStdin) argv.push_back(scriptPath);
  argv.insert(argv.end(), args.begin(), args.end());

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // With a script file, standard input is /dev/null, so the child cannot wait on or consume the
  // input of the test runner.
  posix_spawn_file_actions_addopen(&actions, 0, fromStdin ? scriptPath.c_str() : "/dev/null", O_RDONLY, 0);
  // Files rather than pipes: the parent reads nothing until waitpid returns, and a child filling a
  // pipe would block forever.
  posix_spawn_file_actions_addopen(&actions, 1, (dir + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, (dir + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> cargs;
  // The pointers refer to the strings inside argv, so argv must not change or go away before the
  // spawn.
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  pid_t pid = 0;
  HostRun run;
  // posix_spawn does not search PATH, so TW_TWHOST has to be a usable path. If the spawn fails,
  // status keeps its -1.
  if (posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A crash stays distinct from the codes 1 and 2 that twhost itself returns: signal 11, for
    // example, becomes 139.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadText(dir + "/out");
  run.err = ReadText(dir + "/err");
  return run;
}

// Peak and RMS of each output channel from a process line ("..., chN peak P rms R, ...").
std::vector<std::pair<double, double>> Levels(const std::string& processLine) {
  std::vector<std::pair<double, double>> levels;
  // Searching on from at + 1 finds the next channel; the leading space keeps "ch" inside a word
  // from matching.
  for (size_t at = processLine.find(" ch"); at != std::string::npos; at = processLine.find(" ch", at + 1)) {
    int channel = 0;
    char peak[64], rms[64];
    // The peak ends at white space and the RMS at the comma or the end of the line; the width 63
    // leaves room for the terminator. Other text starting with " ch" fails to yield three fields
    // and is skipped. The numbers are read as text first because strtod also accepts "nan" and
    // "inf", which the third-party test looks for.
    if (std::sscanf(processLine.c_str() + at, " ch%d peak %63s rms %63[^,]", &channel, peak, rms) == 3)
      levels.emplace_back(std::strtod(peak, nullptr), std::strtod(rms, nullptr));
  }
  return levels;
}

// This must be an absolute path, since twhost refuses to load libraries by a relative one.
const std::string kGain = TW_TEST_GAIN_PLUGIN;

}  // namespace

// One long session in which later answers depend on earlier commands, so inserting a command
// shifts the indices below. The plug-in path comes in through --var, which tests the substitution
// of ${PLUGIN} as well.
TEST(Twhost, DrivesEveryOperationOfATestPlugin) {
  HostRun run = RunHost(
      "# a session with the test plug-in\n"
      "open ${PLUGIN}\n"
      "effectname\nvendor\nproduct\nvendorversion\ncategory\nvstversion\n"
      "host textsize 64\nparams\n"
      "param set 0 0.25\nparam display 0\nparam label 0\nparam props 0\nparam automatable 0\n"
      "param fromstring 0 0.75\nparam get 0\n"
      "program list\nprogram set 1\nprogram name\nprogram get\nprogram indexed 5\n"
      "cando receiveVstMidiEvent\ncando \"no such thing\"\n"
      "pin in 0\npin out 1\npin in 2\n"
      "speakers get\nspeakers set 2 2\nspeakers get\n"
      "editor rect\neditor open 4660\neditor close\nidle\n"
      "samplerate 48000\nblocksize 256\nresume\nprocess 4096\nsuspend\nclose\n",
      {"--var", "PLUGIN=" + kGain});
  ASSERT_EQ(run.status, 0) << run.err;
  // The number is the four characters as bytes: 'T' 0x54, 'w' 0x77, 'G' 0x47, 'n' 0x6E.
  EXPECT_EQ(run.Line("open"), kGain + " uniqueID 'TwGn' (0x5477476E) version 1 programs 2 params 4 inputs 2 outputs 2 "
                                      "flags 0x31 initialDelay 0");
  EXPECT_EQ(run.Line("effectname"), "answer 1 \"Tarnwick Test Gain\"");
  EXPECT_EQ(run.Line("vendor"), "answer 1 \"Tarnwick Tests\"");
  EXPECT_EQ(run.Line("product"), "answer 1 \"TestGain\"");
  EXPECT_EQ(run.Line("vendorversion"), "1234");
  EXPECT_EQ(run.Line("category"), "1");
  EXPECT_EQ(run.Line("vstversion"), "2400");
  EXPECT_EQ(run.Line("params"), "4; 0 \"Gain\" 0.500000 \"1.000\" \"x\"; 1 \"Events\" 0.000000 \"0/-1\" \"-1\"; "
                                "2 \"An Overlong Parameter Name 12345678\" 0.000000 \"0/-1\" \"\"; 3 \"\" 0.000000 \"0/-1\" \"none\"")
      << "parameter 3's name throws inside the plug-in, which answers an empty text";
  EXPECT_EQ(run.Line("param", 0), "0 0.250000");
  // The display shows twice the stored value: 0.5 read "1.000" in the list above, so 0.25 reads
  // "0.500".
  EXPECT_EQ(run.Line("param", 1), "0 \"0.500\"");
  EXPECT_EQ(run.Line("param", 2), "0 \"x\"");
  EXPECT_EQ(run.Line("param", 3), "0 flags 0x4 label \"Gain\" shortLabel \"Gn\" step 0.010000 small 0.001000 large "
                                  "0.100000 min 0 max 0 category 0 categoryLabel \"\"");
  EXPECT_EQ(run.Line("param", 4), "0 1");
  EXPECT_EQ(run.Line("param", 5), "0 answer 1 value 0.750000");
  EXPECT_EQ(run.Line("program", 0), "2; 0 \"Unity\"; 1 \"Half\"");
  EXPECT_EQ(run.Line("program", 1), "1");
  EXPECT_EQ(run.Line("program", 2), "\"Half\"");
  // The program lines are list, set, name, get and indexed, counted from 0. This one asks for
  // index 5 of a plug-in with two programs and gets answer 0 with an empty text.
  EXPECT_EQ(run.Line("program", 4), "answer 0 \"\"");
  EXPECT_EQ(run.Line("cando", 0), "\"receiveVstMidiEvent\" 1");
  EXPECT_EQ(run.Line("cando", 1), "\"no such thing\" -1");
  EXPECT_EQ(run.Line("pin", 0), "in 0 label \"In 1\" flags 0x3 arrangement 0 shortLabel \"\"");
  EXPECT_EQ(run.Line("pin", 1), "out 1 label \"Out 2\" flags 0x3 arrangement 0 shortLabel \"\"");
  // Pins count from 0 and the plug-in has two inputs, so index 2 is the first one past the end.
  EXPECT_EQ(run.Line("pin", 2), "in 2 none");
  EXPECT_EQ(run.Line("speakers", 0), "answer 0, no arrangement");
  EXPECT_EQ(run.Line("speakers", 1), "answer 1, inputs 2 outputs 2");
  // The same query gave no arrangement before the set, so this shows that the plug-in kept what it
  // was given.
  EXPECT_EQ(run.Line("speakers", 2), "answer 1, in type 1 channels 2, out type 1 channels 2");
  EXPECT_EQ(run.Line("editor", 0), "answer 1, top 0 left 0 bottom 100 right 200");
  EXPECT_EQ(run.Line("editor", 1), "answer 1");

  // Program 1 halves the -6 dBFS sine.
  std::string process = run.Line("process");
  // 4096 frames in blocks of 256 make 16 blocks. Only the start of the line is compared, as the
  // levels after it need a tolerance.
  EXPECT_EQ(process.rfind("4096 frames in 16 blocks, replacing, outputs 2", 0), 0u) << process;
  auto levels = Levels(process);
  ASSERT_EQ(levels.size(), 2u);
  // 10^(-6/20) is about 0.5012, so the halved peak is about 0.2506 and the RMS, peak / sqrt(2),
  // about 0.1772. Program 1 was chosen after the parameter had been set to 0.75, so its own gain
  // is the one that counts.
  double amplitude = 0.5 * std::pow(10.0, -6.0 / 20.0);
  for (auto [peak, rms] : levels) {
    EXPECT_NEAR(peak, amplitude, 1e-3);
    EXPECT_NEAR(rms, amplitude / std::sqrt(2.0), 2e-3);
  }
}

// The Python script makes the input and measures the output, so a mistake in the wave code of
// twhost cannot cancel itself out.
TEST(Twhost, ProcessReadsAndWritesWaveFiles) {
  std::string dir = twtest::MakeTempSubdir("twhost-wav");
  std::string oracle = twtest::SourceDir() + "/tests/tools/twhost/wav_oracle.py";
  ASSERT_EQ(twtest::RunCommand({"python3", oracle, "make", dir + "/in.wav", "1000", "0.25", "-0.5"}), 0);
  // Parameter value 0.25 means gain 0.5, hence 0.25 becomes 0.125 and -0.5 becomes -0.25. The 1200
  // frames take four blocks of 300, and the input ends 100 frames into the last one, so a block
  // that is part sound and part silence is covered too.
  HostRun run = RunHost("open " + kGain + "\nparam set 0 0.25\nblocksize 300\nresume\n"
                        "process 1200 --in " + dir + "/in.wav --out " + dir + "/out.wav\n"
                        "process 100 --accumulate\n");
  ASSERT_EQ(run.status, 0) << run.err;
  // 100 frames are fewer than the block size of 300 and still go out as one short block.
  EXPECT_EQ(run.Line("process", 1).rfind("100 frames in 1 blocks, accumulating", 0), 0u);
  std::string stats;
  ASSERT_EQ(twtest::RunCommand({"python3", oracle, "stats", dir + "/out.wav"}, &stats), 0);
  // Half gain; the input ends after 1000 frames, so the last 200 frames are silent.
  EXPECT_EQ(stats, "channels 2 frames 1200 0.000000 0.125000 -0.250000 0.000000\n");
}

// Parameter 1 displays the number of events the plug-in has received and the offset of the last
// one within its block.
TEST(Twhost, MidiEventsReachThePluginAtTheirOffsets) {
  HostRun run = RunHost("open " + kGain + "\nblocksize 512\nresume\n"
                        "midi 100 0x90 60 100\nmidi 700 0x80 60 0\nmidi 5000 0x90 64 90\n"
                        "process 1024\nparam display 1\nhostlog\nprocess 4096\nparam display 1\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.Line("param", 0), "1 \"2/188\"");  // the event at 700 lies 188 frames into the second block
  // The log is read between the two process commands, when the event at 5000 is still waiting in
  // the queue.
  EXPECT_NE(run.Line("hostlog").find("2 MIDI events received"), std::string::npos) << run.Line("hostlog");
  EXPECT_EQ(run.Line("param", 1), "1 \"3/392\"");  // 5000 - 1024 = 3976 = 7 * 512 + 392
}

// What a hostile host does: blocks of sizes never announced, events with offsets outside the
// block, many open/close cycles and a second thread changing parameters while blocks render.
TEST(Twhost, HostileCallsOnRequest) {
  // The blocks of 100 frames exceed the announced 64, and --block 0 makes one call with no frames
  // at all. Negative offsets are refused without --midi-as-is. The close has to come before
  // cycles, which does not run while a plug-in is open.
  HostRun run = RunHost("open " + kGain + "\nblocksize 64\nresume\nprocess 0 --block 0\nprocess 300 --block 100\n"
                        "midi -7 0x90 60 100\nmidi 5000 0x80 60 0\nprocess 64 --midi-as-is\nparam display 1\n"
                        "race 4096\nclose\nresources\ncycles 3 " + kGain + "\nwait 20\nresources\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.Line("process", 0).rfind("0 frames in 1 blocks", 0), 0u) << run.Line("process", 0);
  EXPECT_EQ(run.Line("process", 1).rfind("300 frames in 3 blocks", 0), 0u) << run.Line("process", 1);
  // Both events went with the one block, their offsets unchanged.
  EXPECT_EQ(run.Line("param"), "1 \"2/5000\"");
  // 4096 frames at the announced block size of 64 make 64 blocks.
  EXPECT_NE(run.Line("race").find("4096 frames in 64 blocks"), std::string::npos) << run.Line("race");
  // A count of 0 would mean that the second thread changed nothing while the blocks rendered, and
  // the race would have tested nothing.
  EXPECT_EQ(run.Line("race").find(" 0 parameter"), std::string::npos) << run.Line("race");
  EXPECT_EQ(run.Line("cycles"), "3 cycles");
  EXPECT_EQ(run.Line("wait"), "waited 20 ms");
  // Only the start of the line is compared, because memory figures differ from run to run.
  for (int n : {0, 1}) EXPECT_EQ(run.Line("resources", n).rfind("rss ", 0), 0u) << run.Line("resources", n);
}

// The script command and the command line option must lead to the same result. No block size is
// set: four GetTime calls for 2048 frames mean blocks of 512, and with four process level queries
// that makes the 8 calls off the main thread.
TEST(Twhost, ProcessOnASecondThread) {
  for (const auto& [script, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"thread on\nopen " + kGain + "\nresume\nprocess 2048\nhostlog\n", {}},
           {"open " + kGain + "\nresume\nprocess 2048\nhostlog\n", {"--thread"}}}) {
    HostRun run = RunHost(script, args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.Line("process").find("replacing on a second thread"), std::string::npos);
    // The plug-in asks for the time and the process level once per block, from the processing thread.
    EXPECT_NE(run.Line("hostlog").find("(8 off the main thread)"), std::string::npos) << run.Line("hostlog");
    EXPECT_NE(run.Line("hostlog").find("GetTime 4"), std::string::npos) << run.Line("hostlog");
  }
}

TEST(Twhost, HostAnswersAreConfigurable) {
  // Label 1 shows the process level the plug-in last saw, label 3 the sample position and flags of
  // its last time query. The position is that of the last block's start: 2048 - 512 = 1536, then
  // 2048, then 2560. It moves on even while the transport is stopped.
  HostRun run = RunHost("open " + kGain + "\nblocksize 512\nsamplerate 48000\nresume\n"
                        "process 2048\nparam label 1\nparam label 3\n"
                        "host playing 1\nhost processlevel 4\nprocess 512\nparam label 1\nparam label 3\n"
                        "process 512\nparam label 3\n"
                        "host timeinfo off\nprocess 512\nparam label 3\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.Line("param", 0), "1 \"2\"");  // realtime while processing
  // Stopped: nanoseconds, PPQ position, tempo, bars and time signature valid; the first fetch
  // carried the transport-changed flag.
  EXPECT_EQ(run.Line("param", 1), "3 \"1536 0x2F00\"");
  EXPECT_EQ(run.Line("param", 2), "1 \"4\"");
  EXPECT_EQ(run.Line("param", 3), "3 \"2048 0x2F03\"");  // playing, transport changed
  // The lowest bit is gone: the change of transport is reported to one block and not repeated.
  EXPECT_EQ(run.Line("param", 4), "3 \"2560 0x2F02\"");
  EXPECT_EQ(run.Line("param", 5), "3 \"none\"");
}

TEST(Twhost, ChunksGoToFilesAndBack) {
  std::string dir = twtest::MakeTempSubdir("twhost-chunk");
  // The value 0.9 set between saving and loading makes sure that the 0.3 read at the end comes
  // from the file.
  HostRun run = RunHost("open " + kGain + "\nparam set 0 0.3\nchunk get " + dir + "/c.bin\nparam set 0 0.9\n"
                        "chunk set " + dir + "/c.bin --program\nparam get 0\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.Line("chunk", 0), "4 bytes to " + dir + "/c.bin");
  EXPECT_EQ(run.Line("chunk", 1), "4 bytes from " + dir + "/c.bin, answer 1");
  // Both param set commands print a line as well, so the get is index 2.
  EXPECT_EQ(run.Line("param", 2), "0 0.300000");
}

TEST(Twhost, OverrunsOfTextBuffersAreCaught) {
  // The name has 35 characters and needs 36 bytes with its terminator: too many for the 25-byte
  // buffer, but well within 64. The same call therefore fails here and succeeds below.
  HostRun strict = RunHost("open " + kGain + "\nhost textsize official\nparam name 2\n");
  EXPECT_EQ(strict.status, 1);
  EXPECT_NE(strict.err.find("line 3: the plug-in wrote outside the 25-byte buffer of effGetParamName"),
            std::string::npos) << strict.err;
  HostRun wide = RunHost("open " + kGain + "\nhost textsize 64\nparam name 2\n");
  ASSERT_EQ(wide.status, 0) << wide.err;
  EXPECT_EQ(wide.Line("param"), "2 \"An Overlong Parameter Name 12345678\"");
}

TEST(Twhost, LogsEveryHostCallbackToAFile) {
  std::string dir = twtest::MakeTempSubdir("twhost-log");
  HostRun run = RunHost("host vendorversion 77\nopen " + kGain + "\nresume\nprocess 1024\nspeakers set 2 2\nclose\n",
                        {"--log", dir + "/calls.log"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string log = ReadText(dir + "/calls.log");
  // The log opens with the version query, so logging has to be active before the plug-in is
  // opened.
  EXPECT_EQ(log.rfind("Version (1) thread=main", 0), 0u) << log;
  // The value is the flag mask the plug-in asks for, 0x400 + 0x200 = 1536, and not a sample
  // position.
  EXPECT_NE(log.find("GetTime (7) thread=main index=0 value=1536"), std::string::npos) << log;  // tempo | ppq flags
  EXPECT_NE(log.find("IOChanged (13)"), std::string::npos) << log;
}

// The whole output is compared, which also proves that comments and blank lines print nothing.
// B=x=y is split at its first equals sign only, and an empty script counts as success.
TEST(Twhost, ScriptForms) {
  // Standard input, quoting and variables.
  HostRun run = RunHost("echo \"two  spaces\" ${A} \"q\\\"uote\" # comment\n\n# only a comment\necho ${B}\n",
                        {"-", "--var", "A=first", "--var", "B=x=y"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "echo: two  spaces first q\"uote\necho: x=y\n");
  // The library exporting only "main" opens too.
  HostRun mainOnly = RunHost("open " + std::string(TW_TEST_GAIN_PLUGIN_MAINONLY) + "\ninfo\n");
  EXPECT_EQ(mainOnly.status, 0) << mainOnly.err;
  EXPECT_EQ(RunHost("", {}).status, 0);
}

// A failing command ends the run with status 1 and names its line, counted from 1; a bad command
// line option gives status 2 and the usage text.
TEST(Twhost, FailuresStopTheScriptWithTheirLine) {
  struct Case {
    std::string script;
    std::vector<std::string> args;
    int status;
    // A fragment to be found anywhere in the error output, so the wording around it may change.
    std::string error;
  } cases[] = {
      {"echo ok\nfrobnicate\necho never\n", {}, 1, "line 2: unknown command frobnicate"},
      {"open relative/plugin.so\n", {}, 1, "line 1: libraries are loaded by absolute path only"},
      {"open /no/such/plugin.so\n", {}, 1, "line 1: cannot load"},
      {"open " + std::string(TW_TEST_MEMORY_LIB) + "\n", {}, 1, "exports neither VSTPluginMain nor main"},
      {"host version 0\nopen " + kGain + "\n", {}, 1, "line 2: the plug-in entry returned no effect"},
      {"process 100\n", {}, 1, "line 1: no plug-in is open"},
      {"echo ${MISSING}\n", {}, 1, "unknown variable ${MISSING}"},
      {"open " + kGain + "\nparam get 4\n", {}, 1, "line 2: parameter index 4 outside 0..3"},
      {"open " + kGain + "\nprocess 10 --in /no/such.wav\n", {}, 1, "cannot open /no/such.wav"},
      {"blocksize -1\n", {}, 1, "block size out of range"},
      {"wait 60001\n", {}, 1, "wait time out of range"},
      {"open " + kGain + "\nblocksize 0\nprocess 5\n", {}, 1, "line 3: blocks of 0 frames process 0 frames"},
      {"open " + kGain + "\nmidi -1 0x90 60 1\nprocess 5\n", {}, 1, "negative MIDI offsets need process --midi-as-is"},
      {"open " + kGain + "\ncycles 2 " + kGain + "\n", {}, 1, "close the open plug-in before cycles"},
      {"echo \"open\n", {}, 1, "unclosed quote"},
      {"", {"--bogus"}, 2, "usage: twhost"},
  };
  for (const Case& c : cases) {
    HostRun run = RunHost(c.script, c.args);
    EXPECT_EQ(run.status, c.status) << c.script;
    EXPECT_NE(run.err.find(c.error), std::string::npos) << c.script << " -> " << run.err;
    // Only the first script can print this word, and only if it went on after its unknown command.
    EXPECT_EQ(run.out.find("never"), std::string::npos);
  }
}

// Debian's third-party VST 2 plug-ins: a binary nobody here wrote checks our ABI header.
TEST(Twhost, LoadsThirdPartyPlugins) {
  struct Case {
    const char* path;
    const char* name;
    const char* extra;  // commands before processing
  } cases[] = {
      {"/usr/lib/vst/MVerb-vst.so", "MVerb", ""},
      {"/usr/lib/vst/3BandEQ-vst.so", "3 Band EQ", "param set 0 0.8\n"},
      {"/usr/lib/vst/PingPongPan-vst.so", "Ping Pong Pan", ""},
      {"/usr/lib/vst/Kars-vst.so", "Kars", "midi 0 0x90 60 100\n"},  // an instrument: sound from MIDI alone
  };
  // The first plug-in stands for the whole package: without it the test is skipped, but once it is
  // there, any other missing file is a failure.
  if (!std::filesystem::exists(cases[0].path))
    GTEST_SKIP() << "Debian package dpf-plugins-vst is not installed (" << cases[0].path << " missing)";
  for (const Case& c : cases) {
    if (!std::filesystem::exists(c.path)) {
      ADD_FAILURE() << c.path << " missing";
      // The remaining plug-ins are still tried after a missing one.
      continue;
    }
    HostRun run = RunHost(std::string("open ") + c.path + "\neffectname\nparams\nsamplerate 48000\nblocksize 512\n" +
                          c.extra + "resume\nprocess 4096\nsuspend\nclose\n");
    ASSERT_EQ(run.status, 0) << c.path << "\n" << run.err;
    EXPECT_EQ(run.Line("effectname"), std::string("answer 1 \"") + c.name + "\"");
    std::string params = run.Line("params");
    // The line starts with the parameter count, as in "4; 0 ...", and stoi stops at the semicolon.
    EXPECT_GT(std::stoi(params), 0) << params;
    // The trailing space matters: an empty name is followed by the value, whereas an empty unit
    // ends its entry before a semicolon or the line end and is allowed.
    EXPECT_EQ(params.find("\"\" "), std::string::npos) << "every parameter has a name: " << params;
    auto levels = Levels(run.Line("process"));
    ASSERT_FALSE(levels.empty()) << run.out;
    double loudest = 0;
    for (auto [peak, rms] : levels) {
      EXPECT_TRUE(std::isfinite(peak) && std::isfinite(rms));
      EXPECT_LE(peak, 4.0);
      // Taking the maximum over the channels lets a plug-in pass that leaves one channel quiet. A
      // NaN peak does not replace the maximum, because comparing with it is false.
      loudest = std::max(loudest, peak);
    }
    EXPECT_GT(loudest, 0.01) << c.path << ": " << run.Line("process");
  }
}
