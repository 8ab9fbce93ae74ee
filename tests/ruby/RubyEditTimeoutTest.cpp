// Time-outs of the Ruby component in the editing application (run mode 0): the per-component
// time-out stops a runaway method and halts the component, the "Ruby timeout" setting bounds the
// poster's wait when negative, and the plug-in (run mode 2) waits a long script out.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/ruby/RubyEditTestKit.h"
#include "tests/support/TestSupport.h"

using namespace rubyedit;
using Clock = std::chrono::steady_clock;

namespace {

class RubyEditTimeoutTest : public RubyEditTest {
 protected:
  void SetUp() override {
    mode = ERunMode::Editor;
    RubyEditTest::SetUp();
  }
};

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST_F(RubyEditTimeoutTest, ARunawayMethodHaltsItsComponentAndOthersRunAtOnce) {
  for (const char* body : {"loop {}", "sleep 100", "def r(n)\n r(n + 1)\nend\nwhile true do end"}) {
    SCOPED_TRACE(body);
    CInstRubyEdit* c = Make("setTimeout(100)\ndef event(i, v, t)\n" + std::string(body) + "\nend");
    EXPECT_EQ(c->GetTimeout(), 100);
    const auto start = Clock::now();
    c->DeliverInput(0, SRubyValueRecord::String("go"), 0.0);
    EXPECT_LT(SecondsSince(start), 5.0);
    EXPECT_TRUE(c->IsHalted());
    // A halted component posts nothing more.
    EXPECT_FALSE(c->PostRunRuby(false));
    const auto next = Clock::now();
    EXPECT_EQ(Watch(Make(""), "1 + 1"), "2");
    EXPECT_LT(SecondsSince(next), 1.0);
  }
}

TEST_F(RubyEditTimeoutTest, EndlessRecursionInsideTheTimeoutCallGivesItsErrorText) {
  CInstRubyEdit* c = Make("");
  c->SetCodeText("def r(n)\n  r(n + 1)\nend\nr(0)");
  EXPECT_FALSE(c->IsHalted());
  EXPECT_EQ(c->GetErrorText().Find("Line 2: stack level too deep"), 0) << c->GetErrorText().GetString();
}

TEST_F(RubyEditTimeoutTest, TimeoutValuesFollowTheSetting) {
  CInstRubyEdit* c = Make("");
  settings.timeout = 8000;
  struct Case {
    const char* code;
    const char* watch;
  };
  const Case cases[] = {
      {"setTimeout(250)", "250"},       {"timeout", "250"},
      {"setTimeout('300')", "8000"},    {"setTimeout(-5)", "8000"},
      {"setTimeout(0)", "0"},           {"timeout", "0"},
  };
  for (const Case& k : cases) EXPECT_EQ(Watch(c, k.code), k.watch) << k.code;
  EXPECT_EQ(c->GetTimeout(), 0);
}

TEST_F(RubyEditTimeoutTest, ANegativeSettingBoundsThePostersWait) {
  settings.timeout = -500;
  CInstRubyEdit* c = Make("def event(i, v, t)\n  sleep 2\nend");
  const auto start = Clock::now();
  c->DeliverInput(0, SRubyValueRecord::String("go"), 0.0);
  const double waited = SecondsSince(start);
  EXPECT_GE(waited, 0.45);
  EXPECT_LT(waited, 1.5);
  EXPECT_TRUE(c->IsHalted());
  // The script still runs: the next post within its time is refused as busy.
  CInstRubyEdit* other = Make("");
  EXPECT_FALSE(other->PostRunRuby(false));
  // Once the script's run is over, posts are served again.
  EXPECT_TRUE(twtest::WaitUntil([] { return CRubyInterpreter::GetInstance()->GetCurrentTarget() == nullptr; }));
  settings.timeout = 8000;
  CInstRubyEdit* later = Make("");
  EXPECT_EQ(Watch(later, "3 * 3"), "9");
}

class RubyEditPluginTimeoutTest : public RubyEditTest {};

TEST_F(RubyEditPluginTimeoutTest, ThePluginWaitsALongScriptOut) {
  settings.timeout = -100;
  CInstRubyEdit* c = Make("setTimeout(50)\ndef event(i, v, t)\n  sleep 0.3\n  output 0, 'done'\nend");
  const auto start = Clock::now();
  c->DeliverInput(0, SRubyValueRecord::String("go"), 0.0);
  EXPECT_GE(SecondsSince(start), 0.29);
  EXPECT_FALSE(c->IsHalted());
  EXPECT_TRUE(c->GetErrorText().IsEmpty());
  RunGui();
  EXPECT_EQ(c->R2L_GetString(0, 0), "done");
}

}  // namespace
