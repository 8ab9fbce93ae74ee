// Built only with -DTW_PLANT_LEAK=ON: a script calls a method that loses a heap block, so that the
// leak check of the sanitizer build shows that it reports leaks made inside script calls.
#include <gtest/gtest.h>

#include "tests/ruby/RubyTestKit.h"

#if defined(TW_PLANT_LEAK)
namespace {

VALUE LoseBlock(VALUE) {
  volatile char* block = new char[4096];
  block[0] = 1;
  return Qnil;
}

TEST(RubyPlantedLeak, AScriptCallLosesABlock) {
  rubytest::StartRuby();
  ASSERT_TRUE(rubytest::RunOnRuby([] { rb_define_global_function("tw_lose_block", LoseBlock, 0); }));
  EXPECT_EQ(rubytest::EvalInspect("tw_lose_block; 1"), "1");
}

}  // namespace
#endif
