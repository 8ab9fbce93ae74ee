// The schematic window's life on the virtual clock: creation with its timers, the engine's window
// pointer, teardown in every run mode, the focus (the plug-in's hand-back, the crash check that
// moves to the active window, the audio device owner) and zoom.
#include <future>
#include <thread>

#include "asm/run/CodeFaultRecord.h"
#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "editor/undo/Action.h"
#include "engine/core/EngineAudio.h"
#include "engine/runtime/SynthAudio.h"
#include "platform/mfc/Locks.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

// An action that notes, as it is deleted, whether the engine's teardown flag was set and whether
// another thread could take the audio lock.
class NotingAction : public CAction {
 public:
  struct Note {
    bool closing;
    bool audioLockFree;
  };
  NotingAction(CSchematicView* view, CSynth* engine, std::vector<Note>* notes)
      : CAction(view, false), m_engine(engine), m_notes(notes) {}
  ~NotingAction() override {
    CMutex& audio = m_engine->GetAudioLock();
    const bool free = std::async(std::launch::async, [&audio] {
                        if (!audio.try_lock()) return false;
                        audio.unlock();
                        return true;
                      }).get();
    m_notes->push_back({m_engine->IsClosing(), free});
  }
  void Do() override {}
  void Undo() override {}

 private:
  CSynth* m_engine;
  std::vector<Note>* m_notes;
};

class WindowLifecycleTest : public WindowTest {};

TEST_F(WindowLifecycleTest, CreationNamesTheWindowStartsItsTimersAndRegistersWithTheEngine) {
  struct Case {
    ERunMode mode;
    size_t timers;  // 5 (editor only), 100 and 101
  };
  for (const Case& c : {Case{ERunMode::Editor, 3}, Case{ERunMode::Vst2Plugin, 2}, Case{ERunMode::RunTime3, 2}}) {
    RunModeScope mode(c.mode);
    const size_t before = UiLoop::Instance().TimerCount();
    Open();
    EXPECT_EQ(W()->GetTitle(), "Window name");
    EXPECT_EQ(W()->GetParent(), host);
    EXPECT_EQ(UiLoop::Instance().TimerCount() - before, c.timers) << static_cast<int>(c.mode);
    EXPECT_EQ(engine->GetSchematicWindow(), static_cast<ISchematicWindow*>(wnd.get()));
    // Starting the event timer again starts no second one; stopping it twice is harmless.
    wnd->StartGuiEventTimer();
    EXPECT_EQ(UiLoop::Instance().TimerCount() - before, c.timers);
    wnd->StopGuiEventTimer();
    wnd->StopGuiEventTimer();
    EXPECT_EQ(UiLoop::Instance().TimerCount() - before, c.timers - 1);
    wnd->StartGuiEventTimer();
    wnd.reset();
    EXPECT_EQ(UiLoop::Instance().TimerCount(), before);
  }
}

// A plug-in's window goes while its engine lives on: in every run mode its timers stop, the engine
// and the focus no longer name it, and its actions are deleted under the audio lock with the
// engine's teardown flag.
TEST_F(WindowLifecycleTest, DestructionInEveryRunModeLeavesNothingNamingTheWindow) {
  for (ERunMode m : {ERunMode::Editor, ERunMode::RunTime1, ERunMode::Vst2Plugin, ERunMode::RunTime3}) {
    RunModeScope mode(m);
    const size_t before = UiLoop::Instance().TimerCount();
    Open();
    WindowSystem::Instance().SetFocus(W());
    std::vector<NotingAction::Note> notes;
    wnd->GetUndoStack().Push(new NotingAction(&wnd->GetView(), engine.get(), &notes));
    wnd->GetUndoStack().Push(new NotingAction(&wnd->GetView(), engine.get(), &notes));
    wnd->GetUndoStack().Undo();  // one done, one undone
    ASSERT_EQ(CSchematicWnd::GetActiveWindow(), wnd.get());
    wnd.reset();
    EXPECT_EQ(UiLoop::Instance().TimerCount(), before) << static_cast<int>(m);
    EXPECT_EQ(engine->GetSchematicWindow(), nullptr);
    EXPECT_EQ(CSchematicWnd::GetActiveWindow(), nullptr);
    ASSERT_EQ(notes.size(), 2u);
    for (const NotingAction::Note& n : notes) {
      EXPECT_TRUE(n.closing);
      EXPECT_FALSE(n.audioLockFree);
    }
    EXPECT_FALSE(engine->IsClosing());
    // Nothing fires for the window any more.
    Advance(500);
  }
}

TEST_F(WindowLifecycleTest, ARecreatedWindowKeepsTheObjectItsUndoStackAndView) {
  Open();
  std::vector<NotingAction::Note> notes;
  wnd->GetUndoStack().Push(new NotingAction(&wnd->GetView(), engine.get(), &notes));
  Window* first = W();
  WindowCreateParams params;
  params.rect = CRect(0, 0, 400, 300);
  IWindowHandler other;
  Window* secondHost = Window::Create(params, &other);
  ASSERT_TRUE(wnd->Create(secondHost, CRect(0, 0, 400, 300)));
  EXPECT_FALSE(Window::IsWindow(first));
  EXPECT_EQ(W()->GetParent(), secondHost);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(wnd->GetView().GetEngine(), engine.get());
  wnd.reset();
  secondHost->Destroy();
}

// In the plug-in the host's window keeps the keyboard: a click hands the focus straight back, and a
// window that has gone by the next hand-back is not used.
TEST_F(WindowLifecycleTest, PluginFocusGoesBackToTheHostsWindowWhileItExists) {
  RunModeScope mode(ERunMode::Vst2Plugin);
  Open();
  WindowCreateParams params;
  params.title = "host editor";
  params.rect = CRect(0, 0, 100, 100);
  IWindowHandler keys;
  Window* hostKeys = Window::Create(params, &keys);
  WindowSystem& system = WindowSystem::Instance();
  system.SetFocus(hostKeys);
  HeadlessInput::Click(W(), CPoint(300, 300));
  EXPECT_EQ(system.GetFocus(), hostKeys);
  EXPECT_EQ(wnd->GetReturnFocusWindow(), hostKeys);
  EXPECT_TRUE(wnd->IsWindowBufferStale());
  hostKeys->Destroy();
  system.PaintAll();  // frees destroyed windows
  EXPECT_EQ(wnd->GetReturnFocusWindow(), nullptr);
  HeadlessInput::DoubleClick(W(), CPoint(300, 300));
  // The editor keeps its own focus hand-back out of run mode 0.
  RunModeScope editor(ERunMode::Editor);
  system.SetFocus(nullptr);
  system.SetFocus(W());
  EXPECT_EQ(system.GetFocus(), W());
}

// Only the active window checks for faults in generated code, every 100 ms, in run mode 0.
TEST_F(WindowLifecycleTest, TheCrashCheckFollowsTheFocusAndReportsTheEnginesFault) {
  Open();
  CSynth second;
  second.GetRootModule()->SetZoom(8.0f);
  second.SetCurrentModule(second.GetRootModule());
  CSchematicWnd other;
  ASSERT_TRUE(other.Create(host, CRect(0, 0, 100, 100)));
  other.AttachEngine(&second);
  WindowSystem::Instance().SetFocus(W());
  WindowSystem::Instance().SetFocus(other.GetWindow());
  EXPECT_EQ(CSchematicWnd::GetActiveWindow(), &other);
  // A fault in this engine's code: the first window lost its check, so nothing reports it.
  engine->GetCodeFaultRecord()->faultAddress = 0x1234;
  Advance(300);
  EXPECT_TRUE(engine->GetAudio().GetCrashText().IsEmpty());
  WindowSystem::Instance().SetFocus(W());
  Advance(99);
  EXPECT_TRUE(engine->GetAudio().GetCrashText().IsEmpty());
  Advance(1);
  EXPECT_FALSE(engine->GetAudio().GetCrashText().IsEmpty());
  // In the plug-in no window checks.
  {
    RunModeScope mode(ERunMode::Vst2Plugin);
    second.GetCodeFaultRecord()->faultAddress = 0x1234;
    WindowSystem::Instance().SetFocus(other.GetWindow());
    Advance(300);
    EXPECT_TRUE(second.GetAudio().GetCrashText().IsEmpty());
  }
  other.AttachEngine(nullptr);
  ClearCodeFaultRecord(engine->GetCodeFaultRecord());
  ClearCodeFaultRecord(second.GetCodeFaultRecord());
}

TEST_F(WindowLifecycleTest, TheFocusedWindowsEngineOwnsTheAudioDevices) {
  Open();
  CSynth second;
  CSchematicWnd other;
  ASSERT_TRUE(other.Create(host, CRect(0, 0, 100, 100)));
  other.AttachEngine(&second);
  WindowSystem::Instance().SetFocus(W());
  EXPECT_EQ(CAsioHost::Instance().GetOwnerEngine(), engine->GetAudioServices());
  EXPECT_EQ(CDirectSound::Instance().GetOwnerEngine(), engine->GetAudioServices());
  WindowSystem::Instance().SetFocus(other.GetWindow());
  EXPECT_EQ(CAsioHost::Instance().GetOwnerEngine(), second.GetAudioServices());
  EXPECT_EQ(CDirectSound::Instance().GetOwnerEngine(), second.GetAudioServices());
  // The window going forgets its engine as the owner.
  other.~CSchematicWnd();
  new (&other) CSchematicWnd();
  EXPECT_EQ(CAsioHost::Instance().GetOwnerEngine(), nullptr);
  EXPECT_EQ(CDirectSound::Instance().GetOwnerEngine(), nullptr);
}

TEST_F(WindowLifecycleTest, TimersRunTheEnginesGuiQueueAndIdleTasks) {
  struct Task : IIdleTask {
    bool OnIdle() override {
      ++runs;
      return false;  // stays
    }
    int runs = 0;
  } task;
  Open();
  ValueInst* v = Value(root, 4, 4);
  engine->AddIdleTask(&task);
  engine->QueueViewRedraw(v, Gdiplus::RectF(), 0);
  ASSERT_EQ(engine->GetQueuedRedrawCount(), 1u);
  Advance(10);
  EXPECT_EQ(engine->GetQueuedRedrawCount(), 0u);
  EXPECT_EQ(task.runs, 0);
  Advance(10);
  EXPECT_EQ(task.runs, 1);
  Advance(40);
  EXPECT_EQ(task.runs, 3);
  engine->RemoveIdleTask(&task);
}

TEST_F(WindowLifecycleTest, ZoomStepsKeepTheGridSizeAtLeastOneAndResetGoesToTheDefault) {
  Open();
  wnd->ZoomIn();
  EXPECT_EQ(wnd->GetView().GetGridSize(), 9.0f);
  wnd->GetView().SetGridSize(1.0f, false);
  wnd->ZoomOut();
  EXPECT_EQ(wnd->GetView().GetGridSize(), 1.0f);
  wnd->GetView().SetGridSize(13.0f, false);
  wnd->GetView().SetScroll(40.0f, 24.0f, true);
  HeadlessInput::MouseDown(W(), CPoint(10, 10), HeadlessInput::Button::Middle);
  HeadlessInput::MouseUp(W(), CPoint(10, 10), HeadlessInput::Button::Middle);
  Gdiplus::PointF s;
  wnd->GetView().GetScroll(s);
  EXPECT_EQ(wnd->GetView().GetGridSize(), 8.0f);
  EXPECT_EQ(s.X, 0.0f);
  EXPECT_EQ(s.Y, 0.0f);
  // Outside the editor the steps do nothing.
  RunModeScope mode(ERunMode::Vst2Plugin);
  wnd->ZoomIn();
  EXPECT_EQ(wnd->GetView().GetGridSize(), 8.0f);
}

TEST_F(WindowLifecycleTest, ZoomingWithOneSelectedComponentKeepsItAtTheWindowsCentre) {
  Open();
  ValueInst* v = Value(root, 60, 40);
  wnd->GetView().SetSelected(CInstHandle(v), true);
  wnd->GetView().SetGridSize(12.0f, true);
  const Gdiplus::RectF b = wnd->GetView().SchematicRectToClient(wnd->GetView().GetSelectionBounds(false, true, false));
  EXPECT_NEAR(b.X + b.Width / 2, 400.0f, 1.0f);
  EXPECT_NEAR(b.Y + b.Height / 2, 300.0f, 1.0f);
}

}  // namespace

namespace {

// A top-level window's handler that notes the key messages offered to it before delivery.
class KeyNoter : public IWindowHandler {
 public:
  bool PreTranslateMessage(Window&, const Message& message) override {
    offered.push_back(message.message);
    return false;
  }
  std::vector<UINT> offered;
};

// F10 with Alt reaches the window's key handling as a plain key instead of going on as a system key.
TEST_F(WindowLifecycleTest, F10IsTakenAsAPlainKey) {
  KeyNoter noter;
  WindowCreateParams params;
  params.rect = CRect(0, 0, 400, 300);
  Window* top = Window::Create(params, &noter);
  CSchematicWnd window;
  ASSERT_TRUE(window.Create(top, CRect(0, 0, 400, 300)));
  window.AttachEngine(engine.get());
  WindowSystem::Instance().SetFocus(window.GetWindow());
  HeadlessInput::KeyDown(VK_MENU);
  noter.offered.clear();
  HeadlessInput::KeyDown(121);  // F10
  HeadlessInput::KeyUp(121);
  EXPECT_TRUE(noter.offered.empty());
  HeadlessInput::KeyDown('X');  // another key with Alt goes on to the parents
  HeadlessInput::KeyUp('X');
  HeadlessInput::KeyUp(VK_MENU);
  EXPECT_FALSE(noter.offered.empty());
  window.AttachEngine(nullptr);
  top->Destroy();
}

}  // namespace
