// The front-panel item actions as undoable actions on engines built in code: moving items,
// giving one a new area (also through a View transform), switching an edge's alignment and
// resizing the panel's client area. Each row runs do (new bytes), undo (the bytes from before,
// not modified), redo (the bytes of do); synchronised copies change in the same user step.
#include <functional>
#include <string>
#include <vector>

#include "editor/undo/GuiItemActions.h"
#include "editor/undo/UndoStack.h"
#include "engine/support/GuiItemList.h"
#include "engine/panels/InstProperty.h"
#include "engine/panels/PropertyItems.h"
#include "tests/editor/guiedit/GuiEditTestKit.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

// A View component whose frame change doubles everything outwards.
class DoublingInst : public CInst, public IGuiItemTransform {
 public:
  explicit DoublingInst(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 30, 30) {}
  // All four values are scaled, position as well as size, and OuterToInner is the exact inverse.
  // An inner (2, 2, 10, 8) is (4, 4, 20, 16) outside.
  RectF InnerToOuter(const RectF& r) override { return RectF(r.X * 2, r.Y * 2, r.Width * 2, r.Height * 2); }
  RectF OuterToInner(const RectF& r) override { return RectF(r.X / 2, r.Y / 2, r.Width / 2, r.Height / 2); }
};

// A property component whose editor module, built in code, holds one front panel.
class PanelProperty : public CInstProperty {
 public:
  explicit PanelProperty(CInstCustom* parent) : CInstProperty(ValueInst::kType, parent->GetSynth(), parent, 4, 4) {}
  // Builds the editor module once: with no property items, or with a module already set, it
  // returns early and leaves panel as it was. The test reads panel to get at an item inside the
  // editor.
  void CreatePropertyModule() override {
    CPropertyItems* items = GetPropertyItems();
    if (!items || items->GetModule()) return;
    auto* editorModule = new CInstCustom(1, GetSynth(), nullptr, 0, 0);
    AddInput(editorModule, 0, 0);
    panel = AddFrontPanel(editorModule);
    items->SetModule(editorModule);
  }
  CInstModuleGui* panel = nullptr;
};

// Equals compares the floats exactly, with no tolerance, so the expected areas use whole and half
// units, which a float holds without rounding.
bool Same(const RectF& a, const RectF& b) { return a.Equals(b); }

// Two modules with the same sync id are built alike, each with a front panel, two items and a
// doubling component, so whatever is edited in the first has a counterpart in the second. Tests
// build actions on the first copy, clone them for the other and push both onto one stack.
class GuiItemActionsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    // At zoom 8 one unit is 8 pixels, which the offsets given to the move actions count on.
    root->SetZoom(8.0f);
    Show(root);
    for (CInstCustom*& copy : copies) {
      // The loop variable is a reference into the array, so its address less the array's start is
      // the index: the copies land at (2, 2) and (2, 42).
      copy = Module(root, 2, 2 + 40 * static_cast<int>(&copy - copies));
      AddFrontPanel(copy)->SetViewRect(false, RectF(0, 0, 40, 30));
      copy->SetPanelEditMode(true);
      AddPanelItem(copy, RectF(2, 2, 10, 8), "a");
      AddPanelItem(copy, RectF(20, 4, 6, 6), "b");
      doublers.push_back(Add(copy, new DoublingInst(copy)));
      copy->SetSyncId(7);
    }
  }
  void TearDown() override {
    // The actions go first because they refer to the view and to panels that the base class is
    // about to take down.
    stack.Clear();
    ViewTest::TearDown();
  }
  // The items of a copy's panel, as the editor would collect them.
  std::vector<SGuiItemRef> Items(CInstCustom* copy) {
    CGuiEditor editor;
    editor.SetModule(CInstHandle(copy));
    return editor.GetItems();
  }
  // The item number follows the order in which SetUp added the items, 0 for "a" and 1 for "b". It
  // isn't checked against the size of the list.
  CInstModuleGui* Panel(CInstCustom* copy, int item) { return Items(copy)[item].panel; }
  CUndoStack stack{nullptr};
  CInstCustom* copies[2] = {nullptr, nullptr};
  std::vector<DoublingInst*> doublers;
};

TEST_F(GuiItemActionsTest, EachActionRoundTripsToTheSameBytesWithItsCloneInTheSameStep) {
  CInstCustom* first = copies[0];
  CInstCustom* second = copies[1];
  struct Row {
    const char* what;
    float zoom;
    // Called only after the row's zoom is set and the previous row is undone, so the items and
    // areas it reads are current.
    std::function<CAction*()> make;
    std::function<void()> check;  // after do, on the first copy
  };
  const std::vector<Row> rows = {
      {"move both items by one and a half units right and half a unit up", 8,
       [&] { return new CActionOffsetGuiSelection(&view, Items(first), PointF(12, -4)); },
       [&] {
         EXPECT_TRUE(Same(Panel(first, 0)->GetViewRect(), RectF(3.5f, 1.5f, 10, 8)));
         EXPECT_TRUE(Same(Panel(first, 1)->GetViewRect(), RectF(21.5f, 3.5f, 6, 6)));
       }},
      {"move one item by a unit at zoom 16", 16,
       [&] { return new CActionOffsetGuiSelection(&view, {Items(first)[1]}, PointF(-16, 16)); },
       [&] { EXPECT_TRUE(Same(Panel(first, 1)->GetViewRect(), RectF(19, 5, 6, 6))); }},
      {"give an item a new area", 8,
       [&] { return new CActionChangeGuiItemArea(&view, Items(first)[0], RectF(12, 3, 9, 7)); },
       [&] { EXPECT_TRUE(Same(Panel(first, 0)->GetViewRect(), RectF(12, 3, 9, 7))); }},
      {"give an item a new area through a doubling transform", 8,
       [&] {
         SGuiItemRef item = Items(first)[0];
         // With a transform the item's area is the outer one, here twice the view rectangle. The
         // new area (10, 6, 8, 4) goes back through OuterToInner and is stored as (5, 3, 4, 2).
         item.transforms = {doublers[0]};
         EXPECT_TRUE(Same(item.GetArea(), RectF(4, 4, 20, 16)));
         return new CActionChangeGuiItemArea(&view, item, RectF(10, 6, 8, 4));
       },
       [&] { EXPECT_TRUE(Same(Panel(first, 0)->GetViewRect(), RectF(5, 3, 4, 2))); }},
      {"align an item's right edge", 8,
       [&] { return new CActionToggleGuiItemEdgeAlignement(&view, Items(first)[1], 4, true); },
       [&] { EXPECT_TRUE(Panel(first, 1)->HasFlag(4)); }},
      {"resize the panel's client area at zoom 16", 16,
       [&] {
         const RectF in = first->GetCurrentPanel()->GetPanelViewRect();
         // This action takes both rectangles in pixels, so the present area is scaled up by the
         // zoom of 16. The new size of 480 by 320 pixels comes out as 30 by 20 units.
         const RectF old(in.X * 16, in.Y * 16, in.Width * 16, in.Height * 16);
         return new CActionResizeGuiClientArea(&view, CInstHandle(first), old, RectF(16, 16, 30 * 16, 20 * 16));
       },
       [&] {
         EXPECT_EQ(first->GetCurrentPanel()->GetPanelViewRect().Width, 30.0f);
         EXPECT_EQ(first->GetCurrentPanel()->GetPanelViewRect().Height, 20.0f);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    stack.Clear();
    // The zoom is set before the bytes are taken, so that whatever it changes in them is the same
    // on both sides of each comparison.
    root->SetZoom(row.zoom);
    const std::vector<uint8_t> before = SaveBytes(root);
    CAction* action = row.make();
    // The clone is made before the action is done, while both copies still have the same layout.
    // One clone is expected, as one other module has the sync id.
    std::vector<CAction*> clones = view.CloneActionForSyncCopies(action, CInstHandle(first));
    ASSERT_EQ(clones.size(), 1u);
    stack.Push(action);
    for (CAction* clone : clones) stack.Push(clone);
    row.check();
    // The copy changed as the first did (its item through its own doubling component).
    const std::vector<SGuiItemRef> a = Items(first), b = Items(second);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_TRUE(Same(a[i].panel->GetViewRect(), b[i].panel->GetViewRect())) << i;
      EXPECT_EQ(a[i].panel->GetAnchorFlags(), b[i].panel->GetAnchorFlags()) << i;
    }
    EXPECT_TRUE(Same(first->GetPanelRect(), second->GetPanelRect()));
    const std::vector<uint8_t> done = SaveBytes(root);
    EXPECT_NE(done, before);
    // Two actions in one undo show that the clone came back already grouped with the action pushed
    // before it.
    EXPECT_EQ(stack.Undo().actions, 2);
    EXPECT_EQ(SaveBytes(root), before);
    EXPECT_FALSE(stack.IsModified());
    EXPECT_EQ(stack.Redo().actions, 2);
    EXPECT_EQ(SaveBytes(root), done);
    EXPECT_TRUE(stack.IsModified());
    // The rows share the modules built in SetUp, and their expected values start from that layout.
    // Row two expects 19 from 20, not from the 21.5 of row one, so each row has to end undone.
    stack.Undo();
  }
}

TEST_F(GuiItemActionsTest, EdgeAlignmentGoesBackToItsOwnValueAndTheClonesCarryTheValuesTaken) {
  CInstModuleGui* panel = Panel(copies[0], 0);
  // Only the first copy gets the flag, so the two copies start out with different values for the
  // same edge.
  panel->SetPanelFlags(false, 2, true);
  auto* clear = new CActionToggleGuiItemEdgeAlignement(&view, Items(copies[0])[0], 2, false);
  // The copy's item had no top alignment: the clone's undo gives back the value taken in the first.
  CAction* clone = clear->CloneFor(CInstHandle(copies[0]), CInstHandle(copies[1]));
  ASSERT_NE(clone, nullptr);
  stack.Push(clear);
  // A clone taken straight from CloneFor is grouped by hand here, so that the single Undo below
  // takes back both actions.
  clone->SetGroupedWithPrevious(true);
  stack.Push(clone);
  EXPECT_FALSE(panel->HasFlag(2));
  EXPECT_FALSE(Panel(copies[1], 0)->HasFlag(2));
  stack.Undo();
  EXPECT_TRUE(panel->HasFlag(2));
  EXPECT_TRUE(Panel(copies[1], 0)->HasFlag(2));
}

TEST_F(GuiItemActionsTest, ActionsWithoutViewOrCounterpartChangeNothing) {
  CInstCustom* first = copies[0];
  // The items can be collected once for all rows because no row is meant to change anything.
  const std::vector<SGuiItemRef> items = Items(first);
  const std::vector<std::pair<const char*, std::function<CAction*(CSchematicView*)>>> rows = {
      {"move", [&](CSchematicView* v) { return new CActionOffsetGuiSelection(v, items, PointF(8, 8)); }},
      {"area", [&](CSchematicView* v) { return new CActionChangeGuiItemArea(v, items[0], RectF(1, 1, 4, 4)); }},
      {"edge", [&](CSchematicView* v) { return new CActionToggleGuiItemEdgeAlignement(v, items[0], 8, true); }},
      {"client area",
       [&](CSchematicView* v) {
         return new CActionResizeGuiClientArea(v, CInstHandle(first), RectF(), RectF(8, 8, 80, 80));
       }},
  };
  // A module with the same place but no panel items: the clone finds no counterpart.
  CInstCustom* bare = Module(root, 60, 2);
  bare->SetSyncId(7);
  for (const auto& [what, make] : rows) {
    SCOPED_TRACE(what);
    const std::vector<uint8_t> before = SaveBytes(root);
    // Without a view the action still goes through Push like any other and must leave the bytes
    // alone.
    stack.Push(make(nullptr));
    EXPECT_EQ(SaveBytes(root), before) << "without a view";
    stack.Clear();
    std::unique_ptr<CAction> action(make(&view));
    std::unique_ptr<CAction> clone(action->CloneFor(CInstHandle(first), CInstHandle(bare)));
    // CloneFor still returns an action when the other module has nothing to match. It is that
    // clone's Do and Undo that have to cope with the missing item.
    ASSERT_NE(clone, nullptr);
    clone->Do();
    clone->Undo();
    EXPECT_EQ(SaveBytes(root), before) << "in a copy without counterpart";
  }
}

TEST_F(GuiItemActionsTest, MovingAnItemOfAPropertyEditorKeepsThatEditorsLayout) {
  auto* owner = Add(root, new PanelProperty(root));
  // Switching to property mode is what gets CreatePropertyModule called. The asserts below stop
  // the test if the editor or its panel was not made.
  owner->TogglePropertyMode();
  CPropertyItems* items = owner->GetPropertyItems();
  ASSERT_NE(items, nullptr);
  ASSERT_NE(owner->panel, nullptr);
  ASSERT_FALSE(items->IsPinned());
  // An item of the schematic itself marks nothing.
  CActionOffsetGuiSelection elsewhere(&view, Items(copies[0]), PointF(8, 0));
  EXPECT_FALSE(items->IsPinned());
  // Neither action here is pushed or done: building one for an item inside a property editor is
  // enough to pin that editor.
  CActionOffsetGuiSelection move(&view, {SGuiItemRef{owner->panel, {}}}, PointF(8, 0));
  EXPECT_TRUE(items->IsPinned());
}

TEST_F(GuiItemActionsTest, TheItemActionsAnchorAtTheEditedPanelAndNeedNoStreamCode) {
  const std::vector<SGuiItemRef> items = Items(copies[0]);
  CActionOffsetGuiSelection move(&view, items, PointF(8, 0));
  CActionChangeGuiItemArea area(&view, items[0], RectF(1, 1, 2, 2));
  CActionToggleGuiItemEdgeAlignement edge(&view, items[0], 1, true);
  CActionResizeGuiClientArea client(&view, CInstHandle(copies[0]), RectF(), RectF());
  // The list type is spelled out because the four addresses have different pointer types, from
  // which no common element type could be deduced. The client area action is the one that doesn't
  // act on a selection of items.
  for (CAction* action : std::initializer_list<CAction*>{&move, &area, &edge, &client}) {
    EXPECT_EQ(action->ActsOnGuiSelection(), action != &client);
    EXPECT_FALSE(action->ActsOnModuleGui());
    EXPECT_FALSE(action->NeedsStreamRecompile());
    EXPECT_TRUE(action->PropagatesToSyncCopies());
    EXPECT_FALSE(action->IsGroupedWithPrevious());
  }
}

}  // namespace
