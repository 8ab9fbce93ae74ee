#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/component/RuntimeContext.h"
#include "engine/synth/Synth.h"
#include "tests/engine/modules/ModuleTestKit.h"
#include "tests/engine/synth/EngineTestSupport.h"

namespace {

// A schematic window that records what the engine asks of it.
class RecordingWindow : public ISchematicWindow {
 public:
  ISchematicControlParent* GetControlParent() override { return nullptr; }
  CRect GetClientRect() override { return CRect(0, 0, 400, 300); }
  void RedrawRect(const CRect& rect) override { viewRects.push_back(rect); }
  bool IsVisible() override { return visible; }
  void RepaintView() override { ++views; }
  void RepaintInstance(CInst* inst) override { wholeInstances.push_back(inst); }
  void RepaintInstanceRect(CInst* inst, const CRect& rect) override { instanceRects.push_back({inst, rect}); }
  void UpdateNavigator(bool) override { ++navigator; }
  void TakeFocus() override { calls.push_back("focus"); }
  void ProcessPendingNotifications() override { calls.push_back("notifications"); }

  // Tests switch this to see what the engine leaves out for a hidden window: redraw requests and
  // taking the focus.
  bool visible = true;
  int views = 0;
  int navigator = 0;
  // One list for both calls, so that their order can be checked as well as their number.
  std::vector<std::string> calls;
  std::vector<CInst*> wholeInstances;
  std::vector<std::pair<CInst*, CRect>> instanceRects;
  std::vector<CRect> viewRects;
};

// The last two numbers are the right and bottom edges, not a width and a height.
bool SameRect(const CRect& r, int l, int t, int rr, int b) {
  return r.left == l && r.top == t && r.right == rr && r.bottom == b;
}

class EditorServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = CTimedEventQueue::DefaultOptions();
    // Set before the engine is made, because its event queue is to start with these options. They
    // are global, so the old ones are kept for TearDown.
    CTimedEventQueue::DefaultOptions() = ManualOptions(&clock);
    engine = std::make_unique<CSynth>();
    root = engine->GetRootModule();
    engine->SetSchematicWindow(&window);
  }
  void TearDown() override {
    // The engine goes first, while the window and the clock it was given still exist; only then
    // are the global options put back.
    engine.reset();
    CTimedEventQueue::DefaultOptions() = m_saved;
  }
  CVirtualClock clock;
  RecordingWindow window;
  std::unique_ptr<CSynth> engine;
  // Belongs to the engine and is invalid once that is reset.
  CInstCustom* root = nullptr;

 private:
  CTimedEventQueue::Options m_saved;
};

TEST_F(EditorServicesTest, RedrawRequestsMergeAndReachTheWindowInPixels) {
  auto* inst = Add(root, new ValueInst(nullptr, root, 10, 20));
  root->SetZoom(8.0f);
  root->SetViewOrigin(16.0f, 8.0f);

  engine->QueueViewRedraw(inst, Gdiplus::RectF(0, 0, 2, 2), 1);
  engine->QueueViewRedraw(inst, Gdiplus::RectF(1, 1, 2, 2), 1);  // overlaps: one union
  // This area only touches the edges of the first two requests. It merges because it is compared
  // with their union (0, 0, 3, 3), not with each request as it was made.
  engine->QueueViewRedraw(inst, Gdiplus::RectF(2, 0, 1, 1), 1);  // inside the union: merged into it
  engine->QueueViewRedraw(inst, Gdiplus::RectF(5, 5, 1, 1), 1);  // apart: appended
  engine->QueueViewRedraw(inst, Gdiplus::RectF(5, 5, 1, 1), 0);  // no merge: appended
  engine->QueueViewRedraw(inst, Gdiplus::RectF(0, 0, 0, 3), 1);  // zero width: the whole instance
  engine->QueueViewRedraw(nullptr, Gdiplus::RectF(), 0);          // the whole view
  engine->FlushViewRedraws();

  // The request for the whole view does not swallow the smaller ones: each kind still reaches the
  // window through its own call.
  EXPECT_EQ(window.views, 1);
  EXPECT_EQ(window.wholeInstances, std::vector<CInst*>({inst}));
  ASSERT_EQ(window.instanceRects.size(), 3u);
  // Union (0, 0, 3, 3) at instance (10, 20), zoom 8, view origin (16, 8).
  EXPECT_TRUE(SameRect(window.instanceRects[0].second, 64, 152, 88, 176));
  // A pixel is (instance position + area) * zoom - view origin. For (5, 5, 1, 1) the left edge is
  // (10 + 5) * 8 - 16 = 104, the top (20 + 5) * 8 - 8 = 192, and one unit is 8 pixels wide.
  EXPECT_TRUE(SameRect(window.instanceRects[1].second, 104, 192, 112, 200));
  EXPECT_TRUE(SameRect(window.instanceRects[2].second, 104, 192, 112, 200));

  // Everything was handed over: a second flush repaints nothing.
  engine->FlushViewRedraws();
  EXPECT_EQ(window.views, 1);
  EXPECT_EQ(window.instanceRects.size(), 3u);
}

TEST_F(EditorServicesTest, RedrawRequestsAreDroppedWithoutAWindowOrWhileCounting) {
  auto* inst = Add(root, new ValueInst(nullptr, root, 10, 20));
  // Visibility and counting are looked at when the request is made. Both are back to normal before
  // the queue is checked, and the requests are still not in it.
  window.visible = false;
  engine->QueueViewRedraw(inst, Gdiplus::RectF(), 0);
  window.visible = true;
  engine->GetRuntimeContext()->SetCounting(true);
  engine->QueueViewRedraw(inst, Gdiplus::RectF(), 0);
  engine->GetRuntimeContext()->SetCounting(false);
  EXPECT_EQ(engine->GetQueuedRedrawCount(), 0u);

  // Instances outside the current module and a suspended engine repaint nothing.
  CInstCustom* module = AddModule(root);
  auto* inside = Add(module, new ValueInst(nullptr, module, 1, 1));
  engine->QueueViewRedraw(inside, Gdiplus::RectF(), 0);
  engine->FlushViewRedraws();
  EXPECT_TRUE(window.wholeInstances.empty());
  engine->QueueViewRedraw(inst, Gdiplus::RectF(), 0);
  // The flush happens while the engine is suspended, so the request queued just before must not
  // reach the window.
  engine->RaiseSuspend();
  engine->FlushViewRedraws();
  engine->LowerSuspend();
  EXPECT_TRUE(window.wholeInstances.empty());

  // A queued instance that goes away is forgotten.
  engine->QueueViewRedraw(inst, Gdiplus::RectF(0, 0, 1, 1), 0);
  engine->QueueViewRedraw(inst, Gdiplus::RectF(), 0);
  // Both entries of the instance must go, not only the first one found. A later flush would
  // otherwise use a pointer to an instance that may be deleted.
  engine->ForgetInstance(inst);
  EXPECT_EQ(engine->GetQueuedRedrawCount(), 0u);
}

TEST_F(EditorServicesTest, RefreshSchematicViewMovesAreasByTheScrollPosition) {
  auto* inst = Add(root, new ValueInst(nullptr, root, 10, 20));
  // The origin is rounded to whole pixels, 10 and 20, before it is subtracted: 100 - 10 = 90 and
  // 100 - 20 = 80. Cutting off the fraction of 19.6 would give 81 for the top.
  root->SetViewOrigin(10.4f, 19.6f);
  EXPECT_EQ(engine->RefreshSchematicView(nullptr, true, 100, 100, 140, 120, false, false), 1);
  ASSERT_EQ(window.viewRects.size(), 1u);
  EXPECT_TRUE(SameRect(window.viewRects[0], 90, 80, 130, 100));
  // With an instance given, the zero area is not used and the whole instance is repainted. The
  // last argument asks for the navigator as well.
  engine->RefreshSchematicView(inst, false, 0, 0, 0, 0, false, true);
  EXPECT_EQ(window.wholeInstances, std::vector<CInst*>({inst}));
  EXPECT_EQ(window.navigator, 1);

  engine->SetViewUpdatesHeld(true);
  // While updates are held the call returns 0 and passes nothing on; otherwise these arguments
  // would ask for the whole view.
  EXPECT_EQ(engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false), 0);
  engine->SetViewUpdatesHeld(false);
  EXPECT_EQ(window.views, 0);
}

// A component waiting for the mouse button's release: its input's source hears R2L_ReleaseMouse.
class ReleaseSource : public ValueInst {
 public:
  using ValueInst::ValueInst;
  int32_t R2L_ReleaseMouse(TriggerId, int) override { return ++releases; }
  int releases = 0;
};

TEST_F(EditorServicesTest, ButtonUpReleasesTheWaitersOnce) {
  auto* source = Add(root, new ReleaseSource(nullptr, root, 0, 0));
  auto* waiter = Add(root, new ValueInst(nullptr, root, 10, 0));
  // The release travels against the connection, from the input of the waiter back to the component
  // that feeds it, so without this link the source would hear nothing.
  Connect(root, source->GetOutputAt(0), waiter->GetInputAt(0));
  engine->AddMouseUpWaiter(waiter);
  // Adding the same waiter twice must still give one release. The first button-up also empties the
  // list, so the second finds nobody waiting.
  engine->AddMouseUpWaiter(waiter);
  engine->OnLButtonUp();
  EXPECT_EQ(source->releases, 1);
  engine->OnLButtonUp();
  EXPECT_EQ(source->releases, 1);
}

class CountingTask : public IIdleTask {
 public:
  explicit CountingTask(int runs) : m_left(runs) {}
  bool OnIdle() override {
    ++ran;
    // True means done, and the engine then drops the task. Made with 3, it answers false, false,
    // true and is not called a fourth time.
    return --m_left <= 0;
  }
  int ran = 0;

 private:
  int m_left;
};

TEST_F(EditorServicesTest, IdleTasksRunUntilTheyAreDone) {
  CountingTask once(1), thrice(3), removed(10);
  engine->AddIdleTask(&once);
  engine->AddIdleTask(&thrice);
  // A task that is already registered is not added again, or it would run twice in a pass and go
  // past its 3 runs.
  engine->AddIdleTask(&thrice);
  engine->AddIdleTask(&removed);
  for (int i = 0; i < 5; ++i) {
    engine->RunIdleTasks();
    // Taken out after the second of five passes, hence 2 runs although it asked for 10. It is a
    // local, so it must not stay registered when the test ends.
    if (i == 1) engine->RemoveIdleTask(&removed);
  }
  EXPECT_EQ(once.ran, 1);
  EXPECT_EQ(thrice.ran, 3);
  EXPECT_EQ(removed.ran, 2);
}

// Stands in for the background-colour component (type 1055), whose class answers later.
class BackgroundStandIn : public CInst {
 public:
  BackgroundStandIn(CInstCustom* parent, int32_t argb) : CInst(1055, nullptr, parent, 0, 0), m_argb(argb) {}
  // The result tells the caller that a colour was written; the pointer must not be null.
  bool GetBackgroundColorValue(int32_t* argb) override {
    *argb = m_argb;
    return true;
  }

 private:
  int32_t m_argb;
};

TEST_F(EditorServicesTest, BackgroundColourAndSyncIds) {
  engine->CacheBackgroundColor();
  // -1 is the answer when the search finds no component with a colour.
  EXPECT_EQ(engine->GetBackgroundColor(), -1);
  CInstCustom* module = AddModule(root);
  Add(module, new BackgroundStandIn(module, static_cast<int32_t>(0xFF336699)));
  Add(root, new BackgroundStandIn(root, static_cast<int32_t>(0xFF000000)));  // later in depth-first order
  // The getter returns the stored value, so the search has to be repeated after components are
  // added. It goes down into the first module before it looks at the next child of the root, and
  // the first colour found wins.
  engine->CacheBackgroundColor();
  EXPECT_EQ(engine->GetBackgroundColor(), static_cast<int32_t>(0xFF336699));

  CInstCustom* inner = AddModule(module);
  module->SetSyncId(engine->NewModuleId());
  inner->SetSyncId(engine->NewModuleId());
  EXPECT_NE(inner->GetSyncId(), 0);
  // One module lies inside the other, so the ids must be cleared at every depth and not just among
  // the direct children of the root.
  engine->ClearModuleSyncIds();
  EXPECT_EQ(module->GetSyncId(), 0);
  EXPECT_EQ(inner->GetSyncId(), 0);
}

}  // namespace

namespace {

class RecordingSecondHost : public ISecondWindowHost {
 public:
  void OnFrontPanelResized(CInstModuleGui* panel) override { panels.push_back(panel); }
  std::vector<CInstModuleGui*> panels;
};

TEST_F(EditorServicesTest, WithoutAPluginAResizedRootPanelGoesToTheSecondWindowHost) {
  CInstCustom* top = AddModule(root);
  CInstCustom* inner = AddModule(top);
  auto* panel = Add(top, new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), top, 2, 2));
  auto* deeper = Add(inner, new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), inner, 2, 2));
  engine->OnFrontPanelResized(panel);  // no host yet: nothing
  RecordingSecondHost host;
  engine->SetSecondWindowHost(&host);
  engine->OnFrontPanelResized(panel);
  // This panel's module lies inside top, one level too deep. Only a panel whose module is a child
  // of the root is reported.
  engine->OnFrontPanelResized(deeper);  // not directly in the root: nothing
  EXPECT_EQ(host.panels, std::vector<CInstModuleGui*>({panel}));
  // The host is a local and dies before the engine, which must not keep its address.
  engine->SetSecondWindowHost(nullptr);
}

TEST_F(EditorServicesTest, ShowingAnotherModuleResortsTheOldOneAndActivatesTheNewOne) {
  CInstCustom* module = AddModule(root);
  CInstAllIn* upper = AddInput(module, 0, 4);
  CInstAllIn* lower = AddInput(module, 0, 12);
  // Inputs are numbered by their vertical position: the one at 4 gets index 0 and the one at 12
  // gets index 1.
  module->SortBoundaryPrimitives();
  ASSERT_EQ(upper->GetModuleInIndex(), 0);
  engine->SetCurrentModule(module);
  EXPECT_EQ(engine->GetCurrentModule(), module);
  EXPECT_EQ(window.calls, std::vector<std::string>({"focus", "notifications"}));

  // The user moved the upper boundary below the other one while the module was shown.
  upper->SetPosition(0, 20);
  // Moving a boundary does not renumber it. The index stays 0 until the module is left; then 20
  // lies below 12 and the two change places.
  EXPECT_EQ(upper->GetModuleInIndex(), 0);
  window.visible = false;  // a hidden window takes no focus; the module still becomes current
  engine->SetCurrentModule(root);
  EXPECT_EQ(upper->GetModuleInIndex(), 1);
  EXPECT_EQ(lower->GetModuleInIndex(), 0);
  EXPECT_EQ(engine->GetCurrentModule(), root);
  EXPECT_EQ(window.calls.size(), 2u);

  window.visible = true;
  // The window is visible again, so the missing calls are due to the null module and not to a
  // hidden window.
  engine->SetCurrentModule(nullptr);  // no module: nothing to activate
  EXPECT_EQ(engine->GetCurrentModule(), nullptr);
  EXPECT_EQ(window.calls.size(), 2u);
}

// A record of the kind the plug-in shell stores: a string and a flag; counts its copies alive.
class TestExportRecord : public IModuleExportSettings {
 public:
  TestExportRecord(const char* name, bool flag) : m_name(name), m_flag(flag) { ++alive; }
  // Written out because a generated copy constructor would not count the new object, while its
  // destructor would still lower the number.
  TestExportRecord(const TestExportRecord& o) : IModuleExportSettings(o), m_name(o.m_name), m_flag(o.m_flag) { ++alive; }
  ~TestExportRecord() override { --alive; }
  // Lets the engine copy a record it knows only through the interface, with the full type
  // preserved.
  std::unique_ptr<IModuleExportSettings> Clone() const override { return std::make_unique<TestExportRecord>(*this); }
  CString m_name;
  bool m_flag;
  static inline int alive = 0;
};

// A null argument gives null, so a record that was not found can be passed straight in.
const TestExportRecord* AsRecord(const IModuleExportSettings* settings) {
  return dynamic_cast<const TestExportRecord*>(settings);
}

TEST_F(EditorServicesTest, ExportSettingsAreCopiesKeptPerModuleUntilTheModuleGoes) {
  CInstCustom* a = AddModule(root);
  CInstCustom* b = AddModule(root);
  TestExportRecord record("Synth", true);
  engine->StoreExeExportSettings(a, record);
  record.m_name = "Changed";  // the engine holds its own copy
  ASSERT_NE(AsRecord(engine->FindExeExportSettings(a)), nullptr);
  EXPECT_EQ(AsRecord(engine->FindExeExportSettings(a))->m_name, CString("Synth"));
  EXPECT_EQ(engine->FindExeExportSettings(b), nullptr);
  EXPECT_EQ(engine->FindPluginExportSettings(a), nullptr);  // the two maps are apart

  // The argument is a temporary that dies at the end of this statement, so the checks below can
  // only be reading the engine's copy.
  engine->StoreExeExportSettings(a, TestExportRecord("Second", false));  // replaces the older one
  EXPECT_EQ(AsRecord(engine->FindExeExportSettings(a))->m_name, CString("Second"));
  EXPECT_FALSE(AsRecord(engine->FindExeExportSettings(a))->m_flag);
  engine->ForgetExeExportSettings(a);
  EXPECT_EQ(engine->FindExeExportSettings(a), nullptr);

  EXPECT_EQ(TestExportRecord::alive, 1);  // the forgotten copy is freed

  engine->StoreExeExportSettings(b, record);
  engine->StorePluginExportSettings(b, record);
  // The local record plus one copy in each of the two maps makes 3.
  EXPECT_EQ(TestExportRecord::alive, 3);
  // Taken out of its parent before the delete, so the root does not keep a pointer to a deleted
  // module. Afterwards only the local record is left, which gives 1.
  root->GetContents()->RemoveChild(b);
  delete b;  // a module that goes takes its records with it
  EXPECT_EQ(TestExportRecord::alive, 1);
}

}  // namespace
