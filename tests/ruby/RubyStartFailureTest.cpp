// Posts before the start, a start that fails because the interpreter library of the process
// is already serving a library that does not share it, or a copy of this library of another
// build, and a process that exits while the interpreter is still starting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "catalogue/PrimitiveFactory.h"
#include "platform/base/ProcessValues.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/host/RubyServer.h"
#include "tests/support/TestSupport.h"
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
  // Another copy of the library brought the interpreter up first (here: this thread), keeping its
  // start-up blocks as the host's own start does.
  {
    RUBY_INIT_STACK;
    twtest::IgnoreLeaksOfThisThread(true);
    const int setup = ruby_setup();
    twtest::IgnoreLeaksOfThisThread(false);
    ASSERT_EQ(setup, 0);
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

TW_CHILD_TEST(RubyStartFailureChild, AnotherBuildsCopyHoldingTheProcessIsRefused) {
  CRubyTestSettings settings;
  MessageBoxRecorder boxes;
  // A copy of another build claimed the process's slot first: its record names another number of
  // the work-item interface. Its host is never called (there is none here).
  static SRubyServerRecord other = ThisBuildsRubyRecord(nullptr);
  other.interface += 1;
  ProcessRubySlot().store(&other);
  const std::string refusal =
      "Another build's Ruby interpreter serves this process: the Ruby components of this plug-in do not run "
      "beside it";

  CRubyEngineFixture f;
  // The component starts the host as it is made, and its first run is refused.
  auto* script = dynamic_cast<CInstRubyEdit*>(
      CreatePrimitive(CInstRubyEdit::kTypeId, f.engine.get(), f.engine->GetRootModule(), 0, 0));
  ASSERT_NE(script, nullptr);
  auto* host = CRubyInterpreter::GetInstance();
  EXPECT_TRUE(host->IsStarted());
  EXPECT_FALSE(host->IsRunning());
  EXPECT_EQ(std::string(host->GetStartError().GetString()), refusal);
  EXPECT_EQ(std::string(script->GetErrorText().GetString()), refusal);
  ASSERT_EQ(boxes.Texts().size(), 1u);
  EXPECT_EQ(boxes.Texts()[0], refusal);
  EXPECT_EQ(ProcessRubySlot().load(), &other);

  CProbeItem::Trace trace;
  EXPECT_FALSE(host->PostAndWait(new CProbeItem(f.target, &trace)));
  EXPECT_EQ(trace.runs, 0);
  EXPECT_EQ(trace.destroyed, 1);
  delete script;
}

TW_CHILD_TEST(RubyStartFailureChild, ExitWaitsForAStartStillUnderWay) {
  // Registered before anything of the host, so it runs after the host's exit step and after the
  // static objects made below are destroyed: the start-up must be over by then. The process ends
  // here: its interpreter came up during the exit, too late to hand its object pages to the leak
  // check, which would take what they hold for lost.
  std::atexit([] {
    std::fflush(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(twtest::TempDir(), ec);  // main's own removal never comes
    _exit(CRubyInterpreter::GetInstance()->IsRunning() ? 0 : 3);
  });
  SetPluginFilePath(twtest::TempDir() + "/" + std::string(80, 'p') + "/plugin.so");  // read by the start-up
  // A script that the interpreter's options load before our classes are defined: a slow machine.
  const std::string marker = twtest::TempDir() + "/slow-start-begun";
  const std::string script = twtest::TempDir() + "/slow_start.rb";
  std::ofstream(script) << "File.write('" << marker << "', '')\nsleep 1\n";
  setenv("RUBYOPT", ("-r" + script).c_str(), 1);
  std::thread([] { CRubyInterpreter::GetInstance()->Start(); }).detach();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (access(marker.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(access(marker.c_str(), F_OK), 0);
  // The process exits at once, while the start-up sleeps.
  EXPECT_FALSE(CRubyInterpreter::GetInstance()->IsRunning());
}

TEST(RubyStartFailureTest, ExitWaitsForAStartStillUnderWay) {
  twtest::RunChildTest("RubyStartFailureChild", "ExitWaitsForAStartStillUnderWay");
}

TEST(RubyStartFailureTest, PostsBeforeStartAreRefused) {
  twtest::RunChildTest("RubyStartFailureChild", "PostsBeforeStartAreRefused");
}

TEST(RubyStartFailureTest, TakenInterpreterFailsTheStartAndHaltsTargets) {
  twtest::RunChildTest("RubyStartFailureChild", "TakenInterpreterFailsTheStartAndHaltsTargets");
}

TEST(RubyStartFailureTest, AnotherBuildsCopyHoldingTheProcessIsRefused) {
  twtest::RunChildTest("RubyStartFailureChild", "AnotherBuildsCopyHoldingTheProcessIsRefused");
}

}  // namespace
