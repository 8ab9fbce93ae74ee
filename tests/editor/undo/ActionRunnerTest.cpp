// Performing actions through the runner with a window that records what it is asked: the order of
// the steps, the module whose synchronised copies repeat an action, one recompile request per user
// step, dropped actions, and entering created components.
#include <memory>
#include <string>
#include <vector>

#include "editor/undo/ActionRunner.h"
#include "editor/undo/ComponentActions.h"
#include "editor/undo/UndoStack.h"
#include "engine/core/Listeners.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

// A window that writes each request into a shared log.
class TracingWindow : public RecordingWindow {
 public:
  explicit TracingWindow(std::string* log) : m_log(log) {}
  void RedrawAll() override { *m_log += "redraw "; }
  bool IsAutoSaving() override { return autoSaving; }
  void SetActionBusy(bool busy) override { *m_log += busy ? "busy " : "idle "; }
  void LeaveSyncPainter() override { *m_log += "leave "; }
  CInstHandle GetGuiEditModule() override { return guiEdit; }
  void NotifyModified(bool modified) override { *m_log += modified ? "mod1 " : "mod0 "; }
  bool RedrawsAfterAction() override { return keyHeld; }
  void ArmAutoSave() override { *m_log += "arm "; }
  bool autoSaving = false;
  bool keyHeld = false;
  CInstHandle guiEdit;

 private:
  std::string* m_log;
};

// A value component that logs the engine's notice that the schematic changed.
class NoticedInst : public ValueInst {
 public:
  NoticedInst(CInstCustom* parent, std::string* log) : ValueInst(parent->GetSynth(), parent, 0, 0), m_log(log) {}
  void OnRecompileRequest() override { *m_log += "recompile "; }

 private:
  std::string* m_log;
};

// Logs the engine's stream recompiles.
class StreamTrace : public IPreCompileListener {
 public:
  StreamTrace(CSynth* engine, std::string* log) : IPreCompileListener(engine), m_log(log) {}
  void OnPreCompile() override { *m_log += "stream "; }

 private:
  std::string* m_log;
};

// What an action answers the runner, and where its clones were made.
struct TracedTraits {
  bool stream = false;
  bool keepsPainter = false;
  bool propagates = true;
  bool moduleGui = false;
  bool guiSelection = false;
};

class TracedAction : public CAction {
 public:
  TracedAction(std::string name, std::string* log, TracedTraits traits = {})
      : CAction(nullptr, false), m_name(std::move(name)), m_log(log), m_traits(traits) {}
  ~TracedAction() override { *m_log += "~" + m_name + " "; }
  void Do() override { *m_log += "do" + m_name + " "; }
  void Undo() override { *m_log += "undo" + m_name + " "; }
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override {
    clonedFrom.push_back(from.inst);
    clonedTo.push_back(to.inst);
    return new TracedAction(m_name + std::to_string(clonedTo.size()), m_log, m_traits);
  }
  bool KeepsSyncPainter() const override { return m_traits.keepsPainter; }
  bool PropagatesToSyncCopies() const override { return m_traits.propagates; }
  bool NeedsStreamRecompile() const override { return m_traits.stream; }
  bool ActsOnModuleGui() const override { return m_traits.moduleGui; }
  bool ActsOnGuiSelection() const override { return m_traits.guiSelection; }
  bool AfterDoUndo(bool done, bool redone, bool undone) override {
    *m_log += std::string(done ? "d" : redone ? "r" : undone ? "u" : "?") + "after" + m_name + " ";
    return true;
  }
  void Refresh(bool done, bool redone, bool undone) override {
    *m_log += std::string(done ? "d" : redone ? "r" : undone ? "u" : "?") + "refresh" + m_name + " ";
  }
  mutable std::vector<CInst*> clonedFrom, clonedTo;

 private:
  std::string m_name;
  std::string* m_log;
  TracedTraits m_traits;
};

// An action that tries to step the history while it is performed.
class StepInsideAction : public CAction {
 public:
  explicit StepInsideAction(CActionRunner* runner) : CAction(nullptr, false), m_runner(runner) {}
  void Do() override { steps += m_runner->Undo().actions + m_runner->Redo().actions; }
  void Undo() override {}
  int steps = 0;

 private:
  CActionRunner* m_runner;
};

class ActionRunnerTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    view.SetEngine(engine.get());
    runner = std::make_unique<CActionRunner>(&view, &stack, &window);
    streams = std::make_unique<StreamTrace>(engine.get(), &log);
    streams->Register();
    root->SetZoom(8.0f);
    // Two copies of one module (sync id 7) with a third, unsynchronised module between them;
    // the engine's notice reaches the shown module's components only.
    first = Copy(2);
    other = Module(root, 2, 12);
    second = Copy(22);
    engine->SetCurrentModule(first);
  }
  void TearDown() override {
    stack.Clear();
    streams->Unregister();
    EditorTest::TearDown();
  }
  CInstCustom* Copy(int y) {
    CInstCustom* copy = Module(root, 2, y);
    copy->SetSyncId(7);
    copy->SetZoom(8.0f);
    Add(copy, new NoticedInst(copy, &log));
    return copy;
  }
  // The two modules hold the same children in the same order.
  static void ExpectSameChildren(CInstCustom* a, CInstCustom* b) {
    ASSERT_EQ(a->GetChildCount(), b->GetChildCount());
    for (int i = 0; i < a->GetChildCount(); ++i)
      EXPECT_EQ(SaveBytes(a->GetChildAt(i)), SaveBytes(b->GetChildAt(i))) << i;
  }

  std::string log;
  TracingWindow window{&log};
  CSchematicView view{&window};
  CUndoStack stack{nullptr};
  std::unique_ptr<CActionRunner> runner;
  std::unique_ptr<StreamTrace> streams;
  CInstCustom *first = nullptr, *other = nullptr, *second = nullptr;
};

TEST_F(ActionRunnerTest, AnActionAndItsCloneRunInTheWindowsOrderWithOneRecompile) {
  struct Case {
    bool keyHeld, keepsPainter;
    const char* expected;
  } cases[] = {
      {false, false,
       "busy leave doA doA1 mod1 dafterA dafterA1 drefreshA drefreshA1 recompile idle arm "},
      {true, true, "busy doA doA1 mod1 dafterA dafterA1 drefreshA drefreshA1 recompile redraw idle arm "},
  };
  for (const Case& c : cases) {
    stack.Clear();
    log.clear();
    window.keyHeld = c.keyHeld;
    TracedTraits traits;
    traits.keepsPainter = c.keepsPainter;
    auto* action = new TracedAction("A", &log, traits);
    EXPECT_TRUE(runner->Execute(action));
    EXPECT_EQ(log, c.expected);
    // The one clone is for the other copy, made from the shown copy, and joins the action's step.
    EXPECT_EQ(action->clonedFrom, std::vector<CInst*>{first});
    EXPECT_EQ(action->clonedTo, std::vector<CInst*>{second});
    ASSERT_EQ(stack.GetDone().size(), 2u);
    EXPECT_EQ(stack.GetDone()[0], action);
    EXPECT_FALSE(stack.GetDone()[0]->IsGroupedWithPrevious());
    EXPECT_TRUE(stack.GetDone()[1]->IsGroupedWithPrevious());
    EXPECT_TRUE(stack.GetDone()[1]->IsDone());
    EXPECT_FALSE(runner->IsBusy());
  }
}

TEST_F(ActionRunnerTest, UndoAndRedoGoByUserStepWithOneRecompileEach) {
  TracedTraits stream;
  stream.stream = true;
  runner->Execute(new TracedAction("P", &log));
  runner->Execute(new TracedAction("S", &log, stream));
  log.clear();
  SUndoStep step = runner->Undo();
  EXPECT_EQ(step.actions, 2);
  EXPECT_TRUE(step.streamRecompile);
  EXPECT_EQ(log, "busy undoS1 undoS uafterS1 uafterS urefreshS1 urefreshS stream recompile mod1 idle arm ");
  log.clear();
  step = runner->Undo();
  EXPECT_EQ(step.actions, 2);
  EXPECT_FALSE(step.streamRecompile);
  EXPECT_EQ(log, "busy undoP1 undoP uafterP1 uafterP urefreshP1 urefreshP recompile mod0 idle arm ");
  log.clear();
  EXPECT_EQ(runner->Undo().actions, 0);
  EXPECT_EQ(log, "");
  EXPECT_EQ(runner->Redo().actions, 2);
  EXPECT_EQ(log, "busy doP doP1 rafterP rafterP1 rrefreshP rrefreshP1 recompile mod1 idle arm ");
  log.clear();
  EXPECT_EQ(runner->Redo().actions, 2);
  EXPECT_EQ(log, "busy doS doS1 rafterS rafterS1 rrefreshS rrefreshS1 stream recompile mod1 idle arm ");
}

TEST_F(ActionRunnerTest, NullAndAutoSavingActionsChangeNothing) {
  EXPECT_FALSE(runner->Execute(nullptr));
  EXPECT_EQ(log, "");
  runner->Execute(new TracedAction("A", &log));
  log.clear();
  window.autoSaving = true;
  EXPECT_FALSE(runner->Execute(new TracedAction("B", &log)));
  EXPECT_EQ(log, "~B ");
  EXPECT_EQ(stack.GetDone().size(), 2u);
  // Neither does the history step while the recovery copy is written.
  EXPECT_EQ(runner->Undo().actions, 0);
  EXPECT_EQ(log, "~B ");
  window.autoSaving = false;
  // Nor while an action is performed (it has no clone).
  auto* stepping = new StepInsideAction(runner.get());
  runner->Execute(stepping);
  EXPECT_EQ(stepping->steps, 0);
  EXPECT_EQ(stack.GetDone().size(), 3u);
}

TEST_F(ActionRunnerTest, TheAnchorFollowsWhatTheActionActsOn) {
  // Inside `first`: a module with a copy inside `other` (sync id 9), and a module without copies
  // (a module-panel switch on it is not widened to `first`).
  CInstCustom* inner = Module(first, 20, 2);
  CInstCustom* innerCopy = Module(other, 20, 2);
  inner->SetSyncId(9);
  innerCopy->SetSyncId(9);
  CInstCustom* lone = Module(first, 30, 2);
  struct Case {
    const char* name;
    CInstCustom* shown;
    std::vector<CInst*> selection;
    TracedTraits traits;
    CInst* guiEdit;
    std::vector<CInst*> from, to;
  } cases[] = {
      {"shown copy", first, {}, {}, nullptr, {first}, {second}},
      {"shown module inside a copy", lone, {}, {}, nullptr, {first}, {second}},
      {"shown module with copies of its own", inner, {}, {}, nullptr, {inner}, {innerCopy}},
      {"no copies above", other, {}, {}, nullptr, {}, {}},
      {"not propagated", first, {}, {.propagates = false}, nullptr, {}, {}},
      {"one selected module", root, {inner}, {.moduleGui = true}, nullptr, {inner}, {innerCopy}},
      {"one selected module without copies", first, {lone}, {.moduleGui = true}, nullptr, {}, {}},
      {"two selected", first, {inner, lone}, {.moduleGui = true}, nullptr, {first}, {second}},
      {"front-panel items", root, {}, {.guiSelection = true}, lone, {first}, {second}},
      {"front-panel items without a module", first, {}, {.guiSelection = true}, nullptr, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->SetCurrentModule(c.shown);
    view.ClearSelection();
    for (CInst* s : c.selection) view.SetSelected(CInstHandle(s), true);
    window.guiEdit = CInstHandle(c.guiEdit);
    auto* action = new TracedAction("A", &log, c.traits);
    runner->Execute(action);
    EXPECT_EQ(action->clonedFrom, c.from);
    EXPECT_EQ(action->clonedTo, c.to);
  }
}

TEST_F(ActionRunnerTest, ACloneWithoutCounterpartChangesNothingAndTheOthersFollow) {
  // A third copy after `second`, which lacks the component that is moved.
  CInstCustom* third = Copy(32);
  for (CInstCustom* copy : {first, second, third}) {
    Value(copy, 10, 2);
    if (copy != second) Value(copy, 10, 10);
  }
  const std::vector<uint8_t> before = SaveBytes(root), secondBefore = SaveBytes(second);
  view.SelectHandles({CInstHandle(first->GetChildAt(2))});
  EXPECT_TRUE(runner->Execute(new CActionOffsetSelected(&view, 2, 1)));
  ASSERT_EQ(stack.GetDone().size(), 3u);
  EXPECT_EQ(SaveBytes(second), secondBefore);
  EXPECT_EQ(first->GetChildAt(2)->GetX(), 12);
  ExpectSameChildren(first, third);
  EXPECT_EQ(runner->Undo().actions, 3);
  EXPECT_EQ(SaveBytes(root), before);
  EXPECT_FALSE(stack.IsModified());
}

TEST_F(ActionRunnerTest, DroppedComponentsAreOnePlacementAndTheSelection) {
  const std::vector<uint8_t> before = SaveBytes(root);
  // A value and a module carrying the copies' sync id, as pasted: the module loses that id.
  ValueInst* value = Value(first, 30, 4);
  CInstCustom* pasted = Module(first, 40, 4);
  pasted->SetSyncId(7);
  const HandleList dropped = {CInstHandle(value), CInstHandle(pasted)};
  log.clear();
  EXPECT_TRUE(runner->DropHandles(dropped));
  EXPECT_EQ(pasted->GetSyncId(), 0);
  EXPECT_EQ(view.GetSelection(), dropped);
  EXPECT_EQ(log, "busy leave mod1 stream recompile idle arm ");
  ExpectSameChildren(first, second);
  EXPECT_EQ(first->GetChildCount(), 3);
  ASSERT_EQ(stack.GetDone().size(), 2u);
  EXPECT_EQ(runner->Undo().actions, 2);
  EXPECT_EQ(SaveBytes(root), before);
  EXPECT_EQ(runner->Redo().actions, 2);
  ExpectSameChildren(first, second);
  // Dropped while the recovery copy is written: the components go, nothing is selected.
  window.autoSaving = true;
  view.ClearSelection();
  EXPECT_FALSE(runner->DropHandles({CInstHandle(Value(first, 50, 4))}));
  EXPECT_TRUE(view.GetSelection().empty());
  EXPECT_EQ(first->GetChildCount(), 3);
  EXPECT_FALSE(runner->DropHandles({}));
}

}  // namespace
