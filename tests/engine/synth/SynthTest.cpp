/*
 * Tests the engine as a whole, from its defaults to its destruction, on a virtual clock that the
 * tests move with host blocks. Posted events wait in the engine's queue until the clock has passed
 * them, then reach a component directly or through the links of a source connector. Further tests
 * cover the registries, module ids, the plug-in forwarders, editor state and the send depth. Small
 * recording classes note what arrives and in which order. Engines must be built after the fixture
 * has set the queue options, which is why the test bodies create them.
 */
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/component/Link.h"
#include "engine/core/Listeners.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/TimedEvent.h"
#include "engine/runtime/VstPlugin.h"
#include "tests/engine/synth/EngineTestSupport.h"

namespace {

// Engines of these tests run their real-time heap by hand on a virtual clock.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Later fixtures share these defaults, so the old values are kept and restored in TearDown.
    m_saved = CTimedEventQueue::DefaultOptions();
    CTimedEventQueue::DefaultOptions() = ManualOptions(&clock);
  }
  void TearDown() override { CTimedEventQueue::DefaultOptions() = m_saved; }
  CVirtualClock clock;

 private:
  CTimedEventQueue::Options m_saved;
};

// True when another thread cannot take the mutex now.
bool MutexHeldElsewhere(CMutex& mutex) {
  // A thread of its own asks, since the caller may be the owner. A mutex that was free is unlocked
  // again at once, so the probe leaves no trace.
  return std::async(std::launch::async, [&mutex] {
           if (!mutex.try_lock()) return true;
           mutex.unlock();
           return false;
         }).get();
}

class CEndPoint : public IStreamEndPoint {
 public:
  using IStreamEndPoint::IStreamEndPoint;
  void EndPointCompile(TriggerId, int, uint8_t*, int32_t*) override {}
  void EndPointAllocateOffsets(TriggerId, int32_t*) override {}
  void EndPointInit(TriggerId, CMonoSoundProcess*) override {}
};

// Writes its number into a shared log, so that the order of the calls can be compared and not only
// their count.
class CAfterLoad : public IAfterLoadListener {
 public:
  CAfterLoad(CSynth* engine, std::vector<int>* log, int id) : IAfterLoadListener(engine), m_log(log), m_id(id) {}
  void OnAfterLoad() override { m_log->push_back(m_id); }

 private:
  std::vector<int>* m_log;
  int m_id;
};

// A component that notes the engine's state when it is destroyed.
class CWitness : public CInst {
 public:
  struct Seen {
    bool closing = false, muted = false, paused = false, audioLockHeld = false, rootGone = false;
  };
  // The result goes into a struct owned by the test, because the component itself is gone when the
  // values are checked.
  CWitness(CInstCustom* parent, Seen* seen) : CInst(0, nullptr, parent, 0, 0), m_seen(seen) {}
  ~CWitness() override {
    // Runs in the middle of the engine's destruction and asks the engine for its state, so the
    // queue and the flags must outlive the module tree.
    CSynth* engine = GetSynth();
    m_seen->closing = engine->IsClosing();
    m_seen->muted = engine->IsMuted();
    m_seen->paused = engine->GetTimedEventQueue()->IsPaused();
    m_seen->audioLockHeld = MutexHeldElsewhere(GlobalAudioLock());
  }

 private:
  Seen* m_seen;
};

class CMidiSink : public CInst {
 public:
  explicit CMidiSink(CInstCustom* parent) : CInst(0, nullptr, parent, 0, 0) {}
  void L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) override {
    // The index is noted for every call, the message only when there is one, so the two lists may
    // differ in length.
    indices.push_back(i);
    if (message) messages.push_back(*message);
  }
  std::vector<int> indices;
  std::vector<CMidiMessage> messages;
};

}  // namespace

TEST_F(EngineTest, NewEngineHasItsRootModuleAndDefaults) {
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->GetTypeId(), 0);
  EXPECT_EQ(root->GetX(), 10);
  EXPECT_EQ(root->GetY(), 10);
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_EQ(root->GetSynth(), &engine);
  EXPECT_EQ(engine.GetCurrentModule(), root);
  EXPECT_EQ(engine.GetSampleRate(), 44100.0f);
  EXPECT_EQ(engine.GetTriggerCounter(), 0);
  EXPECT_TRUE(engine.GetCrashText().IsEmpty());
  EXPECT_FALSE(engine.IsCompiled());
  EXPECT_FALSE(engine.IsClosing());
  EXPECT_NE(engine.GetRuntimeContext(), nullptr);
  EXPECT_EQ(engine.GetMidiInputDeviceCount(), 0);
  EXPECT_EQ(engine.GetEventTime(), 0.0);
  engine.CompileAndInitStreams();  // nothing to compile
  // With no streams there is nothing to build, so the engine does not call itself compiled.
  EXPECT_FALSE(engine.IsCompiled());
  EXPECT_EQ(GetModuleEngine(&engine)->GetRootModule(), root);
  // Components reach the services at the start of the engine object.
  EXPECT_EQ(static_cast<void*>(GetEngineServices(&engine)), static_cast<void*>(&engine));
  // Numbering starts at 1, so the root module has not used up an id.
  EXPECT_EQ(engine.NewModuleId(), 1);
  EXPECT_EQ(engine.NewModuleId(), 2);
  // The counter stood at 0 and is raised before it is returned.
  EXPECT_EQ(engine.NextTriggerId(), 1);
}

TEST_F(EngineTest, RegistriesKeepOneEntryEachAndTheirOrder) {
  CSynth engine;
  CEndPoint a(&engine), b(&engine), c(&engine), never(&engine);
  a.Register();
  a.Register();
  b.Register();
  c.Register();
  EXPECT_EQ(engine.GetStreamEndPoints().size(), 3u);
  never.Unregister();  // was never registered: nothing changes
  b.Unregister();
  // Taking b out of the middle leaves the others in their order of registration.
  EXPECT_EQ(engine.GetStreamEndPoints(), (std::vector<IStreamEndPoint*>{&a, &c}));

  CEndPoint orphan(nullptr);  // no engine: neither registered nor unregistered
  orphan.Register();
  orphan.Unregister();
  EXPECT_EQ(engine.GetStreamEndPoints().size(), 2u);

  std::vector<int> log;
  CAfterLoad one(&engine, &log, 1), two(&engine, &log, 2);
  two.Register();
  one.Register();
  two.Register();
  engine.NotifyAfterLoad();
  // The second Register of two neither adds a call nor moves it to the end: the order is that of
  // the first registrations, 2 and then 1.
  EXPECT_EQ(log, (std::vector<int>{2, 1}));

  EXPECT_FALSE(engine.RegisterPresetManager(nullptr));
  EXPECT_FALSE(engine.UnregisterPresetManager(nullptr));
  // Stands for a manager by its address alone. It is registered and counted here but must never be
  // used as an object.
  auto* manager = reinterpret_cast<CInstPresetManager*>(&log);
  EXPECT_TRUE(engine.RegisterPresetManager(manager));
  // Registering a known manager still answers true although the list does not grow; only null is
  // refused.
  EXPECT_TRUE(engine.RegisterPresetManager(manager));
  EXPECT_EQ(engine.GetPresetManagers().size(), 1u);
}

TEST_F(EngineTest, StreamEndPointsRegisterUnderTheAudioLock) {
  CSynth engine;
  CEndPoint a(&engine);
  std::atomic<bool> done{false};
  // Declared outside the locked block so that it can be joined after the lock is released. A join
  // inside would wait for a thread that waits for this lock.
  std::thread registrar;
  {
    CSingleLock audio(&GlobalAudioLock(), true);
    registrar = std::thread([&] {
      a.Register();
      done = true;
    });
    // Gives the other thread time to start and reach the lock before its flag is looked at.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(done.load());  // waits for the block that holds the lock
  }
  registrar.join();
  EXPECT_EQ(engine.GetStreamEndPoints().size(), 1u);
}

TEST_F(EngineTest, DestructionMutesUnderTheAudioLockBeforeTheTreeGoes) {
  CWitness::Seen seen;
  int eventsDestroyed = 0;
  {
    auto engine = std::make_unique<CSynth>();
    CInstCustom* root = engine->GetRootModule();
    // The tree owns the witness and destroys it with the root, which places its destructor inside
    // that of the engine.
    root->GetContents()->AddChild(new CWitness(root, &seen));
    // Due at 5 seconds on a clock that nobody moves here, so the event is still waiting when the
    // engine goes.
    auto* pending = new CActionEvent(5.0, [] {});
    pending->destroyed = &eventsDestroyed;
    engine->PostTimedEvent(pending);
    engine.reset();
  }
  EXPECT_TRUE(seen.closing);
  EXPECT_TRUE(seen.muted);
  EXPECT_TRUE(seen.paused);
  EXPECT_TRUE(seen.audioLockHeld);
  EXPECT_EQ(eventsDestroyed, 1);  // the queue disposed of it when it stopped
}

TEST_F(EngineTest, GuiMidiEventReachesItsTargetWithIndex99AfterTheClockMoves) {
  CSynth engine;
  CMidiSink sink(engine.GetRootModule());
  engine.PostGuiMidiEvent(&sink, 99, CMidiMessage(0x90, 1, 60, 100));
  engine.GetTimedEventQueue()->RunGuiEvents();
  EXPECT_TRUE(sink.indices.empty());  // posted at the clock: not yet due
  // One block moves the clock past the time of posting. Only then does the next RunGuiEvents
  // deliver the event.
  CHostBlocks(engine).Run(64);
  engine.GetTimedEventQueue()->RunGuiEvents();
  ASSERT_EQ(sink.indices, std::vector<int>{99});
  EXPECT_EQ(sink.messages[0], CMidiMessage(0x90, 1, 60, 100));
}

TEST_F(EngineTest, CancelledEventsOfAComponentNeverRun) {
  CSynth engine;
  CMidiSink sink(engine.GetRootModule());
  auto* event = new CTimedEventMIDI(&sink);
  engine.PostTimedEvent(event);
  // Cancelled before the clock moves, so the block below, which would make the event due, finds
  // nothing for this component.
  engine.CancelTimedEvents(&sink, true);
  CHostBlocks(engine).Run(64);
  EXPECT_TRUE(sink.messages.empty());
}

namespace {

// A component with one string input and one string output; it reads string events it receives
// and then overwrites the value, as a careless receiver might.
class CStringNode : public CInst {
 public:
  explicit CStringNode(CInstCustom* parent) : CInst(0, nullptr, parent, 0, 0) {
    auto* in = new CConnectorIn(this, 0, 0, 3);
    in->SetDataType(CT_String);
    Inputs().push_back(in);
    auto* out = new CConnectorOut(this, 0, 4, 3);
    out->SetDataType(CT_String);
    Outputs().push_back(out);
  }
  // Reads the value before overwriting it. If receivers shared one event without its value being
  // restored, the second would read the spoilt text.
  void T_Event(CTimedEventBase* event, int i) override {
    auto* text = dynamic_cast<CTimedEventString*>(event);
    seen.push_back(text ? text->GetValue() : CString("?"));
    inputs.push_back(i);
    if (text) text->SetValue("spoilt");
  }
  std::vector<CString> seen;
  std::vector<int> inputs;
};

}  // namespace

TEST_F(EngineTest, EventWithASourceConnectorReachesEveryLinkWithTheValueAsPosted) {
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  auto* source = new CStringNode(root);
  auto* first = new CStringNode(root);
  auto* second = new CStringNode(root);
  for (CInst* inst : {static_cast<CInst*>(source), static_cast<CInst*>(first), static_cast<CInst*>(second)})
    root->GetContents()->AddChild(inst);
  // Both links start at the same output, so a single posted event has two receivers.
  for (CStringNode* target : {first, second}) {
    auto* link = new CLink(root);
    link->SetSource(source->GetOutputAt(0));
    link->SetTarget(target->GetInputAt(0));
    root->GetContents()->AddLink(link);
  }
  // The event names no target; its receivers are found through the links of the source connector
  // set below.
  auto* event = new CTimedEventString(nullptr);
  event->SetSource(source->GetOutputAt(0));
  event->SetValue("posted");
  engine.PostTimedEvent(event);
  CHostBlocks(engine).Run(16);
  EXPECT_EQ(first->seen, std::vector<CString>{"posted"});
  EXPECT_EQ(second->seen, std::vector<CString>{"posted"});
  EXPECT_EQ(first->inputs, std::vector<int>{0});
  // The connector only names where the event comes from; its own component does not receive it.
  EXPECT_TRUE(source->seen.empty());
}

namespace {

// Writes each call as one line of text, so a single comparison checks kind, arguments and order.
// to_string prints a float with six decimals, so 0.5 reads 0.500000.
class CRecordingPlugin : public IVstPlugin {
 public:
  void SetInitialDelay(int32_t samples) override { calls.push_back("delay " + std::to_string(samples)); }
  void ParameterEdit(int32_t index, bool begin) override {
    calls.push_back((begin ? "begin " : "end ") + std::to_string(index));
  }
  void SetParameterAutomated(int32_t index, float value) override {
    calls.push_back("automate " + std::to_string(index) + " " + std::to_string(value));
  }
  void SendMidiEvent(const CMidiMessage& message) override { calls.push_back("midi " + std::to_string(message.GetData1())); }
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(EngineTest, HostForwardersNeedAPlugin) {
  CSynth engine;
  engine.SetHostInitialDelay(64);  // no plug-in: nothing happens
  CRecordingPlugin plugin;
  engine.SetPlugin(&plugin);
  engine.SetHostInitialDelay(64);
  engine.HostParameterEdit(3, true);
  engine.HostSetParameterAutomated(3, 0.5f);
  engine.HostParameterEdit(3, false);
  engine.SendVstMidiEvent(CMidiMessage(0x90, 1, 60, 1));
  EXPECT_EQ(plugin.calls, (std::vector<std::string>{"delay 64", "begin 3", "automate 3 0.500000", "end 3", "midi 60"}));
  // The plug-in is declared after the engine and is destroyed first, so the engine must let go of
  // its pointer here.
  engine.SetPlugin(nullptr);
}

TEST_F(EngineTest, ModuleIdsCountUpThenReuseFreeIds) {
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  auto* held = new CInstCustom(1, &engine, root, 0, 0);
  root->GetContents()->AddChild(held);
  // Uses up the ids from 1 to 32766 in rising order. None is given to a module, so after the wrap
  // only an id set by hand counts as taken.
  for (int expected = 1; expected <= 32766; ++expected) {
    const int16_t id = engine.NewModuleId();
    if (id != expected) {
      ADD_FAILURE() << "id " << id << " instead of " << expected;
      // Stops at the first wrong id, since those after it would be wrong too and flood the output.
      break;
    }
  }
  // Changes the answer after the wrap: the search starts again at 1, finds it taken by this module
  // and returns 2, then 3.
  held->SetSyncId(1);  // id 1 is still in use; 2 is free
  EXPECT_EQ(engine.NewModuleId(), 2);
  EXPECT_TRUE(engine.AreSyncIdsWrapped());
  EXPECT_EQ(engine.NewModuleId(), 3);
}

TEST_F(EngineTest, EditorStateChangesFireTheListedComponentsAndForgottenOnesLeaveTheLists) {
  CSynth engine;
  CInstCustom* root = engine.GetRootModule();
  CInst* ticker = new CInst(181, nullptr, root, 0, 0);  // a component whose first output is a trigger
  root->GetContents()->AddChild(ticker);
  ASSERT_EQ(ticker->GetOutputCount(), 1);
  engine.AddEditorStateListener(ticker);
  engine.AddEditorStateListener(ticker);
  engine.AddMouseUpWaiter(ticker);
  engine.SetSelectionPointers(ticker, nullptr);
  // The component's trigger output raises this counter when it fires, so the difference from here
  // counts the firings.
  const TriggerId before = engine.GetTriggerCounter();
  engine.SetEditorOpen(true);
  EXPECT_EQ(engine.GetTriggerCounter(), before + 1);  // listed once, fired once
  engine.SetEditorOpen(true);                         // no change: nothing fires
  EXPECT_EQ(engine.GetTriggerCounter(), before + 1);
  struct : ISchematicWindow {  // redraw requests are kept only while a window shows them
    ISchematicControlParent* GetControlParent() override { return nullptr; }
    CRect GetClientRect() override { return CRect(); }
    void RedrawRect(const CRect&) override {}
  } window;
  engine.SetSchematicWindow(&window);
  engine.QueueViewRedraw(ticker, Gdiplus::RectF(), 0);
  EXPECT_EQ(engine.GetQueuedRedrawCount(), 1u);
  // Must clear each place that still points to the component: the queued redraw, the selection and
  // the listener list are checked below.
  engine.ForgetInstance(ticker);
  EXPECT_EQ(engine.GetQueuedRedrawCount(), 0u);
  EXPECT_EQ(engine.GetSelectionPointer(false), nullptr);
  // This is a real change of state, yet the counter stands still because no listener is left.
  engine.SetEditorOpen(false);
  EXPECT_EQ(engine.GetTriggerCounter(), before + 1);
  // The window is a local object that is destroyed before the engine, so the pointer is taken back
  // first.
  engine.SetSchematicWindow(nullptr);
}

namespace {

// A send under way on one thread is that thread's alone: a pull on another thread of the same
// engine (the UI thread's hit test while the audio thread sends) is outside any send, and another
// engine on the sending thread is outside too.
TEST_F(EngineTest, SendDepthBelongsToTheSendingThread) {
  CSynth engine, other;
  // Two signals hold the threads in step: raised tells that the sender is at depth 2, checked lets
  // it go down again once the main thread has looked.
  std::promise<void> raised, checked;
  std::future<void> raisedSeen = raised.get_future();
  std::shared_future<void> checkedSeen = checked.get_future().share();
  std::thread sender([&] {
    engine.RaiseSendDepth();
    engine.RaiseSendDepth();
    EXPECT_EQ(engine.GetSendDepth(), 2);
    // The depth is kept for each engine as well as for each thread: the other engine stays at 0 on
    // the very thread that is sending.
    EXPECT_EQ(other.GetSendDepth(), 0);
    raised.set_value();
    // Stays at depth 2 while the main thread checks, so that the 0 seen there is not merely the
    // depth after the send has ended.
    checkedSeen.wait();
    engine.LowerSendDepth();
    EXPECT_EQ(engine.GetSendDepth(), 1);
    engine.LowerSendDepth();
    EXPECT_EQ(engine.GetSendDepth(), 0);
  });
  raisedSeen.wait();
  EXPECT_EQ(engine.GetSendDepth(), 0);
  EXPECT_FALSE(engine.GetRootModule()->IsInMultiLinkSend());
  // The main thread now raises its own depth, which shows that IsInMultiLinkSend does answer true
  // inside a send on the asking thread.
  engine.RaiseSendDepth();
  EXPECT_TRUE(engine.GetRootModule()->IsInMultiLinkSend());
  engine.LowerSendDepth();
  // Comes before the join, because the sender waits for it and would otherwise never finish.
  checked.set_value();
  sender.join();
  EXPECT_EQ(engine.GetSendDepth(), 0);
}

}  // namespace
