// The frame DLL component with a user library built beside the tests: frames processed in place by
// the named function with the parameters, sent on as the component's own Frame; the library
// found only by its resolved path and loaded once per change, on the UI thread; the saved state.
#include <pthread.h>

#include <functional>
#include <vector>

#include "engine/component/Link.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/runtime/TimedEventQueue.h"
#include "io/system/InstFrameDll.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "plugin/classes/SystemStart.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/host/RubyInterpreter.h"
#include "tests/io/FrameTestKit.h"
#include "tests/io/IoTestKit.h"
#include "tests/support/ChildTest.h"

namespace {

namespace FD = FrameDllPins;

// The samples a script reads from a Frame.
std::vector<float> ScriptSees(VALUE frame) {
  std::vector<float> seen;
  twtest::OnScriptThread([&] {
    if (FrameSamples* s = GetFrameSamples(frame)) seen.assign(s->samples, s->samples + s->count);
  });
  return seen;
}

class FrameDll : public IoTest {
 public:
  static void SetUpTestSuite() {
    StartSystem(kSystemClasses);
    CRubyInterpreter::GetInstance()->Start();
  }
  void SetUp() override {
    ASSERT_TRUE(twtest::OnScriptThread([this] {
      frame = NewFrameValue(input.data(), static_cast<int32_t>(input.size()));
      rb_gc_register_address(&frame);
    }));
  }
  void TearDown() override {
    twtest::OnScriptThread([this] { rb_gc_unregister_address(&frame); });
  }
  CInstFrameDll* Configured(const char* path, const char* function) {
    auto* dll = Make<CInstFrameDll>(1069);
    FeedString(dll, FD::In::kPath, path);
    FeedString(dll, FD::In::kFunction, function);
    Fire(dll, FD::In::kPath);
    Fire(dll, FD::In::kFunction);
    return dll;
  }
  twtest::CFrameSink* Sink(CInstFrameDll* dll) {
    auto* sink = new twtest::CFrameSink(root);
    root->GetContents()->AddChild(sink);
    root->LinkConnectors(dll->GetOutputAt(FD::Out::kFrames), sink->GetInput(0));
    return sink;
  }
  // Runs the engine's timed events (its queue has no tick thread here) until the sink has n Frames.
  bool Delivered(twtest::CFrameSink* sink, size_t n, int ms) {
    return PumpUntil([&] {
      synth->GetTimedEventQueue()->Tick();
      return sink->frames.size() >= n;
    }, ms);
  }
  // As a script sends its Frame: the samples are read on the Ruby thread into the event, which
  // then reaches the component on this thread.
  void Send(CInstFrameDll* dll, VALUE value) {
    CTimedEventValue event(nullptr, value);
    ASSERT_TRUE(twtest::OnScriptThread([&] { event.TakeSamples(); }));
    dll->T_Event(&event, FD::In::kFrames);
  }

  std::vector<float> input{0.5f, -0.25f, 1.0f, 0.0f, 0.125f};
  VALUE frame = Qnil;
};

std::vector<float> Times(const std::vector<float>& v, float factor) {
  std::vector<float> out;
  for (float x : v) out.push_back(x * factor);
  return out;
}

}  // namespace

TEST_F(FrameDll, TheFunctionScalesTheFrameWithTheParametersAndTheFrameGoesOn) {
  CInstFrameDll* dll = Configured(TW_SCALE_FRAME_DLL, "ScaleFrame");
  ASSERT_TRUE(dll->HasFunction());
  twtest::CFrameSink* sink = Sink(dll);
  Send(dll, frame);
  EXPECT_EQ(dll->GetSentSamples(), Times(input, 2.0f));
  ASSERT_TRUE(Delivered(sink, 1, 2000));
  ASSERT_EQ(sink->frames.size(), 1u);
  EXPECT_EQ(sink->frames[0], dll->GetOutputFrame());
  EXPECT_NE(sink->frames[0], frame);
  EXPECT_EQ(ScriptSees(sink->frames[0]), Times(input, 2.0f));
  // The event carries the samples for receivers on the audio thread.
  EXPECT_EQ(sink->carried[0], Times(input, 2.0f));
  // Parameters from input 3; the incoming Frame itself is left as it was.
  FeedArray(dll, FD::In::kParameters, {-3.0f, 7.0f});
  Fire(dll, FD::In::kParameters);
  Send(dll, frame);
  EXPECT_EQ(dll->GetSentSamples(), Times(input, -3.0f));
  EXPECT_EQ(ScriptSees(frame), input);
}

TEST_F(FrameDll, WithoutItsFunctionTheFrameGoesOnUnchangedAndOtherValuesAreIgnored) {
  const struct {
    const char* path;
    const char* function;
  } rows[] = {{TW_SCALE_FRAME_DLL, "NoSuchFunction"}, {"", "ScaleFrame"}, {"/nonexistent/scale_frame.so", "ScaleFrame"},
              // A bare name is never looked up through the library search path.
              {"scale_frame.so", "ScaleFrame"}};
  for (const auto& row : rows) {
    CInstFrameDll* dll = Configured(row.path, row.function);
    EXPECT_FALSE(dll->HasFunction()) << row.path;
    twtest::CFrameSink* sink = Sink(dll);
    Send(dll, frame);
    EXPECT_EQ(dll->GetSentSamples(), input) << row.path;
    Send(dll, Qnil);
    Send(dll, INT2FIX(3));
    ASSERT_TRUE(Delivered(sink, 1, 2000));
    Delivered(sink, 2, 50);
    EXPECT_EQ(sink->frames.size(), 1u) << row.path;
  }
}

TEST_F(FrameDll, TheLibraryLoadsOncePerChangeOnTheUiThreadNeverForAFrame) {
  CInstFrameDll* dll = Configured(TW_SCALE_FRAME_DLL, "ScaleFrame");
  EXPECT_EQ(dll->GetLoadCount(), 1);
  Fire(dll, FD::In::kPath);
  Fire(dll, FD::In::kFunction);
  for (int k = 0; k < 3; ++k) Send(dll, frame);
  EXPECT_EQ(dll->GetLoadCount(), 1);
  FeedString(dll, FD::In::kFunction, "LastScaleThread");
  Fire(dll, FD::In::kFunction);
  EXPECT_EQ(dll->GetLoadCount(), 2);
}

TEST_F(FrameDll, PathFunctionAndParametersSurviveSavingAndLoading) {
  CInstFrameDll* dll = Configured(TW_SCALE_FRAME_DLL, "ScaleFrame");
  FeedArray(dll, FD::In::kParameters, {0.5f, 4.0f, -1.0f});
  Fire(dll, FD::In::kParameters);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    dll->SaveState(ar);
  }
  file.SeekToBegin();
  auto* loaded = Make<CInstFrameDll>(1069);
  {
    CArchive ar(&file, CArchive::load);
    loaded->LoadState(ar, 161);
  }
  EXPECT_EQ(loaded->GetDllPath(), CString(TW_SCALE_FRAME_DLL));
  EXPECT_EQ(loaded->GetFunctionName(), CString("ScaleFrame"));
  ASSERT_TRUE(loaded->HasFunction());
  Send(loaded, frame);
  EXPECT_EQ(loaded->GetSentSamples(), Times(input, 0.5f));
}

// A component made before anything starts the interpreter leaves it unstarted; once a script's
// Frame arrives it makes its own Frame then and processes and sends it as it always did.
TW_CHILD_TEST(FrameDllChild, TheComponentsFrameIsMadeWhenTheFirstFrameArrives) {
  StartSystem(kSystemClasses);
  struct Rig : FrameDll {
    void TestBody() override {}
  } rig;
  CInstFrameDll* dll = rig.Configured(TW_SCALE_FRAME_DLL, "ScaleFrame");
  twtest::CFrameSink* sink = rig.Sink(dll);
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();
  EXPECT_FALSE(host->IsStarted());
  EXPECT_TRUE(NIL_P(dll->GetOutputFrame()));
  // As a script component would, something else starts the interpreter and sends a Frame.
  host->Start();
  ASSERT_TRUE(twtest::OnScriptThread([&] {
    rig.frame = NewFrameValue(rig.input.data(), static_cast<int32_t>(rig.input.size()));
    rb_gc_register_address(&rig.frame);
  }));
  rig.Send(dll, rig.frame);
  ASSERT_FALSE(NIL_P(dll->GetOutputFrame()));
  EXPECT_EQ(dll->GetSentSamples(), Times(rig.input, 2.0f));
  ASSERT_TRUE(rig.Delivered(sink, 1, 2000));
  EXPECT_EQ(sink->frames[0], dll->GetOutputFrame());
  EXPECT_EQ(ScriptSees(sink->frames[0]), Times(rig.input, 2.0f));
  const VALUE made = dll->GetOutputFrame();
  rig.Send(dll, rig.frame);
  EXPECT_EQ(dll->GetOutputFrame(), made);  // made once
  twtest::OnScriptThread([&] { rb_gc_unregister_address(&rig.frame); });
}

TEST(FrameDllLazy, TheComponentsFrameIsMadeWhenTheFirstFrameArrives) {
  twtest::RunChildTest("FrameDllChild", "TheComponentsFrameIsMadeWhenTheFirstFrameArrives");
}
