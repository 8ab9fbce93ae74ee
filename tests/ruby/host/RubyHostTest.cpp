// The interpreter host: start-up, the post protocol, time-outs and busy refusals, release of
// items on the Ruby thread, and the hand-over of queued events to the served component's engine.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ruby/component/RubyScriptEvents.h"
#include "ruby/host/RubyWorkItems.h"
#include "tests/ruby/RubyTestKit.h"
#include "tests/support/TestSupport.h"

using namespace rubytest;
using namespace std::chrono_literals;

namespace {

// Drives the process-wide interpreter from the test thread by posting work items and reading back
// what they recorded. Items report into a CProbeItem::Trace or into captured locals, because the
// host destroys a posted item itself and the item can't be inspected afterwards. Events that a
// script queues during a post are handed over once its item has run, so several tests then pump
// the engine's heaps by hand to see them arrive. The run mode is process state: it is set before
// each test and put back to Editor after it.
class RubyHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRunMode(ERunMode::Vst2Plugin);
    StartRuby();
  }
  void TearDown() override { SetRunMode(ERunMode::Editor); }
  // gtest builds a new fixture object for each test, so changes to these settings, such as a
  // shorter timeout, are made on a freshly constructed member.
  CRubyTestSettings settings;
  // Holds one entry per halt in order, so a target that is halted twice appears twice.
  CHaltRecorder halts;
};

TEST_F(RubyHostTest, StartsOnceOnAThreadOfItsOwnWithBigStackAndLowerPriority) {
  auto* host = CRubyInterpreter::GetInstance();
  ASSERT_TRUE(host->IsRunning());
  EXPECT_TRUE(host->GetStartError().IsEmpty());
  host->Start();  // a second start changes nothing
  size_t stack = 0;
  int nice = 0;
  pid_t rubyTid = 0;
  // The attributes are read inside the item because pthread_self() and gettid describe the calling
  // thread. Capturing locals by reference works here since the post returns only after the item
  // has run.
  ASSERT_TRUE(RunOnRuby([&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    rubyTid = static_cast<pid_t>(syscall(SYS_gettid));
    errno = 0;
    // Linux keeps the nice value per thread, so passing the thread id to PRIO_PROCESS gives this
    // thread's own value, not that of the whole process.
    nice = getpriority(PRIO_PROCESS, static_cast<id_t>(rubyTid));
  }));
  // 16 << 20 is 16,777,216 bytes, or 16 MiB, as the lower bound.
  EXPECT_GE(stack, size_t{16} << 20);
  // The expected value is relative to the test thread: started at nice 0 the Ruby thread has 5.
  // Nice stops at 19, so this needs a test run started at 14 or lower.
  EXPECT_EQ(nice, getpriority(PRIO_PROCESS, 0) + 5);
  EXPECT_NE(rubyTid, static_cast<pid_t>(syscall(SYS_gettid)));
  EXPECT_FALSE(host->IsRubyThread());
}

TEST_F(RubyHostTest, InterpreterIsSetUpAsScriptsExpect) {
  EXPECT_EQ(EvalInspect("Encoding.default_external"), "#<Encoding:Windows-1252>");
  EXPECT_EQ(EvalInspect("Encoding.default_internal"), "#<Encoding:Windows-1252>");
  EXPECT_EQ(EvalInspect("$0"), "\"embedded\"");
  // The options ran: the prelude is there and gems are not.
  EXPECT_EQ(EvalInspect("Marshal.load(Marshal.dump([1, 'a']))"), "[1, \"a\"]");
  // defined? gives nil for an unknown constant without raising, so this tests for absence without
  // a rescue.
  EXPECT_EQ(EvalInspect("defined?(Gem)"), "nil");
  EXPECT_EQ(EvalInspect("'x'.encoding"), "#<Encoding:Windows-1252>");
  EXPECT_EQ(EvalInspect("'x'.frozen?"), "false");
  // Ending the process from a script ends only the script.
  EXPECT_EQ(EvalInspect("begin; Process.exit!(3); rescue SystemExit => e; [e.status, e.message]; end"), "[3, \"exit\"]");
  // exit! without an argument stands for failure, hence status 1 where the line above passes its
  // own 3.
  EXPECT_EQ(EvalInspect("begin; exit!; rescue SystemExit => e; e.status; end"), "1");
  // Error lines: one line of encoding comment precedes the code.
  EXPECT_EQ(EvalInspect("begin\n  raise 'boom'\nrescue => e\n  e.backtrace[0][/eval:\\d+/]\nend"), "\"eval:3\"");
}

TEST_F(RubyHostTest, KeepsTheClassObjectOfEveryClassItMakesValuesFrom) {
  const std::vector<std::pair<ERubyClass, std::string>> classes = {
      {ERubyClass::RubyEdit, "RubyEdit"}, {ERubyClass::View, "View"},
      {ERubyClass::Bitmap, "Bitmap"},     {ERubyClass::LineFormat, "LineFormat"},
      {ERubyClass::Pen, "Pen"},           {ERubyClass::StringFormat, "StringFormat"},
      {ERubyClass::Font, "Font"},         {ERubyClass::Color, "Color"},
      {ERubyClass::Midi, "Midi"},         {ERubyClass::Frame, "Frame"},
      {ERubyClass::RubyEditConnector, "RubyEditConnector"}};
  // A new enumerator before Count fails here until it gets a row in the table.
  ASSERT_EQ(classes.size(), static_cast<size_t>(ERubyClass::Count));
  for (const auto& [which, name] : classes) {
    std::string held;
    // Structured bindings can't be captured implicitly before C++20, so which is copied into the
    // lambda under the same name.
    ASSERT_TRUE(RunOnRuby([&, which = which] {
      const VALUE klass = CRubyInterpreter::GetInstance()->GetClass(which);
      // A class that isn't held leaves the text empty, and the comparison below then names the
      // missing one.
      if (!NIL_P(klass)) held = rb_class2name(klass);
    }));
    EXPECT_EQ(held, name);
  }
}

TEST_F(RubyHostTest, PostRunsTheItemOnTheRubyThreadWithItsTargetThenDestroysIt) {
  CRubyEngineFixture f;
  CProbeItem::Trace trace;
  EXPECT_TRUE(CRubyInterpreter::GetInstance()->PostAndWait(new CProbeItem(f.target, &trace)));
  EXPECT_EQ(trace.runs, 1);
  EXPECT_TRUE(trace.ranOnRubyThread);
  EXPECT_EQ(trace.targetSeen.load(), f.target);
  EXPECT_EQ(trace.destroyed, 1);
  // The target is set only for the length of the run: the item saw f.target, and after the post it
  // is null again.
  EXPECT_EQ(CRubyInterpreter::GetInstance()->GetCurrentTarget(), nullptr);
  EXPECT_TRUE(halts.Halted().empty());
}

TEST_F(RubyHostTest, InterpreterSettingOffRefusesAndRunsNothing) {
  settings.interpreterOn = false;
  CProbeItem::Trace trace;
  EXPECT_FALSE(CRubyInterpreter::GetInstance()->PostAndWait(new CProbeItem(nullptr, &trace)));
  EXPECT_EQ(trace.runs, 0);
  // A refused item is destroyed as well, so the poster gives up ownership whatever PostAndWait
  // returns and must not delete or reuse the item.
  EXPECT_EQ(trace.destroyed, 1);
}

TEST_F(RubyHostTest, ItemFlaggedForReleaseIsDestroyedOnTheRubyThreadUnexecuted) {
  CProbeItem::Trace posted, disposed, dropped;
  auto* item = new CProbeItem(nullptr, &posted);
  item->SetReleaseOnScriptThread(true);
  // Releasing counts as success: the post returns true although the item never executes.
  EXPECT_TRUE(CRubyInterpreter::GetInstance()->PostAndWait(item));
  EXPECT_EQ(posted.runs, 0);
  EXPECT_EQ(posted.destroyed, 1);
  EXPECT_TRUE(posted.destroyedOnRubyThread);

  // The engine's queues dispose of run events through the installed disposer.
  auto* later = new CProbeItem(nullptr, &disposed);
  later->SetReleaseOnScriptThread(true);
  // With false the flag is honoured and the item travels to the Ruby thread, so it may still be
  // alive when this call returns. The empty post below acts as the barrier before the trace is
  // read.
  DisposeTimedEvent(later, false);
  RunOnRuby([] {});  // the release happens before this item runs
  EXPECT_EQ(disposed.destroyed, 1);
  EXPECT_TRUE(disposed.destroyedOnRubyThread);
  EXPECT_EQ(disposed.runs, 0);

  // A discarded event goes at once.
  auto* discarded = new CProbeItem(nullptr, &dropped);
  discarded->SetReleaseOnScriptThread(true);
  DisposeTimedEvent(discarded, true);
  EXPECT_EQ(dropped.destroyed, 1);
  // Discarding overrides the flag: the destructor has run on the calling thread by the time
  // DisposeTimedEvent returns.
  EXPECT_FALSE(dropped.destroyedOnRubyThread);
}

TEST_F(RubyHostTest, SecondPosterWaitsUntilTheFirstItemAndItsHandOverAreDone) {
  CRubyEngineFixture f;
  std::atomic<bool> firstRunning{false}, firstDone{false}, secondSawFirstDone{false};
  std::thread first([&] {
    RunOnRuby(
        [&] {
          // Set before the sleep, so the second post below falls within the 200 ms in which the
          // first item holds the host.
          firstRunning = true;
          std::this_thread::sleep_for(200ms);
          // Gives the first post something to hand over, so that its work doesn't end with the
          // item itself.
          CRubyInterpreter::GetInstance()->QueueTimedEvent(new CActionEvent(0.0, [] {}));
          firstDone = true;
        },
        f.target);
  });
  // EXPECT and not ASSERT: an early return would destroy a thread that is still joinable, which
  // ends the process through std::terminate.
  EXPECT_TRUE(twtest::WaitUntil([&] { return firstRunning.load(); }));
  // The second poster blocks on the host's mutex, so it is not refused as busy.
  const bool ran = RunOnRuby([&] { secondSawFirstDone = firstDone.load(); }, f.target);
  first.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(secondSawFirstDone);
  EXPECT_TRUE(halts.Halted().empty());
}

TEST_F(RubyHostTest, QueuedEventsGoToTheServedEnginesHeapsInListOrder) {
  CRubyEngineFixture f;
  std::vector<std::string> order;
  // Each closure keeps a reference to order and a copy of the name pointer, which works because
  // the names are string literals.
  auto record = [&](const char* name) { return [&order, name] { order.push_back(name); }; };
  ASSERT_TRUE(RunOnRuby(
      [&] {
        auto* host = CRubyInterpreter::GetInstance();
        host->QueueGuiEvent(new CActionEvent(0.0, record("gui 1")));
        host->QueueTimedEvent(new CActionEvent(0.0, record("timed 1")));
        host->QueueGuiEvent(new CActionEvent(0.0, record("gui 2")));
        host->QueueTimedEvent(new CActionEvent(0.0, record("timed 2")));
      },
      f.target));
  // an audio block runs the real-time heap, then the window's timer the GUI heap
  CHostBlocks(*f.engine).Run(64);
  f.engine->GetTimedEventQueue()->RunGuiEvents();
  // The calls alternate between the two lists, yet each list keeps its own order. All four events
  // carry time 0.0, so time can't decide the order among them.
  EXPECT_EQ(order, (std::vector<std::string>{"timed 1", "timed 2", "gui 1", "gui 2"}));
}

TEST_F(RubyHostTest, ClearingAndPurgingDropListedEventsBeforeTheyAreHandedOver) {
  CRubyEngineFixture f;
  auto* other = Add(f.engine->GetRootModule(), new CTestInst(f.engine->GetRootModule()));
  int cleared = 0, purged = 0, kept = 0;
  std::vector<std::string> ran;
  auto event = [&](CInst* target, int* destroyed, const char* name) {
    auto* e = new CActionEvent(0.0, [&ran, name] { ran.push_back(name); }, target);
    // The counter goes up when the event is destroyed, which tells a dropped event from one that
    // is merely waiting.
    e->destroyed = destroyed;
    return e;
  };
  ASSERT_TRUE(RunOnRuby(
      [&] {
        auto* host = CRubyInterpreter::GetInstance();
        host->QueueTimedEvent(event(f.target, &cleared, "cleared"));
        host->QueueGuiEvent(event(f.target, &cleared, "cleared"));
        // Empties both lists, the timed and the GUI one, which accounts for the count of 2.
        host->ClearQueuedEvents();
        host->QueueTimedEvent(event(other, &purged, "purged"));
        host->QueueTimedEvent(event(f.target, &kept, "kept"));
        host->QueueGuiEvent(event(other, &purged, "purged"));
        // The purged events lie on either side of the kept one and in both lists, so this shows
        // that removal goes by target and leaves the neighbour in place.
        host->PurgeEventsFor(other);
      },
      f.target));
  // Checked before the engine runs, so these destructions come from the clear and the purge and
  // not from the heaps.
  EXPECT_EQ(cleared, 2);
  EXPECT_EQ(purged, 2);
  CHostBlocks(*f.engine).Run(64);
  f.engine->GetTimedEventQueue()->RunGuiEvents();
  EXPECT_EQ(ran, std::vector<std::string>{"kept"});
}

TEST_F(RubyHostTest, RunModeTwoNeverTimesOut) {
  // The item sleeps 300 ms, six times this setting's magnitude, so a time-out in this mode would
  // show as a false return and a halt.
  settings.timeout = -50;
  CRubyEngineFixture f;
  CProbeItem::Trace trace;
  EXPECT_TRUE(CRubyInterpreter::GetInstance()->PostAndWait(
      new CProbeItem(f.target, &trace, [] { std::this_thread::sleep_for(300ms); })));
  EXPECT_EQ(trace.runs, 1);
  EXPECT_TRUE(halts.Halted().empty());
}

TEST_F(RubyHostTest, EditorTimeOutHaltsThenRefusesTheNextPostAsBusy) {
  SetRunMode(ERunMode::Editor);
  settings.timeout = -500;
  CRubyEngineFixture f;
  auto* host = CRubyInterpreter::GetInstance();
  // A script that runs for 2 s, then writes a result and queues an event.
  CString result = "untouched";
  int queuedDestroyed = 0;
  CProbeItem::Trace slow, next, patient;
  // The post below gives up while this closure is still running, so the locals it captures must
  // outlive it. The patient post at the end ensures that, by returning only after this script has
  // finished.
  auto* item = new CProbeItem(f.target, &slow, [&] {
    std::this_thread::sleep_for(2s);
    host->DeliverResult([&] { result = "late"; });
    auto* event = new CActionEvent(0.0, [] {});
    event->destroyed = &queuedDestroyed;
    host->QueueTimedEvent(event);
  });
  const auto begin = std::chrono::steady_clock::now();
  EXPECT_FALSE(host->PostAndWait(item));
  const auto waited = std::chrono::steady_clock::now() - begin;
  EXPECT_GE(waited, 480ms);
  // The upper bound lies below the script's 2 s, which proves that the poster left before the
  // script ended. The lower bound allows 20 ms of timer slack under the 500 ms limit.
  EXPECT_LT(waited, 1500ms);
  EXPECT_EQ(halts.Halted(), std::vector<CInst*>{f.target});

  // The next post within that time is refused as busy and halts its target too.
  EXPECT_FALSE(host->PostAndWait(new CProbeItem(f.target, &next)));
  EXPECT_EQ(next.runs, 0);
  EXPECT_EQ(next.destroyed, 1);
  EXPECT_EQ(halts.Halted().size(), 2u);

  // A post that waits when busy runs once the script is over. The Ruby thread disposed of the
  // left-over item and what its run queued; the poster's address was not written.
  settings.timeout = 8000;
  // The second argument makes the post wait for a busy host where the previous one was refused.
  EXPECT_TRUE(host->PostAndWait(new CProbeItem(f.target, &patient), true));
  EXPECT_EQ(patient.runs, 1);
  // Measured from before the first post: the script alone takes 2 s, less 100 ms of slack.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 1900ms);
  EXPECT_EQ(slow.runs, 1);
  EXPECT_EQ(slow.destroyed, 1);
  EXPECT_TRUE(slow.destroyedOnRubyThread);
  EXPECT_EQ(queuedDestroyed, 1);
  EXPECT_EQ(result, "untouched");
  // Still the two earlier halts: the patient post added none.
  EXPECT_EQ(halts.Halted().size(), 2u);
}

TEST_F(RubyHostTest, PlayStateEventCarriesTrueOrFalse) {
  std::unique_ptr<CTimedEventBase> on(MakeRubyPlayStateEvent(nullptr, true));
  std::unique_ptr<CTimedEventBase> off(MakeRubyPlayStateEvent(nullptr, false));
  auto* a = dynamic_cast<CTimedEventValue*>(on.get());
  auto* b = dynamic_cast<CTimedEventValue*>(off.get());
  // Stops the test before a failed cast is dereferenced.
  ASSERT_TRUE(a && b);
  // Qtrue and Qfalse are immediate values, not heap objects, so they can be compared off the Ruby
  // thread.
  EXPECT_EQ(a->GetValue(), Qtrue);
  EXPECT_EQ(b->GetValue(), Qfalse);
  EXPECT_EQ(a->GetTypeCode(), TET_ScriptValue);
  EXPECT_EQ(a->GetTypeName(), "Value");
}

}  // namespace
