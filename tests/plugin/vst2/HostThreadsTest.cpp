// The instance between the host's threads and its own UI thread, with the UI loop running on a
// thread of its own as in the plug-in: calls from the audio thread do not wait for the UI thread,
// and calls into the host that arise on the UI thread reach the host on the next dispatcher call.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "platform/ui/window/UiLoop.h"
#include "tests/plugin/vst2/Vst2TestKit.h"

namespace vst2_host_threads_test {

using namespace vst2test;

// The process's UI loop on its own thread for the length of a test.
class RunningUiLoop {
 public:
  RunningUiLoop() { started = UiLoop::Instance().StartThread(); }
  ~RunningUiLoop() {
    if (started) UiLoop::Instance().Stop();
  }
  bool started = false;
};

class HostThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { host.timeInfo = false; }
  FakeHost host;
};

TEST_F(HostThreadsTest, AudioThreadCallsDoNotWaitForTheUiThread) {
  Instance i = MakeInstance(DefaultSpec(), host);
  RunningUiLoop loop;
  ASSERT_TRUE(loop.started);
  AEffect* e = i.synth->getAeffect();

  // The UI thread is kept busy until the audio thread is done.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> busy;
  UiLoop::Instance().Post([&busy, released] {
    busy.set_value();
    released.wait();
  });
  busy.get_future().wait();

  std::promise<VstIntPtr> program;
  std::future<VstIntPtr> answer = program.get_future();
  std::thread audio([&] {
    std::vector<float> channel(64, 0.0f);
    float* in[2] = {channel.data(), channel.data()};
    std::vector<float> left(64), right(64);
    float* out[2] = {left.data(), right.data()};
    e->processReplacing(e, in, out, 64);
    e->dispatcher(e, effSetProgram, 0, 2, nullptr, 0.0f);
    program.set_value(e->dispatcher(e, effGetProgram, 0, 0, nullptr, 0.0f));
  });
  const bool answered = answer.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  release.set_value();
  audio.join();
  ASSERT_TRUE(answered) << "the audio thread waited for the busy UI thread";
  EXPECT_EQ(answer.get(), 2);
}

TEST_F(HostThreadsTest, HostCallsFromTheUiThreadWaitForTheNextDispatcherCall) {
  Instance i = MakeInstance(DefaultSpec(), host);
  RunningUiLoop loop;
  ASSERT_TRUE(loop.started);
  UiLoop::Instance().RunSync([&] {
    i.synth->AutomateParameter(1, 0.25f);
    i.synth->AutomateParameter(1, 0.75f);  // replaces the value still waiting
    i.synth->AutomateParameter(0, 0.5f);
    i.synth->ioChanged();
    i.synth->ioChanged();  // one notice is enough
  });
  EXPECT_TRUE(host.automated.empty());
  EXPECT_EQ(host.ioChanged, 0);

  // Any dispatcher call from a host's thread delivers them there, in order.
  AEffect* e = i.synth->getAeffect();
  e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
  ASSERT_EQ(host.automated.size(), 2u);
  EXPECT_EQ(host.automated[0], (std::pair<VstInt32, float>{1, 0.75f}));
  EXPECT_EQ(host.automated[1], (std::pair<VstInt32, float>{0, 0.5f}));
  EXPECT_EQ(host.ioChanged, 1);

  // On a host's thread they are made at once.
  i.synth->AutomateParameter(0, 0.125f);
  EXPECT_EQ(host.automated.size(), 3u);
}

}  // namespace vst2_host_threads_test
