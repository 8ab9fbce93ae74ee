// The Ruby stream bridges on a real engine: Frames and Arrays played into a mono stream through
// the ring, the block length request, a stream recorded into the component's Frame after each
// block or on request, and the audio side never changing samples a script is reading.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "audio/stream/InstStreamVstOutput.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/runtime/TimedEvent.h"
#include "ruby/bridges/InstRubyStreamBridges.h"
#include "ruby/host/RubyFrame.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyWorkItems.h"
#include "tests/audio/AudioEngineRig.h"
#include "tests/engine/kit/EngineTestKit.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/TestSupport.h"

namespace rubystreambridge {

using rubytest::RunOnRuby;

// Counts up by one every frame, from 1.
const char* const kCounter =
    "streamout out0; float v = 0; float one = 1; movaps xmm0, v; addps xmm0, one; movaps v, xmm0; movaps out0, xmm0;";

// A Value input that keeps the Ruby values of the value events it receives.
class CValueRecorder : public CTestInst {
 public:
  explicit CValueRecorder(CInstCustom* parent) : CTestInst(parent) { AddIn(CT_Value); }
  void T_Event(CTimedEventBase* event, int) override {
    if (auto* value = dynamic_cast<CTimedEventValue*>(event)) values.push_back(value->GetValue());
  }
  std::vector<VALUE> values;
};

// Ruby values the test makes and keeps as collector roots until the end.
class CKeptValues {
 public:
  ~CKeptValues() {
    RunOnRuby([this] {
      for (auto& slot : m_slots) rb_gc_unregister_address(slot.get());
    });
  }
  VALUE Keep(VALUE v) {
    m_slots.push_back(std::make_unique<VALUE>(v));
    rb_gc_register_address(m_slots.back().get());
    return v;
  }

 private:
  std::vector<std::unique_ptr<VALUE>> m_slots;
};

class RubyStreamBridge : public AudioEngineTest {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }

  template <class T>
  T* Make(int typeId) {
    auto* inst = dynamic_cast<T*>(CreatePrimitive(typeId, synth.get(), root, 40, 10));
    EXPECT_NE(inst, nullptr) << typeId;
    return Adopt(inst);
  }
  CInst* Output() { return dynamic_cast<CInstStreamVstOutput*>(synth->GetAudio().GetVstOutput()); }
  // One host block of n frames; answers output channel 0.
  std::vector<float> Block(int n) {
    std::vector<float> out(static_cast<size_t>(n), -100.0f);
    float* outputs[1] = {out.data()};
    synth->GetAudio().ProcessVstBlock(nullptr, outputs, 0, n, true);
    return out;
  }
  // As a script sends a value: its samples are read on the Ruby thread when the event is made.
  void Send(CInst* bridge, VALUE value, int input) {
    CTimedEventValue event(nullptr, value);
    RunOnRuby([&] { event.TakeSamples(); });
    bridge->T_Event(&event, input);
  }
  VALUE FrameOf(std::vector<float> samples) {
    VALUE v = Qnil;
    RunOnRuby([&] { v = kept.Keep(NewFrameValue(samples.data(), static_cast<int32_t>(samples.size()))); });
    return v;
  }
  // The samples a script reads from a Frame.
  std::vector<float> ScriptSees(VALUE frame) {
    std::vector<float> seen;
    RunOnRuby([&] {
      VALUE array = rb_funcall(frame, rb_intern("to_array"), 0);
      for (long k = 0; k < RARRAY_LEN(array); ++k) seen.push_back(static_cast<float>(NUM2DBL(rb_ary_entry(array, k))));
    });
    return seen;
  }

  CKeptValues kept;
};

std::vector<float> Ramp(int n, float first) {
  std::vector<float> v(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) v[static_cast<size_t>(k)] = first + static_cast<float>(k);
  return v;
}

TEST_F(RubyStreamBridge, FramesAndArraysPlayThroughTheRing) {
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* bridge = Make<CInstStreamRubyToMono>(1033);
  Link(bridge, StreamRubyToMonoPins::Out::kStream, Output(), 0);
  synth->CompileAndInitStreams();

  // Right after construction (largest block 256) a 256-sample Frame starts at the read position.
  Send(bridge, FrameOf(Ramp(256, 1.0f)), StreamRubyToMonoPins::In::kValue);
  EXPECT_EQ(Block(256), Ramp(256, 1.0f));

  // 10000 samples are cut to their first 8192, placed to end where the next block ends.
  Send(bridge, FrameOf(Ramp(10000, 1000.0f)), StreamRubyToMonoPins::In::kValue);
  EXPECT_EQ(Block(256), Ramp(256, 1000.0f + 7936.0f));
  EXPECT_EQ(Block(256), Ramp(256, 1000.0f));

  // An Array's elements become samples as numbers; it ends with the coming block.
  VALUE array = Qnil;
  RunOnRuby([&] {
    array = kept.Keep(rb_ary_new_from_args(5, DBL2NUM(0.5), INT2FIX(2), rb_str_new_cstr("0.25xyz"), Qtrue, Qnil));
  });
  Send(bridge, array, StreamRubyToMonoPins::In::kValue);
  std::vector<float> out = Block(256);
  EXPECT_EQ(out[250], 1000.0f + 506.0f);
  EXPECT_EQ(std::vector<float>(out.begin() + 251, out.end()), (std::vector<float>{0.5f, 2.0f, 0.25f, 1.0f, 0.0f}));

  // Values that are neither Frames nor Arrays, and other events, leave the ring alone.
  VALUE text = Qnil;
  RunOnRuby([&] { text = kept.Keep(rb_str_new_cstr("1.5")); });
  for (VALUE ignored : {INT2FIX(7), text, Qnil, Qfalse, Qtrue}) Send(bridge, ignored, StreamRubyToMonoPins::In::kValue);
  CTimedEventString other(nullptr);
  bridge->T_Event(&other, StreamRubyToMonoPins::In::kValue);
  EXPECT_EQ(Block(256), Ramp(256, 1000.0f + 512.0f));

  // Pulls answer ring entries (200 for the stream output as a Float or an Int).
  EXPECT_EQ(bridge->R2L_GetFloat(1, 0), 1000.0f + 7880.0f);
  EXPECT_EQ(bridge->R2L_GetInt(1, 1), bridge->GetReadPosition());
}

// Inside an audio block the bridge takes a script value's samples from its event and never waits
// for the interpreter, which may be busy with a long script: with the Ruby thread held, a value
// carrying samples still plays, and one without them is dropped at once.
TEST_F(RubyStreamBridge, AudioBlocksNeverWaitForTheInterpreter) {
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* bridge = Make<CInstStreamRubyToMono>(1033);
  Link(bridge, StreamRubyToMonoPins::Out::kStream, Output(), 0);
  synth->CompileAndInitStreams();
  const VALUE first = FrameOf(Ramp(256, 1.0f));
  const VALUE second = FrameOf(Ramp(256, 500.0f));
  CTimedEventValue carried(nullptr, first);
  RunOnRuby([&] { carried.TakeSamples(); });
  CTimedEventValue bare(nullptr, second);

  std::atomic<bool> held{false}, release{false};
  std::thread busy([&] {
    RunOnRuby([&] {
      held = true;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  });
  EXPECT_TRUE(twtest::WaitUntil([&] { return held.load(); }));
  auto delivered = std::async(std::launch::async, [&] {
    bridge->T_Event(&carried, StreamRubyToMonoPins::In::kValue);
    bridge->T_Event(&bare, StreamRubyToMonoPins::In::kValue);
  });
  const bool returned = delivered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  release = true;
  busy.join();
  delivered.wait();
  ASSERT_TRUE(returned) << "the bridge waited for the held interpreter";
  EXPECT_EQ(Block(256), Ramp(256, 1.0f));
  EXPECT_EQ(bare.GetSamples(), nullptr);
}

TEST_F(RubyStreamBridge, PlaysFramesThatAScriptKeepsChanging) {
  // A script refills and resizes its Frame sample by sample while the timed-event side keeps
  // playing it: every block that enters the ring is one whole state of the Frame (all samples of
  // one fill), never a mix or freed memory.
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* bridge = Make<CInstStreamRubyToMono>(1033);
  Link(bridge, StreamRubyToMonoPins::Out::kStream, Output(), 0);
  synth->CompileAndInitStreams();
  const VALUE frame = FrameOf(std::vector<float>(100, 0.0f));

  std::atomic<bool> done{false};
  int mixed = 0;
  std::thread player([&] {
    for (int k = 0; k < 2000; ++k) {
      Send(bridge, frame, StreamRubyToMonoPins::In::kValue);
      const int32_t end = bridge->GetReadPosition() + bridge->GetLargestBlock();
      const float last = bridge->GetRing()[(end - 1) % 8192];
      for (int j = 2; j <= 100; ++j)
        if (bridge->GetRing()[(end - j + 8192) % 8192] != last) {
          ++mixed;
          break;
        }
    }
    done = true;
  });
  for (int round = 1; !done; ++round) {
    RunOnRuby([&] {
      rb_funcall(frame, rb_intern("resize"), 1, INT2FIX(100 + (round * 997) % 8000));
      const long n = NUM2LONG(rb_funcall(frame, rb_intern("size"), 0));
      for (long k = 0; k < n; ++k) rb_funcall(frame, rb_intern("[]="), 2, LONG2NUM(k), DBL2NUM(round));
    });
  }
  player.join();
  EXPECT_EQ(mixed, 0);
}

TEST_F(RubyStreamBridge, LargerBlocksMoveThePlacementAndNeverWriteOutsideTheRing) {
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* bridge = Make<CInstStreamRubyToMono>(1033);
  Link(bridge, StreamRubyToMonoPins::Out::kStream, Output(), 0);
  synth->CompileAndInitStreams();
  // A host block longer than the ring reaches the bridge in pieces of at most 8192 frames; the
  // read position moves on by the whole block and the placement wraps within the ring.
  Block(20000);
  EXPECT_EQ(bridge->GetLargestBlock(), 8192);
  const int32_t read = bridge->GetReadPosition();
  EXPECT_EQ(read, 20000 % 8192);
  Send(bridge, FrameOf(Ramp(300, 1.0f)), StreamRubyToMonoPins::In::kValue);
  const int32_t start = ((read + 8192 - 300) % 8192 + 8192) % 8192;
  for (int k = 0; k < 300; ++k) ASSERT_EQ(bridge->GetRing()[(start + k) % 8192], 1.0f + static_cast<float>(k)) << k;
}

TEST_F(RubyStreamBridge, RequestTypePostsTheComingBlockLength) {
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* request = Make<CInstStreamRubyToMono>(1035);
  EXPECT_EQ(request->GetInputCount(), 0);
  auto* recorder = Adopt(new CValueRecorder(root));
  Link(request, StreamBlockRequestPins::Out::kBlockLength, recorder, 0);
  synth->CompileAndInitStreams();
  Block(100);
  Block(64);
  ASSERT_EQ(recorder->values.size(), 2u);
  EXPECT_TRUE(RB_FIXNUM_P(recorder->values[0]));
  EXPECT_EQ(FIX2LONG(recorder->values[0]), 100);
  EXPECT_EQ(FIX2LONG(recorder->values[1]), 64);
}

TEST_F(RubyStreamBridge, StreamBecomesTheComponentsFrame) {
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* counter = Adopt(new CTextStream(synth.get(), root, "RubyBridgeCounter", kCounter, 0));
  auto* toFrame = Make<CInstStreamToRuby>(1034);
  auto* recorder = Adopt(new CValueRecorder(root));
  Link(counter, 0, toFrame, StreamToRubyPins::In::kStream);
  Link(toFrame, StreamToRubyPins::Out::kFrame, recorder, 0);
  synth->CompileAndInitStreams();
  ASSERT_FALSE(NIL_P(toFrame->GetFrame()));

  Block(300);
  EXPECT_EQ(ScriptSees(toFrame->GetFrame()), Ramp(300, 1.0f));
  // The Frame sent after the first block arrives during the second; one object for every send.
  Block(100);
  ASSERT_EQ(recorder->values.size(), 1u);
  EXPECT_EQ(recorder->values[0], toFrame->GetFrame());
  EXPECT_EQ(ScriptSees(toFrame->GetFrame()), Ramp(100, 301.0f));
}

TEST_F(RubyStreamBridge, RequestedFramesAreCutToTheRing) {
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* counter = Adopt(new CTextStream(synth.get(), root, "RubyBridgeCounter", kCounter, 0));
  auto* toFrame = Make<CInstStreamToRuby>(1036);
  auto* recorder = Adopt(new CValueRecorder(root));
  Link(counter, 0, toFrame, StreamToRubyPins::In::kStream);
  Link(toFrame, StreamToRubyPins::Out::kFrame, recorder, 0);
  synth->CompileAndInitStreams();

  Block(5000);
  // Not an immediate Integer, or below 1: nothing is sent.
  for (VALUE v : {Qtrue, Qnil, INT2FIX(0), INT2FIX(-5)}) Send(toFrame, v, StreamToRubyPins::In::kRequest);
  Send(toFrame, INT2FIX(10), StreamToRubyPins::In::kStream);
  Block(1);
  EXPECT_TRUE(recorder->values.empty());
  EXPECT_EQ(ScriptSees(toFrame->GetFrame()), std::vector<float>());

  Send(toFrame, INT2FIX(10000), StreamToRubyPins::In::kRequest);
  EXPECT_EQ(ScriptSees(toFrame->GetFrame()), Ramp(4096, 5001.0f - 4096.0f + 1.0f));
  Send(toFrame, INT2FIX(3), StreamToRubyPins::In::kRequest);
  EXPECT_EQ(ScriptSees(toFrame->GetFrame()), Ramp(3, 4999.0f));
  Block(1);
  EXPECT_EQ(recorder->values.size(), 2u);
}

TEST_F(RubyStreamBridge, MoreFramesWaitingThanThePoolHoldsAllArriveOrAreDropped) {
  // The block requests come from a fixed pool; past it they come from the heap. Both kinds are
  // delivered in order, and both are freed when dropped unrun.
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* request = Make<CInstStreamRubyToMono>(1035);
  auto* recorder = Adopt(new CValueRecorder(root));
  Link(request, StreamBlockRequestPins::Out::kBlockLength, recorder, 0);
  synth->CompileAndInitStreams();
  constexpr int kWaiting = 2500;
  for (int k = 1; k <= kWaiting; ++k) request->OnBufferedBlock(k);
  Block(8);
  ASSERT_EQ(recorder->values.size(), static_cast<size_t>(kWaiting) + 1);
  for (int k = 1; k <= kWaiting; ++k) ASSERT_EQ(FIX2LONG(recorder->values[static_cast<size_t>(k - 1)]), k);
  EXPECT_EQ(FIX2LONG(recorder->values.back()), 8);

  for (int round = 0; round < 2; ++round) {
    for (int k = 1; k <= kWaiting; ++k) request->OnBufferedBlock(k);
    synth->CancelTimedEvents(request, true);
  }
  recorder->values.clear();
  Block(8);
  EXPECT_EQ(recorder->values.size(), 1u);
}

TEST_F(RubyStreamBridge, ScriptsNeverSeeAHalfRefilledFrame) {
  // The audio thread sends a block of a counting stream after every block, with changing
  // lengths, while a script keeps reading and copying the same Frame: every read is one whole
  // block (consecutive counts), and the collector runs meanwhile.
  ASSERT_TRUE(synth->AttachVstAudioOutput(SVstChannelLink{}, "Out"));
  auto* counter = Adopt(new CTextStream(synth.get(), root, "RubyBridgeCounter", kCounter, 0));
  auto* toFrame = Make<CInstStreamToRuby>(1034);
  Link(counter, 0, toFrame, StreamToRubyPins::In::kStream);
  synth->CompileAndInitStreams();
  const VALUE frame = toFrame->GetFrame();

  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    // At most about 3.3 million frames: the counting stays exact in float.
    for (int k = 0; !done && k < 6000; ++k, ++blocks) Block(64 + (k * 37) % 960);
  });
  int reads = 0, torn = 0;
  while (reads < 400 || blocks < 50) {
    RunOnRuby([&] {
      VALUE copy = rb_funcall(frame, rb_intern("dup"), 0);
      for (VALUE f : {frame, copy}) {
        VALUE a = rb_funcall(f, rb_intern("to_array"), 0);
        for (long k = 1; k < RARRAY_LEN(a); ++k)
          if (NUM2DBL(rb_ary_entry(a, k)) != NUM2DBL(rb_ary_entry(a, k - 1)) + 1.0) {
            if (!torn) ADD_FAILURE() << "at " << k << ": " << NUM2DBL(rb_ary_entry(a, k - 1)) << ", " << NUM2DBL(rb_ary_entry(a, k));
            ++torn;
            break;
          }
        ++reads;
      }
      if (reads % 50 == 0) rb_gc_start();
    });
  }
  done = true;
  audio.join();
  EXPECT_EQ(torn, 0);
}

}  // namespace rubystreambridge
