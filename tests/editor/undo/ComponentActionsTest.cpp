// Deleting, placing and moving components as undoable actions on engines built in code: each
// action's saved bytes, the bytes from before after its undo, and the bytes of the action again
// after its redo; synchronised copies repeat the action in the same user step.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/undo/ComponentActions.h"
#include "editor/undo/UndoStack.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

// A value component that counts its destructions.
class CountedInst : public ValueInst {
 public:
  CountedInst(CInstCustom* parent, int x, int y) : ValueInst(parent->GetSynth(), parent, x, y) {}
  // Counts the destruction and, when an engine is reachable, records whether that engine says it
  // is closing at this moment. Without an engine, closing keeps its earlier value.
  ~CountedInst() override {
    ++destroyed;
    if (IEngineServices* services = GetEngine()) closing = services->IsClosing();
  }
  // Static, so the count runs across instances and tests: a test that reads it sets it to 0 first,
  // after creating the components whose end it counts or before creating them.
  static int destroyed;
  // What the engine answered during the latest destruction that could reach one; set to false
  // before the step under test.
  static bool closing;
};
int CountedInst::destroyed = 0;
bool CountedInst::closing = false;

// A value component that counts the switches of its property mode.
class ToggledInst : public ValueInst {
 public:
  ToggledInst(CInstCustom* parent, int x, int y) : ValueInst(parent->GetSynth(), parent, x, y) {}
  // Only counts and does not call the base, so the saved bytes can't show the switch; the tests
  // read toggles instead.
  void TogglePropertyMode() override { ++toggles; }
  int toggles = 0;
};

// Fixture for pushing component actions straight onto an undo stack, without the runner. The root
// module is the one shown, and saved bytes of the root serve as the measure of whether a state was
// restored.
class ComponentActionsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    root->SetZoom(8.0f);
    Show(root);
  }
  void TearDown() override {
    // Actions on the stack can own removed components and point at the view, so they are deleted
    // before the base fixture is taken down, not later with the fixture's members.
    stack.Clear();
    ViewTest::TearDown();
  }
  // a feeds b and c, b feeds c (two links into c's input, in this order); m is a module holding
  // a linked pair.
  void BuildChain() {
    a = Value(root, 2, 2);
    b = Value(root, 12, 2);
    c = Value(root, 22, 6);
    m = Module(root, 12, 14);
    ValueInst* inner1 = Value(m, 1, 1);
    ValueInst* inner2 = Value(m, 9, 1);
    // The arguments are source, output index, target, input index: output 0 of inner1 feeds input
    // 0 of inner2.
    m->LinkChildren(inner1, 0, inner2, 0);
    root->LinkChildren(a, 0, b, 0);
    root->LinkChildren(a, 0, c, 0);
    root->LinkChildren(b, 0, c, 0);
  }
  // Replaces the selection. Components are selected in the order given, which lets a row select in
  // an order other than that of the module's children.
  void Select(const std::vector<CInst*>& insts) {
    view.ClearSelection();
    for (CInst* i : insts) view.SetSelected(CInstHandle(i), true);
  }
  // Pushes the action, then undoes and redoes it, checking the root's bytes at each point.
  void RoundTrip(CAction* action, const std::string& what, std::vector<uint8_t>* doneBytes = nullptr) {
    // The stack owns the action from the push on. The stack must be at its unmodified point when
    // this is called, or the checks of IsModified after each undo fail. It ends with the action
    // done.
    const std::vector<uint8_t> before = SaveBytes(root);
    stack.Push(action);
    const std::vector<uint8_t> done = SaveBytes(root);
    // An action that did nothing would pass each later comparison, so the bytes have to differ
    // here first.
    EXPECT_NE(done, before) << what;
    EXPECT_TRUE(stack.IsModified()) << what;
    stack.Undo();
    EXPECT_EQ(SaveBytes(root), before) << what << ": undo";
    EXPECT_FALSE(stack.IsModified()) << what;
    stack.Redo();
    EXPECT_EQ(SaveBytes(root), done) << what << ": redo";
    EXPECT_TRUE(stack.IsModified()) << what;
    // The second round catches an action whose first undo or redo leaves its own stored state
    // altered, for example links it no longer remembers.
    stack.Undo();
    EXPECT_EQ(SaveBytes(root), before) << what << ": second undo";
    stack.Redo();
    EXPECT_EQ(SaveBytes(root), done) << what << ": second redo";
    if (doneBytes) *doneBytes = done;
  }
  // Built without an engine; the test about closing makes its own stack with one.
  CUndoStack stack{nullptr};
  ValueInst *a = nullptr, *b = nullptr, *c = nullptr;
  CInstCustom* m = nullptr;
};


TEST_F(ComponentActionsTest, ActionsRoundTripToTheSameBytes) {
  // Each row builds its action on a fresh chain; the table covers a middle component with links
  // on both sides, the ends of links sharing an input, a module, placing and moving.
  const std::vector<std::pair<const char*, std::function<CAction*()>>> rows = {
      {"delete the middle", [&] { Select({b}); return new CActionDeleteSelected(&view); }},
      {"delete both ends", [&] { Select({a, c}); return new CActionDeleteSelected(&view); }},
      {"delete in reverse selection order", [&] { Select({c, m, a}); return new CActionDeleteSelected(&view); }},
      {"delete everything", [&] { Select({a, b, c, m}); return new CActionDeleteSelected(&view); }},
      {"drop one",
       [&] { return new CActionDropItems(&view, 0, 0, {CInstHandle(Value(root, 40, 40))}); }},
      {"drop two with an offset",
       [&] {
         // Value and Module put the new components into the root at once; the action's constructor
         // takes them out again and holds them until it is done.
         HandleList dropped{CInstHandle(Value(root, 40, 40)), CInstHandle(Module(root, 50, 40))};
         return new CActionDropItems(&view, 16, 8, dropped);
       }},
      {"move two linked", [&] { Select({a, b}); return new CActionOffsetSelected(&view, 2, -1); }},
      {"move a module", [&] { Select({m}); return new CActionOffsetSelected(&view, 3, 5); }},
      {"make a module of the middle", [&] { Select({b}); return new CActionMakeModule(&view); }},
      {"make a module of three fed by one output",
       [&] {
         // A third target for a's output besides b and c, so the three selected components all
         // have an input fed by the same output.
         ValueInst* d = Value(root, 22, 30);
         root->LinkChildren(a, 0, d, 0);
         Select({b, c, d});
         return new CActionMakeModule(&view);
       }},
      {"make a module of an output with three links",
       [&] {
         // With the links to b and c from the chain, output 0 of a now has three links, all
         // leaving the module to be made.
         root->LinkChildren(a, 0, Value(root, 22, 30), 0);
         Select({a});
         return new CActionMakeModule(&view);
       }},
      {"resize a module below the least size",
       [&] {
         // The rectangles describe m only, though a is selected too. The target width of 1 is the
         // size too small to be taken as it stands, while the height grows by an ordinary 3.
         Select({m, a});
         SIntRect now = CInstHandle(m).GetRect();
         SIntRect to = now;
         to.width = 1;
         to.height = now.height + 3;
         return new CActionResizeSelected(&view, now, to);
       }},
      {"switch a module's automatic front panel",
       [&] { return new CActionToggleAutoMGUI(&view, CInstHandle(m), false, true); }},
      {"switch a module's automatic properties",
       [&] { return new CActionToggleAutoPGUI(&view, CInstHandle(m), false, true); }},
      {"give a module a sync id", [&] { return new CActionChangeSync(&view, {CInstHandle(m), CInstHandle(a)}, 9, true); }},
  };
  // The row functions capture the fixture, not the components, so they read a, b, c and m as
  // BuildChain has just set them for this row.
  for (const auto& [name, make] : rows) {
    SCOPED_TRACE(name);
    // The last row's actions and selection refer to components of the old engine, so both are
    // emptied before the assignment below destroys it. The root pointer and the view must then be
    // pointed at the new engine.
    stack.Clear();
    view.ClearSelection();
    engine = std::make_unique<CSynth>();
    root = engine->GetRootModule();
    view.SetEngine(engine.get());
    root->SetZoom(8.0f);
    Show(root);
    BuildChain();
    // The action is made before RoundTrip saves its first bytes. Components and links a row adds
    // to the chain therefore belong to the state before, while dropped components, already taken
    // out by the constructor, do not.
    RoundTrip(make(), name);
  }
}

TEST_F(ComponentActionsTest, MadeModuleAndSelectionChangePlaces) {
  BuildChain();
  const int before = root->GetChildCount();
  Select({b});
  auto* make = new CActionMakeModule(&view);
  stack.Push(make);
  ASSERT_EQ(make->GetMade().size(), 1u);
  CInst* made = make->GetMade()[0].inst;
  // One component leaves the root and one enters, so the count stays the same.
  EXPECT_EQ(root->GetChildCount(), before);
  EXPECT_TRUE(root->GetContents()->Contains(made));
  EXPECT_FALSE(root->GetContents()->Contains(b));
  // Through the new module a still reaches c.
  EXPECT_EQ(made->GetInputs()[0]->GetLinkCount(), 1);
  // One link comes directly from a, the other from the new module in place of b.
  EXPECT_EQ(c->GetInputs()[0]->GetLinkCount(), 2);
  stack.Undo();
  EXPECT_FALSE(root->GetContents()->Contains(made));
  EXPECT_TRUE(root->GetContents()->Contains(b));
  stack.Redo();
  EXPECT_EQ(root->GetContents()->GetChildren().back(), made);
  // The sync change keeps the painter as told and is never repeated in copies.
  CActionChangeSync sync(&view, {}, 3, true);
  EXPECT_TRUE(sync.KeepsSyncPainter());
  EXPECT_FALSE(sync.PropagatesToSyncCopies());
  EXPECT_EQ(sync.CloneFor(CInstHandle(root), CInstHandle(m)), nullptr);
}

TEST_F(ComponentActionsTest, PropertyModeSwitchesEachWayInEveryCopy) {
  CInstCustom* first = Module(root, 2, 2);
  CInstCustom* second = Module(root, 2, 20);
  ToggledInst* one = Add(first, new ToggledInst(first, 1, 1));
  ToggledInst* two = Add(second, new ToggledInst(second, 1, 1));
  Show(first);
  CAction* action = new CActionMakeProperty(&view, CInstHandle(one));
  // The clone has to find the component in second that matches one, here the only child of each
  // copy.
  CAction* clone = action->CloneFor(CInstHandle(first), CInstHandle(second));
  ASSERT_NE(clone, nullptr);
  // Set by hand because the clone doesn't come from CloneActionForSyncCopies; without it the undo
  // below would take back only the clone.
  clone->SetGroupedWithPrevious(true);
  stack.Push(action);
  stack.Push(clone);
  EXPECT_EQ(one->toggles, 1);
  EXPECT_EQ(two->toggles, 1);
  EXPECT_EQ(stack.Undo().actions, 2);
  // The undo is another switch, not a stored value put back, so each count goes from 1 to 2.
  EXPECT_EQ(one->toggles, 2);
  EXPECT_EQ(two->toggles, 2);
}

TEST_F(ComponentActionsTest, DroppedComponentsWaitOutsideUntilDo) {
  BuildChain();
  const int before = root->GetChildCount();
  CountedInst::destroyed = 0;
  auto* drop = new CActionDropItems(&view, 0, 0, {CInstHandle(Add(root, new CountedInst(root, 30, 30)))});
  // Constructing the action has already taken the component out of the root, before any Do.
  EXPECT_EQ(root->GetChildCount(), before);
  EXPECT_FALSE(drop->NeedsStreamRecompile());
  // Deleted without being pushed, it deletes what it holds.
  delete drop;
  EXPECT_EQ(CountedInst::destroyed, 1);
  // Pushed, the schematic has it; undone and then discarded by a new push, it goes once.
  stack.Push(new CActionDropItems(&view, 0, 0, {CInstHandle(Add(root, new CountedInst(root, 30, 30)))}));
  EXPECT_EQ(root->GetChildCount(), before + 1);
  stack.Undo();
  // Still only the one from the deleted action: the undone drop keeps its component so that a redo
  // can place it again.
  EXPECT_EQ(CountedInst::destroyed, 1);
  Select({a});
  // A new push drops the undone actions that could have been redone, and the drop deletes its
  // component with it.
  stack.Push(new CActionOffsetSelected(&view, 1, 0));
  EXPECT_EQ(CountedInst::destroyed, 2);
  EXPECT_EQ(root->GetChildCount(), before);
}

TEST_F(ComponentActionsTest, MovesAreWholeGridUnitsTakenBackAsTheyWereTaken) {
  // A move made at zoom 8 and undone at another zoom, and moves that the module's left and top
  // edges stop short: each undo puts a and b (at 2,2 and 12,2) back where they were.
  BuildChain();
  struct Row {
    const char* what;
    float undoZoom;
    int dx, dy;
  };
  for (const Row& row : {Row{"undone zoomed in", 12.0f, 3, 1}, Row{"undone zoomed out", 5.0f, -1, 2},
                         Row{"past the left edge", 8.0f, -5, 0}, Row{"past both edges", 10.0f, -3, -4}}) {
    // The row before left the grid at its own undo zoom, so each move starts again from 8.
    view.SetGridSize(8.0f, false);
    Select({a, b});
    stack.Push(new CActionOffsetSelected(&view, static_cast<float>(row.dx), static_cast<float>(row.dy)));
    // Positions stop at 0. With dx -5, a goes from 2 to 0, a move of only 2, while b goes from 12
    // to 7. The undo must give each component back what it really moved: adding 5 to a would leave
    // it at 5.
    EXPECT_EQ(a->GetX(), std::max(2 + row.dx, 0)) << row.what;
    EXPECT_EQ(a->GetY(), std::max(2 + row.dy, 0)) << row.what;
    EXPECT_EQ(b->GetX(), std::max(12 + row.dx, 0)) << row.what;
    view.SetGridSize(row.undoZoom, false);
    stack.Undo();
    EXPECT_EQ(std::vector<int>({a->GetX(), a->GetY(), b->GetX(), b->GetY()}), std::vector<int>({2, 2, 12, 2}))
        << row.what;
    EXPECT_FALSE(stack.IsModified()) << row.what;
    // The redo runs at the undo's zoom and must still land on the same grid positions.
    stack.Redo();
    EXPECT_EQ(b->GetY(), std::max(2 + row.dy, 0)) << row.what << ": redo";
    // Puts the chain back at its starting place, which the next row's expected numbers assume.
    stack.Undo();
  }
}

TEST_F(ComponentActionsTest, DeletedComponentsAreDestroyedOnceWhenTheyLeaveTheStack) {
  BuildChain();
  CountedInst* x = Add(root, new CountedInst(root, 30, 2));
  CountedInst* y = Add(root, new CountedInst(root, 40, 2));
  // One link lies between two deleted components and the next comes from a, which stays, so the
  // delete has to deal with both kinds.
  root->LinkChildren(x, 0, y, 0);
  root->LinkChildren(a, 0, x, 0);
  CountedInst::destroyed = 0;
  Select({x, y});
  stack.Push(new CActionDeleteSelected(&view));
  // The delete only takes the components out; the action holds them for an undo until the stack
  // lets it go.
  EXPECT_EQ(CountedInst::destroyed, 0);
  stack.Clear();
  EXPECT_EQ(CountedInst::destroyed, 2);
  stack.Clear();
  EXPECT_EQ(CountedInst::destroyed, 2);

  // An undone delete that a new push discards leaves its components in the schematic.
  CountedInst* z = Add(root, new CountedInst(root, 50, 2));
  root->LinkChildren(b, 0, z, 0);
  Select({z});
  stack.Push(new CActionDeleteSelected(&view));
  stack.Undo();
  Select({a});
  stack.Push(new CActionOffsetSelected(&view, 1, 1));
  // After the undo the schematic owns z again, so discarding the action must not delete it: the
  // count stays at the 2 from x and y.
  EXPECT_EQ(CountedInst::destroyed, 2);
  EXPECT_TRUE(root->GetContents()->Contains(z));
  EXPECT_EQ(z->GetInputs()[0]->GetLinkCount(), 1);
}

TEST_F(ComponentActionsTest, DiscardedComponentsTearDownAsOnClosing) {
  // This stack knows the engine, which lets it mark the engine as closing while it deletes what
  // its actions hold.
  CUndoStack held(engine.get());
  CountedInst* x = Add(root, new CountedInst(root, 30, 2));
  Select({x});
  held.Push(new CActionDeleteSelected(&view));
  CountedInst::destroyed = 0;
  CountedInst::closing = false;
  held.Clear();
  EXPECT_EQ(CountedInst::destroyed, 1);
  EXPECT_TRUE(CountedInst::closing);
  // The closing state lasts only for the deletion; the engine goes on in use afterwards.
  EXPECT_FALSE(engine->IsClosing());
}

TEST_F(ComponentActionsTest, SynchronisedCopiesChangeInOneStep) {
  // Two copies of a module with a linked pair, shown is the first.
  CInstCustom* first = Module(root, 2, 2);
  CInstCustom* second = Module(root, 2, 20);
  for (CInstCustom* copy : {first, second}) {
    ValueInst* p = Value(copy, 1, 1);
    ValueInst* q = Value(copy, 9, 1);
    copy->LinkChildren(p, 0, q, 0);
    copy->SetSyncId(7);
  }
  Show(first);
  const std::vector<uint8_t> before = SaveBytes(root);
  struct Row {
    const char* name;
    std::function<CAction*()> make;
  };
  const Row rows[] = {
      {"delete", [&] { Select({first->GetContents()->GetChildren()[0]}); return new CActionDeleteSelected(&view); }},
      {"drop", [&] { return new CActionDropItems(&view, 0, 0, {CInstHandle(Value(first, 20, 4))}); }},
      {"move", [&] { Select({first->GetContents()->GetChildren()[1]}); return new CActionOffsetSelected(&view, 1, 2); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CAction* action = row.make();
    // The clone is made before the action is pushed, while both copies still hold the same
    // children in the same order.
    std::vector<CAction*> clones = view.CloneActionForSyncCopies(action, CInstHandle(first));
    ASSERT_EQ(clones.size(), 1u);
    EXPECT_TRUE(clones[0]->IsGroupedWithPrevious());
    stack.Push(action);
    for (CAction* clone : clones) stack.Push(clone);
    // The copy changed as the first did.
    EXPECT_EQ(second->GetChildCount(), first->GetChildCount());
    // Compares the last child: x is 9 after the delete, 20 after the drop and 10 after the move.
    EXPECT_EQ(second->GetContents()->GetChildren().back()->GetX(), first->GetContents()->GetChildren().back()->GetX());
    const std::vector<uint8_t> done = SaveBytes(root);
    EXPECT_NE(done, before);
    const SUndoStep step = stack.Undo();
    EXPECT_EQ(step.actions, 2);
    EXPECT_EQ(SaveBytes(root), before);
    EXPECT_FALSE(stack.IsModified());
    EXPECT_EQ(stack.Redo().actions, 2);
    EXPECT_EQ(SaveBytes(root), done);
    // Undone first, so the root has its starting bytes for the next row, then cleared so that row
    // begins with an empty, unmodified stack.
    stack.Undo();
    stack.Clear();
  }
}

TEST_F(ComponentActionsTest, ACloneWithoutCounterpartDoesNothing) {
  CInstCustom* first = Module(root, 2, 2);
  CInstCustom* second = Module(root, 2, 20);
  ValueInst* p = Value(first, 1, 1);
  Value(first, 9, 1);
  Value(second, 1, 1);  // the second copy has only one child
  first->SetSyncId(7);
  second->SetSyncId(7);
  Show(first);
  view.SetSelected(CInstHandle(first->GetContents()->GetChildren()[1]), true);
  CAction* action = new CActionDeleteSelected(&view);
  std::vector<CAction*> clones = view.CloneActionForSyncCopies(action, CInstHandle(first));
  // A clone is still made for the copy that lacks the child; it finds nothing to act on and leaves
  // that copy alone.
  ASSERT_EQ(clones.size(), 1u);
  const std::vector<uint8_t> secondBefore = SaveBytes(second);
  stack.Push(action);
  stack.Push(clones[0]);
  EXPECT_EQ(first->GetChildCount(), 1);
  EXPECT_EQ(first->GetContents()->GetChildren()[0], p);
  EXPECT_EQ(SaveBytes(second), secondBefore);
  stack.Undo();
  // The clone joined the action's step, so a single undo passes over the idle clone and restores
  // the deleted child.
  EXPECT_EQ(first->GetChildCount(), 2);
  EXPECT_EQ(SaveBytes(second), secondBefore);
}

TEST_F(ComponentActionsTest, WithoutAViewNothingChanges) {
  BuildChain();
  const std::vector<uint8_t> before = SaveBytes(root);
  stack.Push(new CActionDeleteSelected(nullptr));
  stack.Push(new CActionOffsetSelected(nullptr, 1, 1));
  stack.Push(new CActionDropItems(nullptr, 0, 0, {}));
  EXPECT_EQ(SaveBytes(root), before);
  // Each push made a step of its own even though nothing changed, so one undo takes back just the
  // last of the three.
  EXPECT_EQ(stack.Undo().actions, 1);
  EXPECT_EQ(SaveBytes(root), before);
}

}  // namespace
