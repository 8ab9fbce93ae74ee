// The front-panel item editor on a real engine: building the item lists and drilling into
// sub-modules, the hit tests with their edge cases, the selection gestures, and the geometry the
// window reads (panel origin, arrow steps, dirty rectangle).
#include <cmath>
#include <functional>

#include "catalogue/ConnectorDataType.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/modules/SchematicContents.h"
#include "plugin/base/AppSettings.h"
#include "tests/editor/guiedit/GuiEditTestKit.h"
#include "tests/support/DrawingTestSupport.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;
using Panels = std::vector<CInstModuleGui*>;

// --- Building and navigation ---------------------------------------------------------------------

TEST_F(GuiEditTest, ItemsComeInPanelOrderAndEditingStartsAtTheShownModule) {
  CInstCustom* a = AddItem(shown, 2, 2, 10, 8);
  CInstCustom* b = AddItem(shown, 20, 4, 6, 6);
  editor.SetModule(CInstHandle(shown));
  EXPECT_EQ(editor.GetShownModule().inst, shown);
  EXPECT_EQ(editor.GetEditedModule().inst, shown);
  EXPECT_TRUE(editor.GetPath().empty());
  ASSERT_EQ(editor.GetItems().size(), 2u);
  EXPECT_EQ(editor.GetItems()[0].panel, PanelOf(a));
  EXPECT_EQ(editor.GetItems()[1].panel, PanelOf(b));
  // The origin: the module's box (2 units left of its position), the panel offset of 2 units and
  // the content's place in the box (1, 1), where the module draws it.
  ASSERT_EQ(shownPanel->GetPanelViewRect().X, 1.0f);
  ASSERT_EQ(shownPanel->GetPanelViewRect().Y, 1.0f);
  EXPECT_EQ(editor.PanelOrigin(8), PointF(88, 88));
  EXPECT_EQ(editor.PanelOrigin(16), PointF(176, 176));

  // The same module again keeps the editing state and the hidden flag; null clears everything.
  editor.ClickSelect(At(3, 3, 8), 8);
  editor.SetHidden(true);
  editor.SetModule(CInstHandle(shown));
  EXPECT_EQ(Selected(), Panels{PanelOf(a)});
  EXPECT_TRUE(editor.IsHidden());
  editor.SetModule(CInstHandle());
  EXPECT_TRUE(editor.GetShownModule().IsEmpty());
  EXPECT_TRUE(editor.GetEditedModule().IsEmpty());
  EXPECT_TRUE(editor.GetItems().empty());
  EXPECT_TRUE(editor.GetSelection().empty());
  // Editing again starts visible.
  editor.SetModule(CInstHandle(shown));
  EXPECT_FALSE(editor.IsHidden());
  EXPECT_EQ(editor.GetItems().size(), 2u);
}

TEST_F(GuiEditTest, DrillingTwiceAndGoingUpTwiceReturnsToTheShownModule) {
  CInstCustom* outer = AddItem(shown, 4, 2, 20, 16);
  CInstCustom* inner = AddItem(outer, 3, 2, 12, 10);
  CInstCustom* deepest = AddItem(inner, 1, 1, 4, 4);
  editor.SetModule(CInstHandle(shown));
  const PointF justAbove = At(10, -0.1f, 8);

  editor.Rebuild(CInstHandle(outer));
  EXPECT_EQ(editor.GetEditedModule().inst, outer);
  EXPECT_EQ(editor.GetPath(), HandleList{CInstHandle(outer)});
  ASSERT_EQ(editor.GetItems().size(), 1u);
  EXPECT_EQ(editor.GetItems()[0].panel, PanelOf(inner));
  // While a sub-module's panel is edited its edges are not the shown panel's: no edge is hit.
  EXPECT_EQ(editor.HitPanelEdge(justAbove, 8), 0);

  editor.Rebuild(CInstHandle(inner));
  EXPECT_EQ(editor.GetPath(), (HandleList{CInstHandle(outer), CInstHandle(inner)}));
  ASSERT_EQ(editor.GetItems().size(), 1u);
  EXPECT_EQ(editor.GetItems()[0].panel, PanelOf(deepest));
  // The origin has moved by the places of both panels drilled into.
  EXPECT_EQ(editor.PanelOrigin(8), PointF(88 + (4 + 3) * 8, 88 + (2 + 2) * 8));

  editor.GoUp();
  EXPECT_EQ(editor.GetEditedModule().inst, outer);
  EXPECT_EQ(editor.GetPath(), HandleList{CInstHandle(outer)});
  editor.GoUp();
  EXPECT_EQ(editor.GetEditedModule().inst, shown);
  EXPECT_TRUE(editor.GetPath().empty());
  EXPECT_EQ(editor.GetItems().size(), 1u);
  EXPECT_EQ(editor.PanelOrigin(8), PointF(88, 88));
  // The shown panel's edges answer again.
  EXPECT_EQ(editor.HitPanelEdge(justAbove, 8), 2);
}

TEST_F(GuiEditTest, ARebuildKeepsTheSelectedItemsThatStillExist) {
  CInstCustom* a = AddItem(shown, 2, 2, 6, 6);
  CInstCustom* b = AddItem(shown, 10, 2, 6, 6);
  CInstCustom* c = AddItem(shown, 20, 2, 6, 6);
  editor.SetModule(CInstHandle(shown));
  editor.SelectTouchingRect(RectF(At(0, 0, 8), Gdiplus::SizeF(40 * 8, 30 * 8)), 8, false);
  ASSERT_EQ(Selected(), (Panels{PanelOf(a), PanelOf(b), PanelOf(c)}));
  // b leaves the panel: its link from the panel goes.
  Unlink(b);
  editor.Rebuild(CInstHandle(shown));
  EXPECT_EQ(editor.GetItems().size(), 2u);
  EXPECT_EQ(Selected(), (Panels{PanelOf(a), PanelOf(c)}));
  // Rebuilding another module drops the selection.
  editor.Rebuild(CInstHandle(a));
  EXPECT_TRUE(editor.GetSelection().empty());
}

// --- Hit tests -----------------------------------------------------------------------------------

TEST_F(GuiEditTest, AltClicksGoRoundThreeStackedItemsFromTopToBottomAndBackToTheTop) {
  CInstCustom* bottom = AddItem(shown, 0, 0, 10, 10);
  CInstCustom* middle = AddItem(shown, 2, 2, 10, 10);
  CInstCustom* top = AddItem(shown, 4, 4, 10, 10);
  for (float scale : {8.0f, 16.0f}) {
    SCOPED_TRACE(scale);
    editor.SetModule(CInstHandle());
    editor.SetModule(CInstHandle(shown));
    const PointF p = At(5, 5, scale);
    // Repeated hits with the last hit as start go round the stack too.
    SGuiItemRef hit, next;
    ASSERT_TRUE(editor.HitItem(p, scale, hit));
    EXPECT_EQ(hit.panel, PanelOf(top));
    ASSERT_TRUE(editor.HitItem(p, scale, next, &hit));
    EXPECT_EQ(next.panel, PanelOf(middle));

    const std::vector<Panels> expected = {{PanelOf(top)}, {PanelOf(middle)}, {PanelOf(bottom)}, {PanelOf(top)},
                                          {PanelOf(middle)}};
    for (const Panels& want : expected) {
      EXPECT_TRUE(editor.ClickSelectWithKeys(p, scale, false, true));
      EXPECT_EQ(Selected(), want);
    }
    // Without Alt a selected item under the point stays selected.
    EXPECT_TRUE(editor.ClickSelectWithKeys(p, scale, false, false));
    EXPECT_EQ(Selected(), Panels{PanelOf(middle)});
    // A point only the bottom item covers.
    EXPECT_TRUE(editor.ClickSelectWithKeys(At(1, 1, scale), scale, false, true));
    EXPECT_EQ(Selected(), Panels{PanelOf(bottom)});
    // Nowhere: nothing changes.
    EXPECT_FALSE(editor.ClickSelectWithKeys(At(30, 25, scale), scale, false, true));
    EXPECT_EQ(Selected(), Panels{PanelOf(bottom)});
  }
}

TEST_F(GuiEditTest, PanelEdgesAnswerWithinTheirToleranceTopAndBottomFirst) {
  editor.SetModule(CInstHandle(shown));
  // The panel is 40 x 30 units; the tolerance is max(0.25 x scale, 3) pixels: 3 at 8, 4 at 16.
  struct Row {
    float scale, x, y;  // pixels from the panel's corner
    int edge;
  };
  const Row rows[] = {
      {8, 100, -1, 2},     {8, 100, -3, 2},     {8, 100, -3.5f, 0}, {8, 100, 240, 8},   {8, 100, 243, 8},
      {8, 100, 243.5f, 0}, {8, -2, 100, 1},     {8, -4, 100, 0},    {8, 320, 100, 4},   {8, 323, 100, 4},
      {8, 100, 100, 0},    {8, -2, -2, 2},      {8, 322, 242, 8},   {16, 200, -4, 2},   {16, 200, -4.5f, 0},
      {16, -4, 200, 1},    {16, 643, 200, 4},   {16, 644.5f, 200, 0}, {16, 300, 483, 8},
  };
  for (const Row& r : rows) {
    const PointF o = editor.PanelOrigin(r.scale);
    const PointF p(o.X + r.x, o.Y + r.y);
    EXPECT_EQ(editor.HitPanelEdge(p, r.scale), r.edge) << r.scale << ": " << r.x << ", " << r.y;
    EXPECT_EQ(editor.IsInPanel(p, r.scale), r.edge != 0 || (r.x >= 0 && r.x < 40 * r.scale && r.y >= 0 &&
                                                            r.y < 30 * r.scale))
        << r.scale << ": " << r.x << ", " << r.y;
  }
}

TEST_F(GuiEditTest, CornersAndAlignmentButtonsBelongToASingleSelection) {
  CInstCustom* a = AddItem(shown, 2, 3, 10, 8);
  CInstCustom* small = AddItem(shown, 20, 3, 2, 2);
  editor.SetModule(CInstHandle(shown));
  const float s = 8;
  EXPECT_EQ(editor.HitSelectionCorner(At(2, 3, s), s), 0);
  EXPECT_EQ(editor.HitAlignButton(At(2, 7, s), s), 0);
  editor.ClickSelect(At(5, 5, s), s);
  ASSERT_EQ(Selected(), Panels{PanelOf(a)});
  // Corners within a quarter unit, bottom right first.
  struct Corner {
    float gx, gy;
    int corner;
  };
  for (const Corner& c : {Corner{12, 11, 8}, Corner{12.25f, 10.75f, 8}, Corner{12, 3, 2}, Corner{2, 11, 4},
                          Corner{2, 3, 1}, Corner{1.75f, 3.25f, 1}, Corner{1.7f, 3, 0}, Corner{7, 3, 0}})
    EXPECT_EQ(editor.HitSelectionCorner(At(c.gx, c.gy, s), s), c.corner) << c.gx << ", " << c.gy;
  // The buttons: a unit square centred on the middle of each side.
  struct Button {
    float gx, gy;
    int edge;
  };
  for (const Button& b : {Button{1.6f, 7, 1}, Button{2.4f, 6.6f, 1}, Button{7, 2.6f, 2}, Button{12.4f, 7.4f, 4},
                          Button{6.6f, 11.4f, 8}, Button{1.4f, 7, 0}, Button{7, 7, 0}, Button{4, 3, 0}})
    EXPECT_EQ(editor.HitAlignButton(At(b.gx, b.gy, s), s), b.edge) << b.gx << ", " << b.gy;
  // An item 2 units long has no buttons; two selected items have neither buttons nor corners.
  editor.ClickSelect(At(21, 4, s), s);
  ASSERT_EQ(Selected(), Panels{PanelOf(small)});
  EXPECT_EQ(editor.HitAlignButton(At(20, 4, s), s), 0);
  EXPECT_EQ(editor.HitAlignButton(At(21, 3, s), s), 0);
  editor.ClickSelectWithKeys(At(5, 5, s), s, true, false);
  EXPECT_EQ(editor.GetSelection().size(), 2u);
  EXPECT_EQ(editor.HitSelectionCorner(At(22, 5, s), s), 0);
  EXPECT_EQ(editor.HitAlignButton(At(1.6f, 7, s), s), 0);
}

// --- Selection -----------------------------------------------------------------------------------

TEST_F(GuiEditTest, BandsSelectWhollyInsideToTheRightTouchingToTheLeftAndAddingToggles) {
  CInstCustom* a = AddItem(shown, 2, 2, 6, 6);
  CInstCustom* b = AddItem(shown, 10, 2, 6, 6);
  CInstCustom* c = AddItem(shown, 20, 2, 6, 6);
  editor.SetModule(CInstHandle(shown));
  struct Row {
    const char* what;
    float x0, y0, x1, y1;  // grid units; the band runs from the first corner to the second
    bool touching, add;
    Panels before, after;
  };
  const float s = 8;
  const std::vector<Row> rows = {
      {"right over a and half of b", 1, 1, 13, 9, false, false, {}, {PanelOf(a)}},
      {"left over a and half of b", 13, 9, 1, 1, true, false, {}, {PanelOf(a), PanelOf(b)}},
      {"left touching only b's edge", 16.5f, 1, 15.5f, 9, true, false, {PanelOf(c)}, {PanelOf(b)}},
      {"right over b, adding to c", 9, 1, 17, 9, false, true, {PanelOf(c)}, {PanelOf(c), PanelOf(b)}},
      {"right over a and b, adding, a selected", 1, 1, 17, 9, false, true, {PanelOf(a), PanelOf(c)},
       {PanelOf(c), PanelOf(b)}},
      {"left over b and c, adding, both selected", 27, 9, 15, 1, true, true, {PanelOf(b), PanelOf(c)}, {}},
      {"right over nothing", 30, 20, 35, 25, false, false, {PanelOf(a)}, {}},
  };
  for (const Row& r : rows) {
    std::vector<SGuiItemRef> before;
    for (CInstModuleGui* p : r.before) before.push_back(editor.GetItems()[SGuiItemRef::Find(editor.GetItems(), p)]);
    editor.SetSelection(before);
    const PointF from = At(r.x0, r.y0, s), to = At(r.x1, r.y1, s);
    const RectF band(from.X, from.Y, to.X - from.X, to.Y - from.Y);
    if (r.touching)
      editor.SelectTouchingRect(band, s, r.add);
    else
      editor.SelectInRect(band, s, r.add);
    EXPECT_EQ(Selected(), r.after) << r.what;
  }
}

TEST_F(GuiEditTest, ClicksSelectOneItemKeepASelectedOneAndShiftToggles) {
  CInstCustom* a = AddItem(shown, 2, 2, 6, 6);
  CInstCustom* b = AddItem(shown, 10, 2, 6, 6);
  editor.SetModule(CInstHandle(shown));
  const float s = 16;
  editor.SetHidden(true);
  EXPECT_TRUE(editor.ClickSelect(At(3, 3, s), s));
  EXPECT_FALSE(editor.IsHidden());
  EXPECT_EQ(Selected(), Panels{PanelOf(a)});
  EXPECT_TRUE(editor.ClickSelectWithKeys(At(11, 3, s), s, true, false));
  EXPECT_EQ(Selected(), (Panels{PanelOf(a), PanelOf(b)}));
  EXPECT_TRUE(editor.ClickSelect(At(11, 3, s), s));
  EXPECT_EQ(Selected(), (Panels{PanelOf(a), PanelOf(b)}));
  EXPECT_TRUE(editor.ClickSelectWithKeys(At(3, 3, s), s, true, false));
  EXPECT_EQ(Selected(), Panels{PanelOf(b)});
  EXPECT_TRUE(editor.ClickSelectWithKeys(At(3, 3, s), s, false, false));
  EXPECT_EQ(Selected(), Panels{PanelOf(a)});
  EXPECT_FALSE(editor.ClickSelect(At(30, 20, s), s));
  EXPECT_TRUE(editor.GetSelection().empty());
  // The single selected panel lies in the engine's tree.
  editor.ClickSelect(At(3, 3, s), s);
  EXPECT_EQ(editor.GetSingleSelectedPanel().inst, PanelOf(a));
  editor.ClickSelectWithKeys(At(11, 3, s), s, true, false);
  EXPECT_TRUE(editor.GetSingleSelectedPanel().IsEmpty());
}

TEST_F(GuiEditTest, AGroupReachedThroughAWirelessLinkSelectsItsItemsTogether) {
  // a and c hang below the group's receiver, b below the panel itself.
  CInstWirelessIn* receiver = AddGroupReceiver();
  CInstCustom* holder = receiver->GetParent();
  CInstCustom* a = AddItem(holder, 2, 2, 6, 6, "", receiver);
  CInstCustom* b = AddItem(shown, 10, 2, 6, 6);
  CInstCustom* c = AddItem(holder, 20, 12, 6, 6, "", receiver);
  (void)b;
  engine->UpdateWirelessReceivers();
  ASSERT_EQ(sender->GetReceivers().size(), 1u);
  editor.SetModule(CInstHandle(shown));
  ASSERT_EQ(editor.GetGroups().size(), 1u);
  EXPECT_EQ(editor.GetGroups()[0].owner, receiver);
  EXPECT_EQ(editor.GetGroups()[0].head, sender);
  EXPECT_TRUE(editor.GetGroups()[0].IsGroup());
  const float s = 8;
  // Between a and c, outside both: no group.
  EXPECT_FALSE(editor.ClickGroup(At(15, 15, s), s));
  EXPECT_TRUE(editor.GetCurrentGroup().IsEmpty());
  EXPECT_TRUE(editor.ClickGroup(At(21, 13, s), s));
  EXPECT_EQ(editor.GetCurrentGroup().owner, receiver);
  Panels expected;
  for (const SGuiItemRef& item : editor.GetItems())
    if (item.panel == PanelOf(a) || item.panel == PanelOf(c)) expected.push_back(item.panel);
  EXPECT_EQ(Selected(), expected);
  // The dirty rectangle covers the group's bounds as well as the selection and its readout.
  editor.ClickSelect(At(3, 3, s), s);
  const RectF dirty = editor.DirtyRect(s);
  const PointF o = editor.PanelOrigin(s);
  EXPECT_TRUE(dirty.Contains(RectF(o.X + 2 * s, o.Y + 2 * s, 24 * s, 16 * s)));
  EXPECT_FALSE(editor.ClickGroup(At(39, 29, s), s));
  EXPECT_TRUE(editor.GetCurrentGroup().IsEmpty());
}

// --- Geometry ------------------------------------------------------------------------------------

TEST_F(GuiEditTest, ArrowStepsMoveByAUnitAnEighthOrToTheNextWholeUnit) {
  AddItem(shown, 2.5f, 3, 6, 6);
  editor.SetModule(CInstHandle(shown));
  const float s = 16;
  EXPECT_EQ(editor.ArrowStep(1, false, false, s), PointF(0, 0) + PointF(-16, 0));  // no selection: the plain step
  editor.ClickSelect(At(4, 4, s), s);
  // The selection's place in the schematic at scale 1: x = 8 + 2 + 1 + 2.5 = 13.5, y = 10 + 1 + 3 = 14.
  struct Row {
    int direction;
    bool ctrl, shift;
    PointF step;
  };
  for (const Row& r : {Row{1, false, false, {-16, 0}}, Row{4, false, false, {16, 0}}, Row{2, false, false, {0, -16}},
                       Row{8, false, false, {0, 16}}, Row{1, true, false, {-2, 0}}, Row{8, true, true, {0, 2}},
                       Row{1, false, true, {-8, 0}}, Row{4, false, true, {8, 0}}, Row{2, false, true, {0, -16}},
                       Row{8, false, true, {0, 16}}})
    EXPECT_EQ(editor.ArrowStep(r.direction, r.ctrl, r.shift, s), r.step)
        << r.direction << " ctrl " << r.ctrl << " shift " << r.shift;
  // After the Shift step the selection stands on a whole unit.
  editor.OffsetSelection(editor.ArrowStep(4, false, true, s), s);
  EXPECT_EQ(editor.SelectionBoundsInWindow(1).X, 14.0f);
  EXPECT_EQ(editor.GetSelection()[0].GetArea().X, 3.0f);
}

TEST_F(GuiEditTest, DirtyRectCoversSelectionAndReadoutGrownByAScale) {
  AddItem(shown, 4, 6, 8, 5);
  AddItem(shown, 6, 0, 8, 2);
  editor.SetModule(CInstHandle(shown));
  EXPECT_EQ(editor.DirtyRect(8).Width, 0.0f);
  for (float s : {8.0f, 16.0f, 1.0f}) {
    SCOPED_TRACE(s);
    editor.ClickSelect(At(5, 7, s), s);
    const PointF o = editor.PanelOrigin(s);
    const float grow = std::max(s, 2.0f);
    // Selection (4, 6, 8, 5); the readout 20 x 1.4 units above it, 0.5 units apart.
    const RectF expected(o.X + 4 * s - grow, o.Y + (6 - 1.9f) * s - grow, 20 * s + 2 * grow, (5 + 1.9f) * s + 2 * grow);
    const RectF dirty = editor.DirtyRect(s);
    EXPECT_NEAR(dirty.X, expected.X, 1e-3);
    EXPECT_NEAR(dirty.Y, expected.Y, 1e-3);
    EXPECT_NEAR(dirty.Width, expected.Width, 1e-3);
    EXPECT_NEAR(dirty.Height, expected.Height, 1e-3);
    // At the panel's top the readout goes below the selection.
    editor.ClickSelect(At(7, 1, s), s);
    const RectF readout = editor.ReadoutRect(s);
    EXPECT_NEAR(readout.Y, 2.5f * s, 1e-4);
    EXPECT_TRUE(editor.DirtyRect(s).Contains(RectF(o.X + readout.X, o.Y + readout.Y, readout.Width, readout.Height)));
  }
}

TEST_F(GuiEditTest, ReadoutNamesTheSelectedItemsAndRoundsItsPlaceHalfAwayFromZero) {
  CInstCustom* a = AddItem(shown, 1.125f, 2.5f, 6, 6, "Knob");
  CInstCustom* b = AddItem(shown, 10, 4, 6, 6, "");
  CInstCustom* c = AddItem(shown, 20, 4, 6, 6, "Fader");
  editor.SetModule(CInstHandle(shown));
  const bool before = CAppSettings::Instance().m_showMeasurementsInPixels;
  struct Row {
    Panels selection;
    bool pixels;
    float scale;
    const char* text;
  };
  const Row rows[] = {
      {{}, true, 8, ""},
      {{PanelOf(a)}, true, 8, "Knob (9,20) pxl"},
      {{PanelOf(a)}, true, 16, "Knob (9,20) pxl"},
      {{PanelOf(a)}, false, 16, "Knob (1.13,2.5) sqr"},
      {{PanelOf(b)}, false, 8, "(10,4) sqr"},
      {{PanelOf(c), PanelOf(a)}, false, 8, "Fader, Knob (1.13,2.5) sqr"},
      {{PanelOf(a), PanelOf(b)}, true, 8, "Knob, (9,20) pxl"},
  };
  for (const Row& r : rows) {
    std::vector<SGuiItemRef> selection;
    for (CInstModuleGui* p : r.selection) selection.push_back(editor.GetItems()[SGuiItemRef::Find(editor.GetItems(), p)]);
    editor.SetSelection(selection);
    CAppSettings::Instance().m_showMeasurementsInPixels = r.pixels;
    EXPECT_EQ(std::string(editor.ReadoutText(r.scale).GetString()), r.text);
  }
  CAppSettings::Instance().m_showMeasurementsInPixels = before;
}

TEST_F(GuiEditTest, TheReadoutIsHitOnItsTextOnly) {
  twtest::UseTestFonts();
  AddItem(shown, 4, 6, 8, 5);
  editor.SetModule(CInstHandle(shown));
  Gdiplus::Bitmap bitmap(10, 10, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(&bitmap);
  const float s = 8;
  EXPECT_FALSE(editor.HitReadout(At(5, 5, s), s, &g));
  editor.ClickSelect(At(5, 7, s), s);
  // The readout box: 1.4 units high, 0.5 units above the selection at y = 6: 4.1 to 5.5.
  EXPECT_TRUE(editor.HitReadout(At(4.2f, 4.2f, s), s, &g));
  EXPECT_TRUE(editor.HitReadout(At(4.2f, 5.4f, s), s, &g));
  EXPECT_FALSE(editor.HitReadout(At(4.2f, 5.6f, s), s, &g));
  EXPECT_FALSE(editor.HitReadout(At(4.2f, 4.0f, s), s, &g));
  EXPECT_FALSE(editor.HitReadout(At(3.8f, 4.2f, s), s, &g));
  // Past the text's end, inside the box's 20 units.
  EXPECT_FALSE(editor.HitReadout(At(23.5f, 4.2f, s), s, &g));
}

}  // namespace
