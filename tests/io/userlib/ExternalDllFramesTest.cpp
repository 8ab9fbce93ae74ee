// The external library component's Value rows with a user library built beside the tests: a
// Frame's samples in a block that ins and outs share, changed in place by the library in frame
// mode and sent on as the row's own Frame; blocks for new lengths; frames arriving on a thread
// that may not wait for the script thread (the audio thread) leave the slot as it is until the UI
// thread has made the block.
#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/runtime/TimedEventQueue.h"
#include "io/userlib/InstExternalDll.h"
#include "platform/base/UiThread.h"
#include "plugin/classes/SystemStart.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/host/RubyInterpreter.h"
#include "tests/io/FrameTestKit.h"
#include "tests/io/IoTestKit.h"

namespace {

namespace XP = ExternalDllPins;
constexpr int kExternalDllId = 1070;

std::string FramesLib() { return std::string(TW_USERLIB_DIR) + "/libuserlib_frames.so"; }



// A UI thread of the test's own: this thread, whose posted work runs when the test says.
class CUserlibUiQueue : public IUiThreadDispatcher {
 public:
  CUserlibUiQueue() : m_ui(std::this_thread::get_id()) { m_previous = SetUiThreadDispatcher(this); }
  ~CUserlibUiQueue() override { SetUiThreadDispatcher(m_previous); }
  bool IsUiThread() const override { return std::this_thread::get_id() == m_ui; }
  void Post(std::function<void()> work) override {
    std::lock_guard<std::mutex> hold(m_lock);
    m_work.push_back(std::move(work));
  }
  size_t Pending() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_work.size();
  }
  void RunPending() {
    std::deque<std::function<void()>> work;
    {
      std::lock_guard<std::mutex> hold(m_lock);
      work.swap(m_work);
    }
    for (auto& w : work) w();
  }

 private:
  std::thread::id m_ui;
  IUiThreadDispatcher* m_previous = nullptr;
  std::mutex m_lock;
  std::deque<std::function<void()>> m_work;
};

std::vector<float> Times(const std::vector<float>& v, float factor) {
  std::vector<float> out;
  for (float x : v) out.push_back(x * factor);
  return out;
}

std::vector<float> BlockSamples(const tw_slot& slot) {
  const auto* f = static_cast<const tw_frame*>(slot.p);
  return f ? std::vector<float>(f->samples, f->samples + f->count) : std::vector<float>();
}

class UserlibFrames : public IoTest {
 public:
  static void SetUpTestSuite() {
    StartSystem(kSystemClasses);
    CRubyInterpreter::GetInstance()->Start();
  }
  void SetUp() override {
    library = dlopen(FramesLib().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    calls = reinterpret_cast<int (*)()>(dlsym(library, "frames_calls"));
    lastCount = reinterpret_cast<int32_t (*)()>(dlsym(library, "frames_last_count"));
    inIsOut = reinterpret_cast<int (*)()>(dlsym(library, "frames_in_is_out"));
    ASSERT_TRUE(calls && lastCount && inIsOut);
    ASSERT_TRUE(twtest::OnScriptThread([this] {
      frame = NewFrameValue(input.data(), static_cast<int32_t>(input.size()));
      rb_gc_register_address(&frame);
    }));
  }
  void TearDown() override {
    twtest::OnScriptThread([this] { rb_gc_unregister_address(&frame); });
    dlclose(library);
  }
  // A component calling "gain" with a Value row 0 and a Float row 1 holding the factor.
  CInstExternalDll* Gain(float factor) {
    auto* c = Make<CInstExternalDll>(kExternalDllId);
    FeedString(c, XP::In::kPath, "")->text = FramesLib().c_str();
    FeedString(c, XP::In::kFunction, "gain");
    Fire(c, XP::In::kPath);
    Fire(c, XP::In::kFunction);
    c->AppendRow(CT_Value, "frame");
    c->AppendRow(CT_Float, "gain");
    FeedFloat(c, XP::In::kFirstRow + 1, factor);
    Fire(c, XP::In::kFirstRow + 1);
    return c;
  }
  // A Frame with its samples carried in the event, as a stream bridge sends it.
  static void Send(CInstExternalDll* c, VALUE value, const std::vector<float>& samples) {
    CTimedEventValue event(nullptr, value);
    event.CarrySamples(samples.data(), static_cast<int32_t>(samples.size()));
    c->T_Event(&event, XP::In::kFirstRow);
  }
  static void Clock(CInstExternalDll* c) {
    CTimedEventValue event(nullptr, Qnil);
    c->T_Event(&event, XP::In::kFrameClock);
  }
  twtest::CFrameSink* Sink(CInstExternalDll* c) {
    auto* sink = Adopt(new twtest::CFrameSink(root));
    Connect(c, XP::Out::kFirstRow, sink, 0);
    return sink;
  }
  bool Delivered(twtest::CFrameSink* sink, size_t n) {
    return PumpUntil([&] {
      synth->GetTimedEventQueue()->Tick();
      return sink->frames.size() >= n;
    }, 2000);
  }
  static std::vector<float> ScriptSees(VALUE value) {
    std::vector<float> seen;
    twtest::OnScriptThread([&] {
      if (FrameSamples* s = GetFrameSamples(value)) seen.assign(s->samples, s->samples + s->count);
    });
    return seen;
  }

  void* library = nullptr;
  int (*calls)() = nullptr;
  int32_t (*lastCount)() = nullptr;
  int (*inIsOut)() = nullptr;
  std::vector<float> input{0.5f, -0.25f, 1.0f, 0.0f, 0.125f};
  VALUE frame = Qnil;
};

}  // namespace

TEST_F(UserlibFrames, AFrameRowIsChangedInPlaceAndGoesOnAsTheRowsOwnFrame) {
  CInstExternalDll* c = Gain(3.0f);
  twtest::CFrameSink* sink = Sink(c);
  Send(c, frame, input);
  const tw_slot in = c->GetInSlot(0);
  ASSERT_NE(in.p, nullptr);
  EXPECT_EQ(in.p, c->GetOutSlot(0).p);
  EXPECT_EQ(BlockSamples(in), input);
  const VALUE own = c->GetRowFrame(0);
  ASSERT_NE(own, 0u);
  ASSERT_TRUE(IsFrameValue(own));
  EXPECT_NE(own, frame);
  // A row's value alone calls nothing; the frame clock calls in frame mode.
  const int before = calls();
  Clock(c);
  EXPECT_EQ(calls(), before + 1);
  EXPECT_EQ(lastCount(), 5);
  EXPECT_EQ(inIsOut(), 1);
  ASSERT_TRUE(Delivered(sink, 1));
  EXPECT_EQ(sink->frames[0], own);
  EXPECT_EQ(sink->carried[0], Times(input, 3.0f));
  EXPECT_EQ(ScriptSees(own), Times(input, 3.0f));
  // The sender's Frame is left as it was.
  EXPECT_EQ(ScriptSees(frame), input);

  // The same length is copied into the same block; a new length gets a new block, same Frame.
  Send(c, frame, Times(input, 2.0f));
  EXPECT_EQ(c->GetInSlot(0).p, in.p);
  EXPECT_EQ(BlockSamples(c->GetInSlot(0)), Times(input, 2.0f));
  const std::vector<float> three{1.0f, 2.0f, 4.0f};
  Send(c, frame, three);
  EXPECT_EQ(BlockSamples(c->GetInSlot(0)), three);
  EXPECT_EQ(c->GetInSlot(0).p, c->GetOutSlot(0).p);
  EXPECT_EQ(c->GetRowFrame(0), own);
  Clock(c);
  ASSERT_TRUE(Delivered(sink, 2));
  EXPECT_EQ(sink->carried[1], Times(three, 3.0f));

  // Releasing the library empties outs but for the frame block, which stays the component's.
  Fire(c, XP::In::kRelease);
  EXPECT_EQ(c->GetOutSlot(0).p, c->GetInSlot(0).p);
  EXPECT_EQ(c->GetOutSlot(1).p, nullptr);
  // A type change frees the block and the Frame.
  c->SetInputDataType(XP::In::kFirstRow, CT_Float);
  EXPECT_EQ(c->GetInSlot(0).p, nullptr);
  EXPECT_EQ(c->GetOutSlot(0).p, nullptr);
  EXPECT_EQ(c->GetRowFrame(0), 0u);
}

TEST_F(UserlibFrames, OtherValuesAndOtherRowTypesLeaveTheSlotsAlone) {
  CInstExternalDll* c = Gain(2.0f);
  // Not a Frame; a Frame without samples from another thread; a Frame on the Float row.
  CTimedEventValue number(nullptr, INT2FIX(3));
  c->T_Event(&number, XP::In::kFirstRow);
  CTimedEventValue bare(nullptr, frame);
  c->T_Event(&bare, XP::In::kFirstRow);
  CTimedEventValue onFloat(nullptr, frame);
  onFloat.CarrySamples(input.data(), 5);
  c->T_Event(&onFloat, XP::In::kFirstRow + 1);
  EXPECT_EQ(c->GetInSlot(0).p, nullptr);
  EXPECT_EQ(c->GetRowFrame(0), 0u);
  EXPECT_FLOAT_EQ(c->GetInSlot(1).f, 2.0f);
  // Without a frame block the library is still called, and sees none.
  Clock(c);
  EXPECT_EQ(lastCount(), -1);
}

TEST_F(UserlibFrames, TheAudioThreadNeverWaitsForTheScriptThread) {
  CUserlibUiQueue ui;
  CInstExternalDll* c = Gain(1.0f);
  // The script thread is kept busy until the test lets it go.
  std::promise<void> busy;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread blocker([&] {
    twtest::OnScriptThread([&] {
      busy.set_value();
      released.wait();
    });
  });
  busy.get_future().wait();
  auto fromAudio = [&](const std::vector<float>& samples) {
    auto done = std::async(std::launch::async, [&] { Send(c, frame, samples); });
    return done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  };
  ASSERT_TRUE(fromAudio(input));
  // The first frame asked the UI thread for the block and the Frame; the slot is as it was.
  EXPECT_EQ(c->GetInSlot(0).p, nullptr);
  EXPECT_EQ(ui.Pending(), 1u);
  // Further frames while the request waits ask nothing more.
  ASSERT_TRUE(fromAudio(input));
  EXPECT_EQ(ui.Pending(), 1u);
  release.set_value();
  blocker.join();
  ui.RunPending();
  EXPECT_EQ(BlockSamples(c->GetInSlot(0)), input);
  const void* block = c->GetInSlot(0).p;
  ASSERT_NE(c->GetRowFrame(0), 0u);

  // The same length is copied on the audio thread itself.
  ASSERT_TRUE(fromAudio(Times(input, -1.0f)));
  EXPECT_EQ(ui.Pending(), 0u);
  EXPECT_EQ(c->GetInSlot(0).p, block);
  EXPECT_EQ(BlockSamples(c->GetInSlot(0)), Times(input, -1.0f));
  // A new length keeps the old block until the UI thread has made the new one.
  ASSERT_TRUE(fromAudio({7.0f, 8.0f}));
  EXPECT_EQ(BlockSamples(c->GetInSlot(0)), Times(input, -1.0f));
  ui.RunPending();
  EXPECT_EQ(BlockSamples(c->GetInSlot(0)), (std::vector<float>{7.0f, 8.0f}));

  // A request made stale by a type change, or by the component's end, is dropped.
  ASSERT_TRUE(fromAudio(input));
  c->SetInputDataType(XP::In::kFirstRow, CT_Float);
  c->SetInputDataType(XP::In::kFirstRow, CT_Value);
  ui.RunPending();
  EXPECT_EQ(c->GetInSlot(0).p, nullptr);
  auto* gone = Make<CInstExternalDll>(kExternalDllId);
  gone->AppendRow(CT_Value, "frame");
  auto done = std::async(std::launch::async, [&] { Send(gone, frame, input); });
  ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(ui.Pending(), 1u);
  root->GetContents()->RemoveChild(gone);
  delete gone;
  ui.RunPending();
}

TEST_F(UserlibFrames, ADeletedFrameRowFreesItsFrameAndTheLaterRowsBlockMovesDown) {
  auto* c = Make<CInstExternalDll>(kExternalDllId);
  c->AppendRow(CT_Value, "a");
  c->AppendRow(CT_Value, "b");
  for (int r = 0; r < 2; ++r) {
    CTimedEventValue event(nullptr, frame);
    const std::vector<float> samples = Times(input, static_cast<float>(r + 1));
    event.CarrySamples(samples.data(), static_cast<int32_t>(r == 0 ? 5 : 3));
    c->T_Event(&event, XP::In::kFirstRow + r);
  }
  const VALUE second = c->GetRowFrame(1);
  ASSERT_NE(second, 0u);
  ASSERT_NE(c->GetRowFrame(0), second);
  // As the editor removes a row: the component is told, then the input and output go.
  const int i = XP::In::kFirstRow;
  c->DeleteInput(i);
  delete c->EditInputs()[i];
  c->EditInputs().erase(c->EditInputs().begin() + i);
  delete c->EditOutputs()[i];
  c->EditOutputs().erase(c->EditOutputs().begin() + i);
  c->SyncValueArrays();
  ASSERT_EQ(c->GetSlotCount(), 1);
  EXPECT_EQ(c->GetRowFrame(0), second);
  EXPECT_EQ(BlockSamples(c->GetInSlot(0)), (std::vector<float>{1.0f, -0.5f, 2.0f}));
  EXPECT_EQ(c->GetInSlot(0).p, c->GetOutSlot(0).p);
}
