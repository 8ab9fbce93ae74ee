// What reaches a Ruby component's script and what leaves it: input triggers (event or a run of
// the whole code), deferred outputs fired after the script returned, timed events, MIDI input,
// data-type changes, connector names as instance variables, the output pulls, and the RubyEdit
// methods output, input, scheduleMethod, watch and the RubyEditConnector class.
#include <gtest/gtest.h>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/midi/MidiMessage.h"
#include "engine/runtime/TimedEvent.h"
#include "engine/runtime/TimedEventQueue.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyWorkItems.h"
#include "tests/ruby/RubyEditTestKit.h"

using namespace rubyedit;

namespace {

// Feeds values into a component by trigger, direct delivery, posted method call or timed event,
// then reads the effect from its watch text, error text, output pulls or what a connected sink
// recorded. Queued work has not happened until RunGui or RunTimed runs, so some checks sit on both
// sides of those calls. Scripts keep what they received in instance variables, which Watch
// evaluates later in the same component.
class RubyEditIoTest : public RubyEditTest {
 protected:
  // A script that logs every event call as [input index, input name, value].
  static constexpr const char* kLogger =
      "def event(i, v, t)\n  (@log ||= []) << [i.index, i.name, v.is_a?(Midi) ? v.to_array : v]\nend";
  std::string Log(CInstRubyEdit* c) { return Watch(c, "@log.inspect"); }
};

TEST_F(RubyEditIoTest, ATriggerWithoutEventRunsTheWholeCodeWithTheNewValue) {
  SRecord r;
  r.code = "@ins[0].to_s + '!'";
  CInstRubyEdit* c = Make(r);
  CTestInst* source = Source(c, 0, CT_String);
  source->strings[0] = "abc";
  source->GetOutputAt(0)->Trigger(source->NewTriggerId());
  EXPECT_EQ(c->GetWatchText(), "abc!");
  EXPECT_EQ(c->GetErrorText(), "");
}

TEST_F(RubyEditIoTest, OutputsSentDuringEventFireAfterItReturnsInTheOrderSent) {
  SRecord r;
  // Output 1 is sent to twice, once by name and once by index, and 'nothing' matches no output
  // name, so four calls leave three triggers and no error.
  r.code =
      "def event(i, v, t)\n  output 2, 'c'\n  output 'second', 'a'\n  output 1, v * 2\n  output 'nothing', 1\n"
      "  @fired = @seen\nend";
  r.ins = {{CT_Float, "x"}};
  r.outs = {{CT_String, "first"}, {CT_Float, "second"}, {CT_String, "third"}};
  CInstRubyEdit* c = Make(r);
  CTestInst* source = Source(c, 0, CT_Float);
  auto* sink = Add(root, new CTestInst(root));
  for (int k = 0; k < 3; ++k) {
    sink->AddIn(k == 1 ? CT_Float : CT_String);
    Connect(root, c, k, sink, k);
  }
  source->floats[0] = 1.25f;
  source->GetOutputAt(0)->Trigger(source->NewTriggerId());
  ASSERT_EQ(sink->triggers.size(), 3u);
  EXPECT_EQ(sink->triggers[0].index, 2);
  EXPECT_EQ(sink->triggers[1].index, 1);
  // Both sends to output 1 fire and are not merged. The pull below sees the later value, 1.25 * 2
  // = 2.5, in place of 'a'.
  EXPECT_EQ(sink->triggers[2].index, 1);
  EXPECT_EQ(c->R2L_GetString(0, 2), "c");
  EXPECT_FLOAT_EQ(c->R2L_GetFloat(0, 1), 2.5f);
  EXPECT_EQ(c->R2L_GetString(0, 0), "");  // never set: the default
  EXPECT_TRUE(c->GetErrorText().IsEmpty()) << c->GetErrorText().GetString();
  // Outside a trigger the value travels through the GUI queue and then fires.
  sink->triggers.clear();
  // The three records become i, v and t of event. The call is only queued here, so the sink stays
  // empty until RunGui, after which v * 2 gives 8.
  c->PostMethodCall("event", {SRubyValueRecord::InputReference(0, "x"), SRubyValueRecord::Float(4.0f),
                              SRubyValueRecord::Float(0.0f)});
  EXPECT_TRUE(sink->triggers.empty());
  RunGui();
  EXPECT_EQ(sink->triggers.size(), 3u);
  EXPECT_FLOAT_EQ(c->R2L_GetFloat(0, 1), 8.0f);
}

TEST_F(RubyEditIoTest, EventArgumentsFitTheMethodsParameters) {
  struct Case {
    const char* method;
    const char* watch;
    const char* error;
  };
  // Three parameters get connector, value and time; two get value and time without the connector.
  // A single parameter is still handed two arguments, so Ruby raises before the body runs and @got
  // stays nil.
  const Case cases[] = {
      {"def event(i, v, t)\n  @got = [i.index, v, t.class]\nend", "[0, 7, Float]", ""},
      {"def event(v, t)\n  @got = [v, t.class]\nend", "[7, Float]", ""},
      {"def event(v)\n  @got = v\nend", "nil",
       "Line 1: wrong number of arguments (given 2, expected 1) (in method 'event')"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method);
    CInstRubyEdit* c = Make(k.method);
    c->DeliverInput(0, SRubyValueRecord::Int(7), 0.0);
    EXPECT_EQ(c->GetErrorText(), k.error);
    EXPECT_EQ(Watch(c, "@got.inspect"), k.watch);
  }
}

TEST_F(RubyEditIoTest, TimedEventsMidiAndTypeChangesReachEvent) {
  SRecord r;
  r.code = kLogger;
  r.ins = {{CT_Value, "v"}, {CT_Midi, "m"}, {CT_Float, "f"}};
  CInstRubyEdit* c = Make(r);
  CTimedEventValue value(c, INT2FIX(5));
  value.SetTime(0.5);
  c->T_Event(&value, 0);
  c->T_Event(&value, 0x8000);  // bit 15: ignored
  CTimedEventMIDI midi(c);
  midi.SetMessage(CMidiMessage(0x90, 1, 60, 100));
  c->T_Event(&midi, 1);
  CMidiMessage note(0x80, 2, 61, 0);
  c->L2R_TriggerId2(c->NewTriggerId(), &note, 1);
  // A type change: Float triggers the input once, Value delivers nil.
  c->SetInputDataType(2, CT_Float);
  c->SetInputDataType(2, CT_Value);
  // Six calls leave five entries, because the one with bit 15 set adds none. Status bytes 0x90 and
  // 0x80 appear as 144 and 128, whether the message came by timed event or by trigger.
  EXPECT_EQ(Log(c),
            "[[0, \"v\", 5], [1, \"m\", [144, 1, 60, 100]], [1, \"m\", [128, 2, 61, 0]], [2, \"f\", 0.0], "
            "[2, \"f\", nil]]");
}

TEST_F(RubyEditIoTest, ConnectorNamesBecomeInstanceVariablesExceptReservedOnes) {
  SRecord r;
  r.code = "def event(i, v, t)\n  output 'outs', 1\n  output 'result', v\nend\n"
           "[@gain, @in, @ins, instance_variable_defined?(:@outs_value)]";
  // The names ins and outs collide with the arrays @ins and @outs, which must stay arrays; gain
  // and result are free to become variables.
  r.ins = {{CT_Float, "gain"}, {CT_String, "ins"}};
  r.outs = {{CT_Int, "outs"}, {CT_String, "result"}};
  CInstRubyEdit* c = Make(r);
  // The arrays were made once, for the connectors the component was created with.
  EXPECT_EQ(c->GetWatchText(), "[\"\", \"\", [\"\"], false]");
  c->DeliverInput(0, SRubyValueRecord::Float(2.5f), 0.0);
  RunGui();
  EXPECT_EQ(Watch(c, "[@gain, @result, @outs]"), "[2.5, 2.5, [1, 2.5]]");
  EXPECT_EQ(c->R2L_GetInt(0, 0), 1);
  EXPECT_EQ(c->R2L_GetString(0, 1), "2.5");
}

TEST_F(RubyEditIoTest, PullsConvertTheLastValueAndDefaultWhenNeverSet) {
  SRecord r;
  r.outs = {{CT_IntArray, ""}, {CT_Float, ""}, {CT_Area, ""}, {CT_FloatArray, ""}};
  CInstRubyEdit* c = Make(r);
  // The script writes @outs directly, without output, and the pulls convert from there: 1.9 is cut
  // to 1, '7x' gives its leading 7, true gives 1 and nil gives 0.
  c->SetCodeText("@outs[0] = [1.9, '7x', true, nil]\n@outs[1] = 3\n@outs[2] = nil");
  ASSERT_NE(c->R2L_GetIntArray(0, 0), nullptr);
  EXPECT_EQ(*c->R2L_GetIntArray(0, 0), (IntArray{1, 7, 1, 0}));
  EXPECT_FLOAT_EQ(c->R2L_GetFloat(0, 1), 3.0f);
  ASSERT_NE(c->R2L_GetArea(0, 2), nullptr);
  EXPECT_EQ(c->R2L_GetArea(0, 2)->Width, 0.0f);
  // A nil area still yields an object of zero width, but a float array that was never set yields a
  // null pointer, which callers must test for.
  EXPECT_EQ(c->R2L_GetFloatArray(0, 3), nullptr);
  EXPECT_FALSE(c->R2L_GetBoolean(0, 3));
}

TEST_F(RubyEditIoTest, InputAndScheduledMethodsRunWhenDue) {
  SRecord r;
  // A trailing number is the delay and not an argument: 1, 'two', 0.05 reaches later as [1,
  // "two"], and 0.05 alone gives an empty list. There is no input 9, yet its event is delivered,
  // with an empty name.
  r.code = std::string(kLogger) +
           "\ndef later(*a)\n  (@later ||= []) << a\nend\ndef go\n  input 'late'\n  scheduleMethod 'later', 0.05\n"
           "  scheduleMethod 'later', 1, 'two', 0.05\n  scheduleMethod 'later'\n  input 9, 'nowhere', 0.05\nend";
  CInstRubyEdit* c = Make(r);
  c->PostMethodCall("go", {});
  RunTimed(0.2);
  EXPECT_EQ(Log(c), "[[0, \"\", \"late\"], [9, \"\", \"nowhere\"]]");
  EXPECT_EQ(Watch(c, "@later.inspect"), "[[], [1, \"two\"]]");
  // Kept values are released once their events ran.
  EXPECT_EQ(Watch(c, "$intern_fouts.inspect"), "{}");
}

TEST_F(RubyEditIoTest, ValueOutputsGoThroughTheTimedQueueAndSetTheValueAtOnce) {
  SRecord r;
  r.outs = {{CT_Value, "v"}};
  CInstRubyEdit* c = Make(r);
  CTestInst* sink = Sink(c, 0, CT_Value);
  c->SetCodeText("output 0, [1, 2]");
  EXPECT_TRUE(sink->events.empty());
  // The value is set during the call, so the pull sees it while the sink has still received
  // nothing.
  EXPECT_EQ(c->R2L_GetString(0, 0), "[1, 2]");
  RunTimed(0.05);
  EXPECT_EQ(sink->events.size(), 1u);
}

TEST_F(RubyEditIoTest, WatchAndConnectorReferences) {
  CInstRubyEdit* c = Make("");
  // A single argument goes under "Quick Watch", and so does a value whose label is false, which is
  // why [1] replaces 5. A nil or false in second place is a value to show.
  Watch(c, "watch 5\nwatch 'label', nil\nwatch false, [1]\nwatch 'x', false");
  const auto table = c->GetWatchTable();
  EXPECT_EQ(table.at("Quick Watch"), "[1]");
  EXPECT_EQ(table.at("label"), "nil");
  EXPECT_EQ(table.at("x"), "false");
  struct Case {
    const char* code;
    const char* watch;
  };
  // A connector acts as its index with numbers and as its name when tested for equality with
  // strings, on either side of the operator. In the dump, U marks an object saved through
  // marshal_dump, \r is 13 for a name of 8 characters (small lengths are stored plus 5), and the
  // closing 0 is nil.
  const Case cases[] = {
      {"c = RubyEditConnector.new(2, 'N')\n[c == 2, c == 'N', 'N' == c, c + 1, 3 - c, c < 3, c.between?(1, 2)]",
       "[true, true, true, 3, 1, true, true]"},
      {"c = RubyEditConnector.new(1, 'a')\ncase 'a' when c then :hit else :miss end", "hit"},
      {"[RubyEditConnector.new(0, '') <=> 'x', 'abc' == 'abc', 'abc' == :abc]", "[nil, true, false]"},
      {"Marshal.dump(self).inspect", "\"\\x04\\bU:\\rRubyEdit0\""},
      {"[caption, parent.class, parent.caption, time.class]", "[\"\", CustomModule, \"\", Float]"},
  };
  for (const Case& k : cases) EXPECT_EQ(Watch(c, k.code), k.watch) << k.code << "\n" << c->GetErrorText().GetString();
}

}  // namespace
