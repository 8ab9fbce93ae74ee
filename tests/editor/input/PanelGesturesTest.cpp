// The front-panel gestures of the schematic window headless: a module M with a 40 x 30 front panel
// in editing holds two sub-modules whose panels are M's items. Presses on M's panel band-select,
// move and resize items and the panel, arrow keys step the items; each change is one undoable step.
#include <cmath>

#include "editor/undo/Action.h"
#include "plugin/base/AppSettings.h"
#include "tests/editor/guiedit/GuiEditTestKit.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

class PanelGesturesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    shown = Module(root, 10, 10);
    AddFrontPanel(shown)->SetViewRect(false, RectF(0, 0, 40, 30));
    shown->SetPanelEditMode(true);
    first = AddPanelItem(shown, RectF(2.3f, 4, 6, 5), "first");
    second = AddPanelItem(shown, RectF(20, 4, 6, 5), "second");
    Open();
    WindowSystem::Instance().SetFocus(W());
    wnd->GetView().SetSelected(CInstHandle(shown), true);
    Gui().SetModule(CInstHandle(shown));
  }
  void TearDown() override {
    for (UINT key : {VK_SHIFT, VK_CONTROL}) HeadlessInput::KeyUp(key);
    WindowTest::TearDown();
  }
  CGuiEditor& Gui() { return wnd->GetGuiEditor(); }
  // Client pixels of a point in grid units of M's panel.
  CPoint At(float gx, float gy) {
    const PointF o = Gui().PanelOrigin(8.0f);
    const PointF c = wnd->GetView().SchematicToClient(PointF(o.X + gx * 8, o.Y + gy * 8));
    return CPoint(int(std::lround(c.X)), int(std::lround(c.Y)));
  }
  static RectF AreaOf(CInstCustom* sub) { return sub->GetFrontPanel()->GetViewRect(); }
  void Select(std::vector<CInstCustom*> subs) {
    std::vector<SGuiItemRef> items;
    for (CInstCustom* sub : subs)
      for (const SGuiItemRef& item : Gui().GetItems())
        if (item.panel == sub->GetFrontPanel()) items.push_back(item);
    Gui().SetSelection(items);
  }
  std::vector<CInstModuleGui*> Selected() {
    std::vector<CInstModuleGui*> out;
    for (const SGuiItemRef& item : Gui().GetSelection()) out.push_back(item.panel);
    std::sort(out.begin(), out.end());
    return out;
  }
  void Drag(CPoint from, CPoint to) {
    HeadlessInput::MouseMove(W(), from);
    HeadlessInput::MouseDown(W(), from);
    HeadlessInput::MouseMove(W(), CPoint((from.x + to.x) / 2, (from.y + to.y) / 2), MK_LBUTTON);
    HeadlessInput::MouseMove(W(), to, MK_LBUTTON);
    HeadlessInput::MouseUp(W(), to);
    Advance(1000);  // no double-click with the next press
  }
  size_t Steps() { return wnd->GetUndoStack().GetDone().size(); }
  CInstCustom* shown = nullptr;
  CInstCustom* first = nullptr;
  CInstCustom* second = nullptr;
};

// Shift+arrows bring the selection's place to the next whole unit (left and up round up, right
// and down cut off), Ctrl steps an eighth, plain arrows a whole unit; each step is one action.
TEST_F(PanelGesturesTest, ArrowKeysStepItemsByUnitsEighthsOrToWholeUnits) {
  struct Row {
    float x;
    UINT key;
    UINT modifier;  // 0: none
    float wantX, wantY;
  };
  const Row rows[] = {
      {2.3f, VK_RIGHT, VK_SHIFT, 3, 4},   {2.0f, VK_RIGHT, VK_SHIFT, 3, 4},   {2.3f, VK_LEFT, VK_SHIFT, 2, 4},
      {2.0f, VK_LEFT, VK_SHIFT, 1, 4},    {2.0f, VK_RIGHT, VK_CONTROL, 2.125f, 4},
      {2.3f, VK_RIGHT, 0, 3.3f, 4},       {2.0f, VK_DOWN, VK_SHIFT, 2, 5},    {2.0f, VK_UP, 0, 2, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + " key " + std::to_string(row.key) + " mod " + std::to_string(row.modifier));
    first->GetFrontPanel()->SetViewRect(false, RectF(row.x, 4, 6, 5));
    Gui().Rebuild(CInstHandle(shown));
    Select({first});
    const size_t before = Steps();
    if (row.modifier) HeadlessInput::KeyDown(row.modifier);
    wnd->NudgeGuiSelection(row.key);
    if (row.modifier) HeadlessInput::KeyUp(row.modifier);
    EXPECT_NEAR(AreaOf(first).X, row.wantX, 1e-4);
    EXPECT_NEAR(AreaOf(first).Y, row.wantY, 1e-4);
    EXPECT_EQ(Steps(), before + 1);
    wnd->Undo();
    EXPECT_NEAR(AreaOf(first).X, row.x, 1e-4);
    EXPECT_NEAR(AreaOf(first).Y, 4, 1e-4);
  }
  // Other keys and an empty selection do nothing.
  wnd->NudgeGuiSelection(VK_HOME);
  Gui().ClearSelection();
  wnd->NudgeGuiSelection(VK_RIGHT);
  EXPECT_EQ(Steps(), 0u);
}

// A press on a selected item moves the selection by whole units; with Shift its place lands on
// whole units, with Ctrl it moves by eighths. The release records one move; a release where the
// press was records nothing.
TEST_F(PanelGesturesTest, DraggingSelectedItemsRecordsOneMove) {
  struct Row {
    const char* name;
    UINT modifier;
    float dx;  // grid units the pointer goes right
    float wantX;
  };
  const Row rows[] = {
      {"plain", 0, 2.2f, 4.3f},
      {"Shift lands on a whole unit", VK_SHIFT, 2.2f, -1},
      {"Ctrl by eighths", VK_CONTROL, 0.5f, 2.8f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Select({first, second});
    const size_t before = Steps();
    if (row.modifier) HeadlessInput::KeyDown(row.modifier);
    Drag(At(4, 6), At(4 + row.dx, 6));
    if (row.modifier) HeadlessInput::KeyUp(row.modifier);
    const float x = AreaOf(first).X;
    if (row.wantX < 0) {
      // Whole units near where the pointer went.
      EXPECT_EQ(x, std::round(x));
      EXPECT_LE(std::fabs(x - (2.3f + row.dx)), 1.0f);
    } else {
      EXPECT_NEAR(x, row.wantX, 1e-3);
    }
    EXPECT_NEAR(AreaOf(second).X, 20 + (x - 2.3f), 1e-3);
    EXPECT_EQ(Steps(), before + 1);
    wnd->Undo();
    EXPECT_NEAR(AreaOf(first).X, 2.3f, 1e-4);
    EXPECT_NEAR(AreaOf(second).X, 20, 1e-4);
    EXPECT_EQ(wnd->GetDragMode(), DragNone);
  }
  Select({first});
  const size_t before = Steps();
  Drag(At(4, 6), At(4, 6));
  EXPECT_EQ(Steps(), before);
  EXPECT_NEAR(AreaOf(first).X, 2.3f, 1e-4);
}

// A band over the panel: rightwards the items wholly inside, leftwards those it touches; a press
// on empty panel without a drag selects nothing there, on an item that item.
TEST_F(PanelGesturesTest, BandsOverThePanelSelectInsideOrTouchingByDirection) {
  CInstModuleGui* a = first->GetFrontPanel();
  CInstModuleGui* b = second->GetFrontPanel();
  std::vector<CInstModuleGui*> both = {a, b};
  std::sort(both.begin(), both.end());
  struct Row {
    const char* name;
    CPoint from, to;
    std::vector<CInstModuleGui*> want;
  };
  const std::vector<Row> rows = {
      {"rightwards around the first, over half the second", At(1, 2), At(23, 12), {a}},
      {"leftwards over half the second and the first", At(23, 12), At(1, 2), both},
      {"rightwards around both", At(1, 2), At(30, 12), both},
      {"a click on empty panel", At(12, 20), At(12, 20), {}},
      {"a click on an item", At(21, 6), At(21, 6), {b}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Gui().ClearSelection();
    Drag(row.from, row.to);
    std::vector<CInstModuleGui*> want = row.want;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(Selected(), want);
    EXPECT_EQ(wnd->GetDragMode(), DragNone);
  }
  EXPECT_EQ(Steps(), 0u);
  // With Shift the band toggles against the selection before it.
  Select({first});
  HeadlessInput::KeyDown(VK_SHIFT);
  Drag(At(1, 2), At(30, 12));
  HeadlessInput::KeyUp(VK_SHIFT);
  EXPECT_EQ(Selected(), std::vector<CInstModuleGui*>{b});
}

// The top-left corner dragged past the bottom-right one stops a unit before it; the release
// records one area change, which undo takes back.
TEST_F(PanelGesturesTest, AnItemResizedByItsCornerKeepsAtLeastOneUnit) {
  first->GetFrontPanel()->SetViewRect(false, RectF(2, 4, 6, 5));
  Gui().Rebuild(CInstHandle(shown));
  Select({first});
  HeadlessInput::MouseMove(W(), At(2, 4));
  HeadlessInput::MouseDown(W(), At(2, 4));
  ASSERT_EQ(wnd->GetDragMode(), DragGuiResize);
  EXPECT_TRUE(wnd->IsDiagonalResizeCorner());
  HeadlessInput::MouseMove(W(), At(5, 6), MK_LBUTTON);
  EXPECT_EQ(AreaOf(first).X, 5.0f);
  EXPECT_EQ(AreaOf(first).Y, 6.0f);
  HeadlessInput::MouseMove(W(), At(14, 14), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), At(14, 14));
  const RectF now = AreaOf(first);
  EXPECT_EQ(now.X, 7.0f);
  EXPECT_EQ(now.Y, 8.0f);
  EXPECT_EQ(now.Width, 1.0f);
  EXPECT_EQ(now.Height, 1.0f);
  EXPECT_EQ(Steps(), 1u);
  wnd->Undo();
  EXPECT_EQ(AreaOf(first).X, 2.0f);
  EXPECT_EQ(AreaOf(first).Width, 6.0f);
  EXPECT_EQ(AreaOf(first).Height, 5.0f);
}

// The panel's edges: the bottom one answers with the vertical cursor and a press without a drag
// records nothing; the right one dragged in makes the panel narrower by whole units as one step,
// which undo takes back; dragged far left the panel keeps a unit.
TEST_F(PanelGesturesTest, ThePanelsEdgeResizesItsClientAreaAsOneStep) {
  CInstHandle(shown).SetPanelRect(RectF(0, 0, 20 * 8, 10 * 8), 8.0f);
  Gui().Rebuild(CInstHandle(shown));
  const RectF start = CInstHandle(shown).GetPanelRect(8.0f);
  const float right = start.Width / 8 + 0.2f, bottom = start.Height / 8 + 0.2f;
  HeadlessInput::MouseMove(W(), At(5, bottom));
  HeadlessInput::MouseDown(W(), At(5, bottom));
  EXPECT_EQ(wnd->GetDragMode(), DragPanelResize);
  EXPECT_EQ(wnd->GetPanelResizeCursorId(), 5023);
  HeadlessInput::MouseUp(W(), At(5, bottom));
  EXPECT_EQ(wnd->GetDragMode(), DragNone);
  EXPECT_EQ(Steps(), 0u);
  Advance(1000);
  HeadlessInput::MouseMove(W(), At(right, 5));
  HeadlessInput::MouseDown(W(), At(right, 5));
  ASSERT_EQ(wnd->GetDragMode(), DragPanelResize);
  EXPECT_EQ(wnd->GetPanelResizeCursorId(), 5022);
  HeadlessInput::MouseMove(W(), At(right - 5, 5), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), At(right - 5, 5));
  const float narrower = CInstHandle(shown).GetPanelRect(8.0f).Width;
  EXPECT_LE(narrower, start.Width - 5 * 8);
  EXPECT_GE(narrower, start.Width - 6 * 8);
  EXPECT_EQ(Steps(), 1u);
  wnd->Undo();
  EXPECT_GT(CInstHandle(shown).GetPanelRect(8.0f).Width, narrower);
  Advance(1000);
  const float wide = CInstHandle(shown).GetPanelRect(8.0f).Width;
  HeadlessInput::MouseMove(W(), At(wide / 8 + 0.2f, 5));
  HeadlessInput::MouseDown(W(), At(wide / 8 + 0.2f, 5));
  HeadlessInput::MouseMove(W(), At(-30, 5), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), At(-30, 5));
  EXPECT_EQ(CInstHandle(shown).GetPanelRect(8.0f).Width, 8.0f);
}

// An alignment button of the single selected item toggles that edge as one step; Ctrl on the
// readout switches its unit; neither leaves a gesture after the release.
TEST_F(PanelGesturesTest, TogglesActOnTheirPressAndEndWithTheRelease) {
  second->GetFrontPanel()->SetViewRect(false, RectF(20, 4, 6, 5));
  Gui().Rebuild(CInstHandle(shown));
  Select({second});
  // The left button sits on the item's left edge, half a unit either side, in the middle.
  auto leftAligned = [&] {
    SGuiItemRef item;
    item.panel = second->GetFrontPanel();
    return item.GetEdgeAlignment(1);
  };
  const bool was = leftAligned();
  const CPoint button = At(20, 4 + 2.5f);
  HeadlessInput::MouseMove(W(), button);
  HeadlessInput::MouseDown(W(), button);
  EXPECT_EQ(wnd->GetDragMode(), DragGuiToggleEdge);
  HeadlessInput::MouseUp(W(), button);
  EXPECT_EQ(wnd->GetDragMode(), DragNone);
  EXPECT_NE(leftAligned(), was);
  EXPECT_EQ(Steps(), 1u);
  wnd->Undo();
  EXPECT_EQ(leftAligned(), was);
}

// Presses are the panel's only on a selected module whose panel is in editing.
TEST_F(PanelGesturesTest, APanelNotInEditingOrAnUnselectedModuleTakesNoPanelGesture) {
  Select({first});
  wnd->GetView().ClearSelection();
  HeadlessInput::MouseMove(W(), At(4, 6));
  HeadlessInput::MouseDown(W(), At(4, 6));
  EXPECT_FALSE(wnd->IsPanelGesture());
  HeadlessInput::MouseUp(W(), At(4, 6));
  Advance(1000);
  shown->SetPanelEditMode(false);
  wnd->GetView().SetSelected(CInstHandle(shown), true);
  HeadlessInput::MouseMove(W(), At(12, 20));
  HeadlessInput::MouseDown(W(), At(12, 20));
  EXPECT_FALSE(wnd->IsPanelGesture());
  HeadlessInput::MouseUp(W(), At(12, 20));
  EXPECT_EQ(AreaOf(first).X, 2.3f);
}

}  // namespace

namespace {

// A double-click on an item edits that item's own panel (its items are collected), one on empty
// panel steps back out; with Shift the item's module is shown selected in the module holding it.
TEST_F(PanelGesturesTest, DoubleClicksStepIntoAnItemsPanelAndBackOut) {
  AddPanelItem(first, RectF(1, 1, 2, 2), "inner");
  Gui().Rebuild(CInstHandle(shown));
  HeadlessInput::DoubleClick(W(), At(4, 6));
  EXPECT_EQ(Gui().GetEditedModule(), CInstHandle(first));
  EXPECT_EQ(Gui().GetItems().size(), 1u);
  Advance(1000);
  HeadlessInput::DoubleClick(W(), At(12, 20));
  EXPECT_EQ(Gui().GetEditedModule(), CInstHandle(shown));
  EXPECT_EQ(Gui().GetItems().size(), 2u);
  Advance(1000);
  HeadlessInput::KeyDown(VK_SHIFT);
  HeadlessInput::DoubleClick(W(), At(21, 6));
  HeadlessInput::KeyUp(VK_SHIFT);
  EXPECT_EQ(engine->GetCurrentModule(), shown);
  EXPECT_TRUE(wnd->GetView().IsSelected(CInstHandle(second)));
  EXPECT_EQ(Steps(), 0u);
}

}  // namespace
