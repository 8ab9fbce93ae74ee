// A copy's set: what its class definer adds or replaces (constants, globals, Kernel functions) is
// captured, nothing it leaves alone; switching takes the constants away and puts them back.
#include <gtest/gtest.h>

#include "ruby/host/RubyCopySets.h"
#include "tests/ruby/RubyTestKit.h"

using namespace rubytest;

namespace {

void ProbeDefiner() {
  rb_eval_string(
      "TwCopySetProbe = Class.new\n"
      "$tw_copyset_new = 1\n"
      "$tw_copyset_changed = :after\n"
      "$tw_copyset_same = :same\n"
      "module Kernel\n"
      "  def tw_copyset_function = 7\n"
      "  module_function :tw_copyset_function\n"
      "  private def tw_copyset_private = 8\n"
      "end\n");
}

TEST(RubyCopySetsTest, TheSetHoldsWhatTheDefinerAddsOrReplacesAndSwitchesAway) {
  StartRuby();
  VALUE set = Qnil;
  ASSERT_TRUE(RunOnRuby([&] {
    rb_eval_string("$tw_copyset_changed = :before; $tw_copyset_same = :same");
    set = CaptureCopySet(&ProbeDefiner);
    rb_gv_set("$tw_copyset_set", set);
  }));
  ASSERT_FALSE(NIL_P(set));
  EXPECT_EQ(EvalInspect("$tw_copyset_set[0].map { |n, v| [n, v.equal?(TwCopySetProbe)] }"), "[[:TwCopySetProbe, true]]");
  // A global set to the object it held already is no part of the set.
  EXPECT_EQ(EvalInspect("$tw_copyset_set[1].sort"), "[[:$tw_copyset_changed, :after], [:$tw_copyset_new, 1]]");
  EXPECT_EQ(EvalInspect("$tw_copyset_set[2].map { |m, um, _| [m, um.owner] }.sort"),
            "[[:tw_copyset_function, Kernel], [:tw_copyset_private, Kernel]]");
  // A module function comes with its singleton method.
  EXPECT_EQ(EvalInspect("$tw_copyset_set[2].assoc(:tw_copyset_function)[2].owner == Kernel.singleton_class"), "true");
  EXPECT_EQ(EvalInspect("[$tw_copyset_set.frozen?, $tw_copyset_set.all?(&:frozen?)]"), "[true, true]");

  ASSERT_TRUE(RunOnRuby([&] { SwitchCopySet(set, Qnil); }));
  EXPECT_EQ(EvalInspect("Object.const_defined?(:TwCopySetProbe, false)"), "false");
  ASSERT_TRUE(RunOnRuby([&] { SwitchCopySet(Qnil, set); }));
  EXPECT_EQ(EvalInspect("TwCopySetProbe.equal?($tw_copyset_set[0][0][1]) && tw_copyset_function"), "7");

  // Nothing of the probe stays for the suites that run after this one in the same process.
  ASSERT_TRUE(RunOnRuby([&] {
    SwitchCopySet(set, Qnil);
    rb_eval_string(
        "module Kernel; remove_method :tw_copyset_function, :tw_copyset_private; end\n"
        "Kernel.singleton_class.send(:remove_method, :tw_copyset_function)\n"
        "$tw_copyset_set = $tw_copyset_new = $tw_copyset_changed = $tw_copyset_same = nil\n");
  }));
}

}  // namespace
