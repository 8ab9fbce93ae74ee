// Posts before the start, and a start that fails because the interpreter library of the process
// is already serving another copy of this library (as when a host loads two exported plug-ins).
#include <gtest/gtest.h>

#include "platform/ui/MessageBox.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/ChildTest.h"

using namespace rubytest;

namespace {

TW_CHILD_TEST(RubyStartFailureChild, PostsBeforeStartAreRefused) {
  CRubyTestSettings settings;
  CHaltRecorder halts;
  CRubyEngineFixture f;
  CProbeItem::Trace trace;
  auto* host = CRubyInterpreter::GetInstance();
  EXPECT_FALSE(host->IsStarted());
  EXPECT_FALSE(host->PostAndWait(new CProbeItem(f.target, &trace)));
  EXPECT_EQ(trace.runs, 0);
  EXPECT_EQ(trace.destroyed, 1);
  EXPECT_TRUE(halts.Halted().empty());
}

TW_CHILD_TEST(RubyStartFailureChild, TakenInterpreterFailsTheStartAndHaltsTargets) {
  CRubyTestSettings settings;
  CHaltRecorder halts;
  MessageBoxRecorder boxes;
  // Another copy of the library brought the interpreter up first (here: this thread).
  {
    RUBY_INIT_STACK;
    ASSERT_EQ(ruby_setup(), 0);
  }
  auto* host = CRubyInterpreter::GetInstance();
  host->Start();
  EXPECT_TRUE(host->IsStarted());
  EXPECT_FALSE(host->IsRunning());
  EXPECT_EQ(host->GetStartError(), "Ruby interpreter already in use by another library in this process");
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], "Ruby interpreter already in use by another library in this process");

  CRubyEngineFixture f;
  CProbeItem::Trace trace;
  EXPECT_FALSE(host->PostAndWait(new CProbeItem(f.target, &trace)));
  EXPECT_EQ(trace.runs, 0);
  EXPECT_EQ(trace.destroyed, 1);
  EXPECT_EQ(halts.Halted(), std::vector<CInst*>{f.target});
}

TEST(RubyStartFailureTest, PostsBeforeStartAreRefused) {
  twtest::RunChildTest("RubyStartFailureChild", "PostsBeforeStartAreRefused");
}

TEST(RubyStartFailureTest, TakenInterpreterFailsTheStartAndHaltsTargets) {
  twtest::RunChildTest("RubyStartFailureChild", "TakenInterpreterFailsTheStartAndHaltsTargets");
}

}  // namespace
