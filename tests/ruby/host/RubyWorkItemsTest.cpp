// Work items without a Ruby component: global-value slots, code and to_s runs, and the value
// and scheduled-method events on targets that are not Ruby components.
#include <gtest/gtest.h>

#include "catalogue/ConnectorDataType.h"
#include "ruby/host/RubyValues.h"
#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyWorkItems.h"
#include "tests/ruby/RubyTestKit.h"

using namespace rubytest;

namespace {

class RubyWorkItemsTest : public ::testing::Test {
 protected:
  void SetUp() override { StartRuby(); }
  CRubyTestSettings settings;
  CRubyInterpreter* host = CRubyInterpreter::GetInstance();
};

// Posts its own work item, so it is called from the test's thread with a value obtained earlier,
// not from inside another RunOnRuby.
std::string InspectOnRuby(VALUE v) {
  std::string out;
  RunOnRuby([&] {
    VALUE text = rb_inspect(v);
    out.assign(RSTRING_PTR(text), static_cast<size_t>(RSTRING_LEN(text)));
  });
  return out;
}

// Kind 0 fills the slot with a Float, 1 with an empty Array and 2 with a Frame. Kind 3 also
// reports success but leaves the slot alone, which the marker 4242 shows.
TEST_F(RubyWorkItemsTest, GlobalValuesByKindSurviveCollectionsUntilFreed) {
  const VALUE untouched = INT2FIX(4242);
  VALUE slots[4] = {untouched, untouched, untouched, untouched};
  for (int16_t kind = 0; kind < 4; ++kind) EXPECT_TRUE(host->CreateGlobalValue(&slots[kind], kind)) << kind;
  EXPECT_EQ(InspectOnRuby(slots[0]), "0.0");
  EXPECT_EQ(InspectOnRuby(slots[1]), "[]");
  EXPECT_EQ(slots[3], untouched);
  bool frame = false;
  RunOnRuby([&] { frame = ClassNameIs(slots[2], "Frame"); });
  EXPECT_TRUE(frame);

  // The slots are roots: what they hold lives through full collections.
  RunOnRuby([&] {
    // The new string is reachable only through the Array in the slot, so it survives the two
    // collections only if the slot itself is a root.
    rb_ary_push(slots[1], rb_str_new_cstr("kept across collections"));
    rb_gc_start();
    rb_gc_start();
  });
  EXPECT_EQ(InspectOnRuby(slots[1]), "[\"kept across collections\"]");

  // Slot 3 was never filled, so only the first three are freed. A null slot is accepted as well.
  for (int kind = 0; kind < 3; ++kind)
    EXPECT_TRUE(host->PostAndWait(new CTimedEventFreeGlobalValue(&slots[kind])));
  EXPECT_TRUE(host->PostAndWait(new CTimedEventFreeGlobalValue(nullptr)));
}

// PostAndWait is true even when the script raises: its result does not tell whether the code
// succeeded. $! reads nil afterwards, so the dropped exception does not leak into the next script.
// Empty code is accepted too.
TEST_F(RubyWorkItemsTest, CodeRunsAndItsExceptionIsDropped) {
  EXPECT_TRUE(host->PostAndWait(new CTimedEventRunRubyCode("$from_item = 'caf\xE9'.encoding.to_s")));
  EXPECT_EQ(EvalInspect("$from_item"), "\"Windows-1252\"");
  EXPECT_TRUE(host->PostAndWait(new CTimedEventRunRubyCode("raise 'dropped'")));
  EXPECT_EQ(EvalInspect("$!"), "nil");
  EXPECT_TRUE(host->PostAndWait(new CTimedEventRunRubyCode("")));
  EXPECT_TRUE(host->PostAndWait(new CTimedEventRunRubyCode("undefined_name")));
}

// The text starts as "before" to show that a failure empties it instead of leaving the old
// content. Two failures are covered: a to_s that raises, and one that returns 12, which is not a
// String.
TEST_F(RubyWorkItemsTest, ToSFillsThePostersStringOrLeavesItEmpty) {
  VALUE values[3] = {Qnil, Qnil, Qnil};
  RunOnRuby([&] {
    int state = 0;
    // The globals $a, $b and $c keep the objects alive after this work ends, since the values
    // array lives on the test's own stack.
    values[0] = rb_eval_string_protect("$a = [1, 'b', 2.5]", &state);
    values[1] = rb_eval_string_protect("$b = Object.new.tap { |o| def o.to_s; raise 'no'; end }", &state);
    values[2] = rb_eval_string_protect("$c = Object.new.tap { |o| def o.to_s; 12; end }", &state);
  });
  const char* expected[3] = {"[1, \"b\", 2.5]", "", ""};
  for (int i = 0; i < 3; ++i) {
    CString text = "before";
    EXPECT_TRUE(host->PostAndWait(new CTimedEventRunRubyToS(values[i], &text)));
    EXPECT_EQ(text, expected[i]) << i;
  }
}

// The items are only built and asked for their code and name; none is posted or executed, so the
// slot and text they point to stay untouched.
TEST_F(RubyWorkItemsTest, TypeCodesAndNames) {
  VALUE slot = Qnil;
  CString text;
  struct Case {
    std::unique_ptr<CTimedEventBase> item;
    int32_t code;
    const char* name;
  };
  Case cases[] = {
      {std::make_unique<CTimedEventCreateGlobalValue>(0, &slot), TET_None, "CreateGlobalValue"},
      {std::make_unique<CTimedEventFreeGlobalValue>(&slot), TET_None, "FreeGlobalValue"},
      {std::make_unique<CTimedEventRunRubyCode>("1"), TET_ScriptWork, "RunRubyCode"},
      {std::make_unique<CTimedEventRunRubyToS>(Qnil, &text), TET_ScriptWork, "RunRubyToS"},
      {std::make_unique<CTimedEventValue>(), TET_ScriptValue, "Value"},
      {std::make_unique<CTimedEventScheduledMethod>(), TET_ScriptValue, "ScheduleMethod"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.item->GetTypeCode(), c.code) << c.name;
    EXPECT_EQ(c.item->GetTypeName(), c.name);
  }
}

// Both events are executed directly on the test's thread without being posted. INT2FIX makes an
// immediate value, so no interpreter object is needed for it. The index set on the event, 2, is
// what the target records.
TEST_F(RubyWorkItemsTest, ValueEventWithoutConnectorReachesTheTargetsEventInput) {
  CRubyEngineFixture f;
  CTimedEventValue event(f.target, INT2FIX(5));
  event.SetIndex(2);
  event.keptId = 7;  // not a Ruby component: there is no table to release it from
  event.Execute();
  EXPECT_EQ(f.target->events, (std::vector<int>{2}));

  // A scheduled method for a component that is not a Ruby component does nothing.
  CTimedEventScheduledMethod method(f.target);
  method.method = "tick";
  method.Execute();
  // Still the single entry from the value event above, so the scheduled method added none.
  EXPECT_EQ(f.target->events.size(), 1u);
}

}  // namespace
