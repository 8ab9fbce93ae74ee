// The JACK driver through the ASIO host against a private jackd on the dummy back end, started
// here with posix_spawn under a unique server name and stopped by its pid; and without a server,
// where the driver fails to initialise and no server gets started.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/devices/AsioHost.h"
#include "audio/devices/InstStreamDeviceIn.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "catalogue/PrimitiveFactory.h"
#include "dsp/component/InstStreamCode.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "plugin/classes/SystemStart.h"
#include "tests/support/TestSupport.h"

// POSIX leaves the declaration of environ to the program. Handing it to posix_spawn gives the
// child the environment of the moment, which in these tests is still the one before UseServer
// changes it.
extern char** environ;

namespace {

constexpr const char* kJackd = "/usr/bin/jackd";

// Looks through the command line of each process under /proc and answers whether one holds both
// "jackd" and word. Entries that are not processes have no cmdline to open; they read as an empty
// text and match nothing.
bool ProcessMentions(const std::string& word) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string cmdline((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : cmdline)
      if (c == '\0') c = ' ';
    if (cmdline.find("jackd") != std::string::npos && cmdline.find(word) != std::string::npos) return true;
  }
  return false;
}

// Owns one jackd child: the constructor spawns it, WaitReady waits until clients can connect, and
// the destructor ends and reaps it. If the spawn fails, WaitReady returns false and the destructor
// does nothing.
class JackServer {
 public:
  explicit JackServer(const std::string& name) : m_name(name) {
    std::vector<std::string> args = {kJackd, "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"};
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // posix_spawn returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The server's output goes nowhere: a server outliving a failed test must not hold the test
    // runner's output pipe open.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawn returns its error number instead of setting errno. After a failure the pid has
    // no defined value, so it is set back to -1.
    if (posix_spawn(&m_pid, kJackd, &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~JackServer() {
    // kill treats 0 and negative numbers as process groups, and -1 as every process it may signal,
    // so only a real pid may get through.
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int status = 0;
      // Blocks until the server has ended, so no zombie stays behind and the server is gone once
      // the object is.
      waitpid(m_pid, &status, 0);
    }
  }
  bool WaitReady() {
    if (m_pid <= 0) return false;
    // jack_wait -w returns 0 once the named server answers, and gives up after the 10 seconds of
    // -t.
    return twtest::RunCommand({"/usr/bin/jack_wait", "-s", m_name, "-w", "-t", "10"}) == 0;
  }

 private:
  std::string m_name;
  pid_t m_pid = -1;
};

class JackDriverTest : public ::testing::Test {
 protected:
  // Runs after the test body's locals are destroyed, so a JackServer of the test has already been
  // stopped here. It also runs when an ASSERT left the body early, and then still closes the host.
  void TearDown() override {
    CAsioHost::Instance().Close();
    if (m_saved)
      setenv("JACK_DEFAULT_SERVER", m_savedValue.c_str(), 1);
    else
      unsetenv("JACK_DEFAULT_SERVER");
  }
  // Call this before OpenDriver, since the JACK library takes the server name from this variable
  // when a client opens. Call it once per test: a second call would save the first test name as
  // the value to restore.
  void UseServer(const std::string& name) {
    const char* old = std::getenv("JACK_DEFAULT_SERVER");
    m_saved = old != nullptr;
    // Copied into a string because the pointer from getenv may go stale at the setenv below.
    if (old) m_savedValue = old;
    setenv("JACK_DEFAULT_SERVER", name.c_str(), 1);
  }
  MessageBoxRecorder boxes;
  bool m_saved = false;
  std::string m_savedValue;
};

TEST_F(JackDriverTest, ReportsTheServersRateBlockAndNamedChannels) {
  if (access(kJackd, X_OK) != 0) GTEST_SKIP() << "jackd is not installed (package jackd2)";
  // The pid in the name keeps test runs going on at the same time on separate servers.
  const std::string name = "twtest-" + std::to_string(getpid());
  JackServer server(name);
  ASSERT_TRUE(server.WaitReady()) << "jackd did not come up";
  UseServer(name);
  CAsioHost& host = CAsioHost::Instance();
  ASSERT_TRUE(host.OpenDriver(0, nullptr)) << (boxes.Texts().empty() ? "" : boxes.Texts()[0]);
  // The rate and the block size are the -r 48000 and -p 256 that JackServer passes to jackd.
  EXPECT_EQ(host.GetSampleRate(), 48000.0f);
  EXPECT_EQ(host.GetPreferredBufferSize(), 256);
  ASSERT_EQ(host.GetInputCount(), 2);
  ASSERT_EQ(host.GetOutputCount(), 2);
  EXPECT_STREQ(host.GetInputChannelName(0).GetString(), "in_1");
  EXPECT_STREQ(host.GetInputChannelName(1).GetString(), "in_2");
  EXPECT_STREQ(host.GetOutputChannelName(0).GetString(), "out_1");
  EXPECT_STREQ(host.GetOutputChannelName(1).GetString(), "out_2");
  // The rate belongs to the server: asking for the running rate succeeds, another one is refused,
  // and the refusal leaves 48000 in place.
  EXPECT_TRUE(host.SetSampleRate(48000));
  EXPECT_FALSE(host.SetSampleRate(44100));
  EXPECT_EQ(host.GetSampleRate(), 48000.0f);
  EXPECT_TRUE(host.StartDriver());
  std::string ports;
  // jack_lsp asks the server itself, so this proves that the port is registered there and not just
  // named in the host.
  twtest::RunCommand({"/usr/bin/jack_lsp", "-s", name}, &ports);
  EXPECT_NE(ports.find("tarnwick:out_1"), std::string::npos) << ports;
  host.Close();
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(JackDriverTest, WithoutAServerTheDriverFailsAndStartsNone) {
  const std::string name = "twtest-none-" + std::to_string(getpid());
  UseServer(name);
  EXPECT_FALSE(CAsioHost::Instance().OpenDriver(0, nullptr));
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"ASIO Error: Couldn't initialise driver"});
  // The name is unique to this run, so another jackd on the machine cannot make this check fail.
  EXPECT_FALSE(ProcessMentions(name));
}

// A constant from a code component leaves through out_1, comes back through in_2 (connected by
// jack_connect) and reaches the ASIO input component's second output on the driver's thread.
TEST_F(JackDriverTest, InputComponentReceivesWhatTheServerRoutesToItsPorts) {
  if (access(kJackd, X_OK) != 0) GTEST_SKIP() << "jackd is not installed (package jackd2)";
  const std::string name = "twtest-loop-" + std::to_string(getpid());
  JackServer server(name);
  ASSERT_TRUE(server.WaitReady()) << "jackd did not come up";
  UseServer(name);
  // The queue options and the run mode are shared by the whole process. They are copied here,
  // changed before the synth is built and put back at the end for the tests that follow.
  const CTimedEventQueue::Options savedOptions = CTimedEventQueue::DefaultOptions();
  const ERunMode savedMode = RunMode;
  CTimedEventQueue::DefaultOptions().tickThread = false;
  SetRunMode(ERunMode::Editor);
  StartSystem(kSystemClasses);
  {
    auto synth = std::make_unique<CSynth>();
    CInstCustom* root = synth->GetRootModule();
    auto add = [&](int type) {
      CInst* inst = CreatePrimitive(type, synth.get(), root, 10, 10);
      root->GetContents()->AddChild(inst);
      return inst;
    };
    // A type number that creates some other class gives null from dynamic_cast, which the ASSERT
    // below catches before a pointer is used.
    auto* code = dynamic_cast<CInstStreamCode*>(add(154));
    auto* in = dynamic_cast<CInstStreamAsioIn*>(add(158));
    auto* out = dynamic_cast<CInstStreamAsioOut*>(add(160));
    ASSERT_TRUE(code && in && out);
    CMultiLineStateData state;
    // 0.375 is 3/8, which a float holds exactly, so the value can be compared with == after its
    // way through the server.
    state.text = "streamout left;\nleft = 0.375;\n";
    code->SetStateData(&state);
    ASSERT_FALSE(code->HasError());
    in->ToggleOption(0);
    ASSERT_TRUE(boxes.Texts().empty()) << boxes.Texts()[0];
    ASSERT_EQ(in->GetOutputCount(), 2);
    EXPECT_STREQ(in->GetOutputs()[1]->GetName().GetString(), "in_2");
    root->LinkChildren(code, 1, out, 0);
    root->LinkChildren(in, 1, out, 1);
    synth->GetAudio().CompileAndInitStreams();
    // Both ports must already exist on the server for jack_connect to succeed, so this comes after
    // the streams are set up.
    ASSERT_EQ(twtest::RunCommand({"/usr/bin/jack_connect", "-s", name, "tarnwick:out_1", "tarnwick:in_2"}), 0);
    {
      // The driver's thread writes the sound process's data under the audio lock; the connected
      // port's samples arrive within a few periods.
      float lanes[4] = {};
      // Each try takes the audio lock afresh and asks for the active process again, which may
      // still be null. Between tries the lock is free, so the driver's thread can go on.
      const bool arrived = twtest::WaitUntil([&] {
        CSingleLock lock(&synth->GetAudioLock(), true);
        CMonoSoundProcess* process = synth->GetAudio().GetActiveSoundProcess();
        if (!process) return false;
        // Copies the four floats of the second output, the in_2 channel, out of the process's
        // data, so they can be checked after the lock is released.
        std::memcpy(lanes, process->GetData() + in->R2L_GetOffset(0, 1), sizeof lanes);
        return lanes[0] == 0.375f && lanes[3] == 0.375f;
      });
      EXPECT_TRUE(arrived);
      for (float lane : lanes) EXPECT_EQ(lane, 0.375f);
    }
    // The same option toggled again switches the driver off. The check looks at the output
    // component although the input component was toggled.
    in->ToggleOption(0);
    EXPECT_EQ(out->GetSelectedIndex(), -1);
  }
  SetRunMode(savedMode);
  CTimedEventQueue::DefaultOptions() = savedOptions;
  EXPECT_TRUE(boxes.Texts().empty());
}

}  // namespace
