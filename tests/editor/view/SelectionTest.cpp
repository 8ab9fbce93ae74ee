// The schematic view's selection: toggling, the two-pass hit tests, rectangles, long-label boxes,
// bounds with the action bar, and the action bar's offers, names and layout.
#include <chrono>

#include "editor/handle/LinkHandle.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/SchematicContents.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

// Everything is measured at a zoom of 8, so one grid unit is 8 pixels. Components are placed in
// grid units, while boxes, clicks and hit points are in pixels.
class SelectionTest : public ViewTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first, because it hands the engine to the view and the next line
    // already uses root.
    ViewTest::SetUp();
    root->SetZoom(8.0f);
  }
  static PointF Centre(const RectF& r) { return PointF(r.X + r.Width / 2.0f, r.Y + r.Height / 2.0f); }
  // The 8 here must match the zoom set in SetUp, otherwise boxes and view coordinates would no
  // longer share one scale.
  RectF Box(CInst* inst) const { return CInstHandle(inst).GetScaledRect(8.0f); }
  std::vector<CInst*> Selected() const { return view.GetSelectedInsts(); }
};

TEST_F(SelectionTest, TogglingKeepsTheOrderOfSelection) {
  ValueInst* a = Value(root, 0, 0);
  ValueInst* b = Value(root, 20, 0);
  ValueInst* c = Value(root, 40, 0);
  view.SetSelected(CInstHandle(a), true);
  view.SetSelected(CInstHandle(b), true);
  // Toggling removes a, which was selected, and leaves b in place.
  view.ToggleSelected(CInstHandle(a));
  EXPECT_EQ(Selected(), (std::vector<CInst*>{b}));
  // With true the handles are toggled one by one: b goes out and c comes in, so only c is left.
  view.SelectHandles({CInstHandle(b), CInstHandle(c)}, true);
  EXPECT_EQ(Selected(), (std::vector<CInst*>{c}));
  // Without the flag the list replaces the selection, so c is dropped and a and b stand in the
  // order given.
  view.SelectHandles({CInstHandle(a), CInstHandle(b)});
  EXPECT_EQ(Selected(), (std::vector<CInst*>{a, b}));
  // A click on empty space changes nothing, with or without toggling.
  view.SelectAt(4000, 4000, true);
  view.SelectAt(4000, 4000, false);
  EXPECT_EQ(Selected(), (std::vector<CInst*>{a, b}));
  const PointF onC = Centre(Box(c));
  // A plain click on a component replaces the selection, here {a, b} by {c}. The toggling click on
  // the same point below then takes c out again and leaves nothing.
  view.SelectAt(static_cast<int>(onC.X), static_cast<int>(onC.Y), false);
  EXPECT_EQ(Selected(), (std::vector<CInst*>{c}));
  view.SelectAt(static_cast<int>(onC.X), static_cast<int>(onC.Y), true);
  EXPECT_TRUE(Selected().empty());
  // Only the fact that selecting resets the window's GUI editing is tested. The number of resets
  // is left open on purpose of the comparison with 0.
  EXPECT_GT(window.guiResets, 0);
}

// Two components share one place, so the order in which the passes run decides which of them is
// hit. The one added last lies on top, but a selected one wins even when it is covered.
TEST_F(SelectionTest, HitTestsTrySelectedComponentsFirstThenTheTopmostChild) {
  ValueInst* under = Value(root, 10, 10);
  ValueInst* over = Value(root, 10, 10);
  CInstCustom* module = Module(root, 40, 10);
  const PointF p = Centre(Box(under));
  CInstHandle hit;
  ASSERT_TRUE(view.HitTestComponent(p, hit));
  EXPECT_EQ(hit.inst, over);
  view.SetSelected(CInstHandle(under), true);
  ASSERT_TRUE(view.HitTestComponent(p, hit));
  EXPECT_EQ(hit.inst, under);
  // Right and bottom edges lie outside.
  const RectF r = Box(over);
  EXPECT_FALSE(view.HitTestComponent(PointF(r.X + r.Width, r.Y + 1), hit));
  // The left and top edges belong to the box, so its very first corner is a hit. Together with the
  // miss above this makes the box half-open, and neighbours that touch never both claim a point.
  EXPECT_TRUE(view.HitTestComponent(PointF(r.X, r.Y), hit));
  // A label is hit beside the component.
  under->SetLabel("a label that reaches far beyond its component");
  // The tiny bitmap only supplies a Graphics to measure the label's text with; nothing is drawn on
  // it.
  Gdiplus::Bitmap bitmap(2, 2);
  Gdiplus::Graphics g(&bitmap);
  const RectF label = CInstHandle(under).GetLabelRect(&g, 8.0f);
  const PointF onLabel(label.X + 2.0f, label.Y + label.Height / 2.0f);
  // The point must lie left of the component's box. Otherwise the hit below could come from the
  // box and would prove nothing about the label.
  ASSERT_LT(onLabel.X, r.X);
  ASSERT_TRUE(view.HitTestComponent(onLabel, hit));
  EXPECT_EQ(hit.inst, under);
  // Outside the editing application only modules are hit.
  SetRunMode(ERunMode::Vst2Plugin);
  // The run mode outlives this block, so it has to be set back. The checks up to there are EXPECT
  // and not ASSERT, because a failing ASSERT would return and leave the wrong mode behind.
  EXPECT_FALSE(view.HitTestComponent(p, hit));
  EXPECT_FALSE(view.HitTestComponent(onLabel, hit));
  EXPECT_TRUE(view.HitTestComponent(Centre(Box(module)), hit));
  SetRunMode(ERunMode::Editor);
  // This looks at the handle written by the last hit test above, the one at the module's centre.
  // It waits until the editor mode is back.
  EXPECT_EQ(hit.inst, module);
}

// Both components lie on the same spot, so their second pins coincide and the topmost component
// must win. At the centre both boxes are under the point but no pin is, so the search passes both
// and fails.
TEST_F(SelectionTest, ConnectorHitsGoOnPastComponentsWithoutAPinThere) {
  ValueInst* a = Value(root, 10, 10);
  ValueInst* b = Value(root, 10, 10);
  const CInstHandle ha(a);
  const RectF pin = ha.GetPinRect(1, 8.0f);
  CInstHandle hit;
  // The start value 7 is neither of the expected results, so both 1 and -1 below must have been
  // written by the hit test.
  int pinHit = 7;
  ASSERT_TRUE(view.HitTestConnector(PointF(pin.X + 1, pin.Y + 1), hit, pinHit));
  EXPECT_EQ(hit.inst, b);  // the topmost one with a pin there
  EXPECT_EQ(pinHit, 1);
  EXPECT_FALSE(view.HitTestConnector(Centre(Box(a)), hit, pinHit));
  EXPECT_EQ(pinHit, -1);
}

// The flag chooses the rule: true asks for components that lie wholly inside the rectangle, false
// for those that overlap it.
TEST_F(SelectionTest, RectanglesFindWholeOrOverlappingComponents) {
  ValueInst* a = Value(root, 10, 10);
  ValueInst* b = Value(root, 40, 10);
  const RectF ra = Box(a), rb = Box(b);
  EXPECT_EQ(view.FindComponentsInRect(ra, true).size(), 1u);  // edges may touch
  // A rectangle that only touches b's left edge does not overlap it.
  const RectF touching(ra.X, ra.Y, rb.X - ra.X, ra.Height);
  const HandleList over = view.FindComponentsInRect(touching, false);
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].inst, a);
  // The rectangle covers both components, and they are selected in the order in which they were
  // added.
  view.SelectTouchingRect(RectF(0, 0, 1000, 1000), false);
  EXPECT_EQ(Selected(), (std::vector<CInst*>{a, b}));
}

TEST_F(SelectionTest, LongLabelsTakeTheTextAfterTheMarker) {
  ProbeInst* p = Probe(root, 20, 20);
  const CInstHandle h(p);
  ASSERT_NE(h.InsertInput(0), nullptr);  // two inputs, then the output
  // The empty name keeps pin 0 from adding to the input bounds, so the bounds of both inputs must
  // equal the box of pin 1 alone.
  h.SetPinName(0, "");
  // The doubled backslash puts a backslash and the letter n into the name, not a line break. These
  // two characters are the marker, and only the text behind them is measured.
  h.SetPinName(1, "Cut\\nCutoff frequency");
  h.SetPinName(2, "Out\\n");
  const RectF second = view.GetConnectorLabelRect(h, 1);
  EXPECT_EQ(view.GetInputLabelsBounds(h).Width, second.Width);
  EXPECT_EQ(view.GetInputLabelsBounds(h).X, second.X);
  // The same text named plainly gives the same box; nothing after the marker reads "New Name".
  h.SetPinName(1, "Cutoff frequency");
  EXPECT_EQ(view.GetConnectorLabelRect(h, 1).Width, second.Width);
  const RectF out = view.GetConnectorLabelRect(h, 2);
  h.SetPinName(2, "New Name");
  EXPECT_EQ(view.GetConnectorLabelRect(h, 2).Width, out.Width);
  // Inputs end 1.14 grid units left of the pin, outputs start 1.14 right of it; both reach one grid
  // unit above it.
  const PointF in = h.GetPinPosition(1, 8.0f), o = h.GetPinPosition(2, 8.0f);
  // At 8 pixels per grid unit the gap is 1.14 * 8 = 9.12 pixels. The input label is tied to the
  // pin by its right edge, the output label by its left edge, so longer text grows away from the
  // component.
  EXPECT_NEAR(second.X + second.Width, in.X - 1.14f * 8.0f, 1e-3);
  EXPECT_NEAR(out.X, o.X + 1.14f * 8.0f, 1e-3);
  EXPECT_NEAR(second.Y, in.Y - 8.0f, 1e-3);
  // A component whose pins were not renamed here has no output label to show, and its bounds have
  // no width.
  EXPECT_EQ(view.GetOutputLabelsBounds(CInstHandle(Value(root))).Width, 0.0f);
}

// One link runs between the two selected components and one leads out of the selection to c. That
// difference decides whether a bend point moves along.
TEST_F(SelectionTest, OnlyTheFirstSelectedIsResizedAndMovesCarryBendPoints) {
  ProbeInst* a = Probe(root, 10, 10);
  ProbeInst* b = Probe(root, 30, 10);
  ValueInst* c = Value(root, 60, 10);
  CLink* inner = root->LinkChildren(a, 0, b, 0);
  CLink* outer = root->LinkChildren(b, 0, c, 0);
  // Bend points are given in pixels at the zoom passed with them, so the checks below must read
  // them back at 8 as well.
  CLinkHandle(inner).SetPoints({PointF(200, 100)}, 8.0f);
  CLinkHandle(outer).SetPoints({PointF(400, 100)}, 8.0f);
  view.SelectHandles({CInstHandle(a), CInstHandle(b)});
  // The resize goes to a alone because it was selected first; b records no size.
  view.ResizeSelectionBy(16.0f, 8.0f);
  EXPECT_EQ(a->sizes.size(), 1u);
  EXPECT_TRUE(b->sizes.empty());
  // 16 and 8 pixels are 2 and 1 grid units: a goes from x 10 to 12 and b from y 10 to 11. The bend
  // of the inner link moves from 200 to 216, while the outer one stays at 400 because c is not
  // selected.
  view.MoveSelectionBy(PointF(16.0f, 8.0f));
  EXPECT_EQ(a->GetX(), 12);
  EXPECT_EQ(b->GetY(), 11);
  EXPECT_EQ(CLinkHandle(inner).GetScaledBendPoints(8.0f)[0].X, 216.0f);
  EXPECT_EQ(CLinkHandle(outer).GetScaledBendPoints(8.0f)[0].X, 400.0f);
  const RectF moved = view.GetHandlesBounds(view.GetSelection(), false, false, false);
  // The insert point is in grid units, unlike the bounds: four units to the right of the
  // selection's right edge, level with its top.
  EXPECT_EQ(view.GetInsertPoint().X, (moved.X + moved.Width) / 8.0f + 4.0f);
  EXPECT_EQ(view.GetInsertPoint().Y, moved.Y / 8.0f);
}

TEST_F(SelectionTest, BoundsReachOverTheActionBarAndTheLinks) {
  ValueInst* a = Value(root, 10, 10);
  ValueInst* b = Value(root, 60, 40);
  CLink* link = root->LinkChildren(a, 0, b, 0);
  // With nothing selected there is no overlay, even when links are asked for.
  EXPECT_EQ(view.GetOverlayBounds(true).Width, 0.0f);
  view.SetSelected(CInstHandle(a), true);
  const RectF frame = view.GetSelectionBounds(true, false, false);
  EXPECT_EQ(frame.X, Box(a).X);
  const float g = 8.0f, quarter = g / 4.0f;
  const RectF overlay = view.GetOverlayBounds(false);
  const float n = static_cast<float>(view.GetAvailableActions().size());
  EXPECT_EQ(overlay.X, frame.X - quarter);
  // The lower limit is 2 * 8 + 3 for the bar plus two margins of 2 pixels, 23 pixels below the
  // frame. It is a lower bound, so the overlay may reach further.
  EXPECT_GE(overlay.Y + overlay.Height, frame.Y + frame.Height + 2 * g + 3 + 2 * quarter);
  // The bar takes 20 pixels plus 16 for each offered action. With three actions it reaches 68
  // pixels to the right of the frame's left edge.
  EXPECT_GE(overlay.X + overlay.Width, frame.X + 2.5f * g + n * 2 * g);
  const RectF withLinks = view.GetOverlayBounds(true);
  const RectF linkBox = CLinkHandle(link).GetBounds(g);
  EXPECT_GE(withLinks.X + withLinks.Width, linkBox.X + linkBox.Width);
  // Attached links widen the plain bounds; internal ones only when both ends are in the list.
  EXPECT_GT(view.GetSelectionBounds(false, false, true).Width, frame.Width);
  EXPECT_EQ(view.GetSelectionBounds(true, false, false).Width, frame.Width);
}

// The offers depend on how many components are selected, whether modules are among them and
// whether a module shows a panel. The expected lists are also in the order of the buttons.
TEST_F(SelectionTest, ActionBarOffersFollowTheSelection) {
  ValueInst* v = Value(root, 10, 10);
  CInstCustom* plain = Module(root, 30, 10);
  CInstCustom* paneled = Module(root, 50, 10);
  // The GUI module inside, together with the shown front panel, is what sets this module apart
  // from the plain one. Its offers then include minimising, showing in the parent and editing the
  // panel.
  Add(paneled, new CInstModuleGui(1191, engine.get(), paneled, 0, 0));
  CInstHandle(paneled).ShowFrontPanel();
  using K = std::vector<SelectionAction>;
  // Comparing the rows shows the rules. Naming and moving into the module appear for a single
  // component only, linking appears for the pairs, and a module in the selection brings in the
  // toolbox.
  struct Case {
    HandleList selection;
    K offered;
  } cases[] = {
      {{}, {}},
      {{CInstHandle(v)}, {SA_Delete, SA_SetName, SA_MakeModule}},
      {{CInstHandle(v), CInstHandle(plain)}, {SA_Delete, SA_MakeModule, SA_LinkSelected, SA_AddToToolbox}},
      {{CInstHandle(plain)},
       {SA_Delete, SA_SetName, SA_MoveIntoModule, SA_MakeModule, SA_AddToToolbox, SA_EnableProperty,
        SA_ToggleFrontPanel, SA_CreateStandalone}},
      {{CInstHandle(paneled)},
       {SA_Delete, SA_SetName, SA_MoveIntoModule, SA_MakeModule, SA_AddToToolbox, SA_EnableProperty, SA_ToggleMinimize,
        SA_ToggleShowInParent, SA_ToggleEditPanel, SA_CreateStandalone, SA_FocusMode}},
      {{CInstHandle(v), CInstHandle(paneled)},
       {SA_Delete, SA_MakeModule, SA_LinkSelected, SA_AddToToolbox, SA_ToggleShowInParent, SA_ToggleEditPanel}},
  };
  for (const Case& c : cases) {
    // Selecting replaces the previous case's selection, so the cases do not depend on each other.
    view.SelectHandles(c.selection);
    EXPECT_EQ(view.GetAvailableActions(), c.offered) << c.selection.size();
    for (size_t i = 0; i < c.offered.size(); ++i) EXPECT_EQ(view.GetActionAt(static_cast<int>(i)), c.offered[i]);
    // One index past the last button gives -1, also for the empty selection, where that index is
    // 0.
    EXPECT_EQ(view.GetActionAt(static_cast<int>(c.offered.size())), -1);
  }
  // The edit-panel and show-in-parent switches act on every selected module at once.
  view.SelectHandles({CInstHandle(v), CInstHandle(paneled)});
  // The panel starts locked. The first switch unlocks it and the second locks it again, and the
  // value component beside it, which has no panel, does not get in the way.
  EXPECT_TRUE(view.SelectionHasLockedPanel());
  view.ToggleSelectionPanelEdit();
  EXPECT_FALSE(view.SelectionHasLockedPanel());
  view.ToggleSelectionPanelEdit();
  EXPECT_TRUE(view.SelectionHasLockedPanel());
  // The starting state is read, not assumed; the test only demands that the switch reverses it.
  const bool shown = view.SelectionShowsInParent();
  view.ToggleSelectionShowInParent();
  EXPECT_NE(view.SelectionShowsInParent(), shown);
}

// Both tables are indexed by the action's value and read up to SA_Count. A new action needs an
// entry in each, at the place of its value.
TEST_F(SelectionTest, ActionNamesHintsAndLayout) {
  const char* names[] = {"Delete",           "Set Name",        "Move Into Module",   "Make Module",
                         "Link Selected",    "Add to Toolbox",  "Enable Property",    "Toggle Front Panel",
                         "Toggle Minimize",  "Toggle Show in Parent", "Toggle Edit Panel", "Create VST/VSTi",
                         "Create Standalone", "Focus Mode"};
  const int hints[] = {17053, 17060, 17057, 17056, 17052, 17051, 17044, 17040, 17039, 17046, 17038, 17035, 17034, 17074};
  for (int kind = 0; kind < SA_Count; ++kind) {
    EXPECT_EQ(CSchematicView::GetSelectionActionName(kind), CString(names[kind]));
    EXPECT_EQ(CSchematicView::GetSelectionActionHintId(kind), hints[kind]);
  }
  // Values just outside the range on either side get an empty name or the hint 0.
  EXPECT_TRUE(CSchematicView::GetSelectionActionName(SA_Count).IsEmpty());
  EXPECT_EQ(CSchematicView::GetSelectionActionHintId(-1), 0);

  ValueInst* v = Value(root, 10, 10);
  EXPECT_EQ(view.HitTestActionBar(PointF(0, 0)), -1);
  view.SetSelected(CInstHandle(v), true);
  const float g = 8.0f;
  const RectF f = view.GetSelectionBounds(true, false, false);
  // One pixel under the frame lies inside the button row, so only x decides in the hits below.
  const float below = f.Y + f.Height + 1.0f;
  EXPECT_EQ(view.HitTestActionBar(PointF(f.X + g / 2 - 0.01f, below)), -1);
  // The first button starts 4 pixels right of the frame's left edge and a button is 16 wide.
  // Button 1 therefore starts at 20, and three buttons end at 4 + 48 = 52, which is already
  // outside.
  EXPECT_EQ(view.HitTestActionBar(PointF(f.X + g / 2, below)), 0);
  EXPECT_EQ(view.HitTestActionBar(PointF(f.X + g / 2 + 2 * g, below)), 1);
  EXPECT_EQ(view.HitTestActionBar(PointF(f.X + g / 2 + 6 * g, below)), -1);  // three buttons
  // Given no frame, the bar places itself by the current selection, directly under its bounds. It
  // is 20 + 48 = 68 pixels wide and 18 high.
  const RectF bar = view.GetActionBarRect(nullptr);
  EXPECT_EQ(bar.Width, 2.5f * g + 3 * 2 * g);
  EXPECT_EQ(bar.Height, 2 * g + 2);
  EXPECT_EQ(bar.Y, f.Y + f.Height);
}

}  // namespace

namespace {

// The bar drawn on black under one selected component: filled in the bar's colour between the
// buttons, each icon drawn inside its button, a hovered button on its own background.
TEST_F(SelectionTest, ActionBarPicture) {
  ValueInst* v = Value(root, 2, 2);
  view.SetSelected(CInstHandle(v), true);
  const RectF frame = view.GetSelectionBounds(true, false, false);
  const RectF bar = view.GetActionBarRect(&frame);
  // The margin of 40 keeps the probe 20 pixels to the right of the bar inside the bitmap.
  Gdiplus::Bitmap bitmap(static_cast<int>(bar.X + bar.Width + 40), static_cast<int>(bar.Y + bar.Height + 40));
  Gdiplus::Graphics g(&bitmap);
  g.Clear(Gdiplus::Color(0xff000000));
  // The last argument hovers button 1, while the icon is probed on button 0, so the hover
  // background does not affect that comparison.
  view.DrawActionBar(&g, frame, 1);
  auto pixel = [&bitmap](float x, float y) {
    Gdiplus::Color c;
    bitmap.GetPixel(static_cast<int>(x), static_cast<int>(y), &c);
    return c.GetValue();
  };
  const float gs = 8.0f;
  // Outside the bar: untouched; inside, between the first button and the bar's left edge: filled.
  EXPECT_EQ(pixel(bar.X + bar.Width + 20, bar.Y + 4), 0xff000000u);
  EXPECT_NE(pixel(bar.X + gs / 4, bar.Y + bar.Height / 2), 0xff000000u);
  // The cross of "Delete" passes through its button's centre.
  const RectF b0 = view.GetActionButtonRect(0, &frame);
  // The reference pixel is taken near the left edge of the same button. The centre must differ
  // from it, which shows the icon without fixing its colour.
  const uint32_t between = pixel(b0.X + 2, b0.Y + b0.Height / 2);
  EXPECT_NE(pixel(b0.X + b0.Width / 2, b0.Y + b0.Height / 2), between);
  // Unknown kinds draw nothing.
  Gdiplus::Bitmap empty(20, 20);
  Gdiplus::Graphics e(&empty);
  e.Clear(Gdiplus::Color(0xffffffff));
  view.DrawActionButton(&e, SA_Count, RectF(0, 0, 16, 16), true);
  Gdiplus::Color c;
  empty.GetPixel(8, 8, &c);
  EXPECT_EQ(c.GetValue(), 0xffffffffu);
}

}  // namespace

namespace {

// A window that notes whether the first selected component was highlighted when asked to repaint
// the selection's area.
class FlashWindow : public RecordingWindow {
 public:
  void RebuildBackBuffer() override { ++rebuilds; }
  // This runs in the middle of the flash and catches a highlight that is gone once the call
  // returns. It needs a view that is set and a selection that is not empty.
  void RedrawSelectionArea() override { highlighted = view->GetSelection().front().highlight; }
  CSchematicView* view = nullptr;
  int rebuilds = 0;
  bool highlighted = false;
};

TEST_F(SelectionTest, FlashHighlightsTheFirstSelectedForAMoment) {
  FlashWindow flash;
  CSchematicView flashing(&flash);
  flashing.SetEngine(engine.get());
  // The view needs its window when it is built, so the window can learn of the view only
  // afterwards, and before the first flash.
  flash.view = &flashing;
  flashing.FlashSelection();  // nothing selected: nothing happens
  EXPECT_EQ(flash.rebuilds, 0);
  flashing.SetSelected(CInstHandle(Value(root)), true);
  const auto start = std::chrono::steady_clock::now();
  flashing.FlashSelection();
  // The flash holds the caller for at least 150 milliseconds; by the time it returns, the
  // highlight is off again.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  EXPECT_EQ(flash.rebuilds, 1);
  EXPECT_TRUE(flash.highlighted);
  EXPECT_FALSE(flashing.GetSelection().front().highlight);
  EXPECT_EQ(flash.redraws, 1);
}

// Plain components count as the same kind by type, modules by what they contain. So the second
// value and m2 drop out, while m3 stays because it holds a value. The first of each kind is kept,
// in child order.
TEST_F(SelectionTest, DistinctKindsKeepOnePerTypeAndPerStructure) {
  CInstCustom* group = Module(root);
  ValueInst* v1 = Value(group, 0, 0);
  Value(group, 10, 0);
  CInstCustom* m1 = Module(group, 20, 0);
  CInstCustom* m2 = Module(group, 40, 0);  // the same empty structure as m1
  CInstCustom* m3 = Module(group, 60, 0);
  Value(m3);
  // One module stands for its children.
  const HandleList kinds = view.CollectDistinctKinds({CInstHandle(group)});
  std::vector<CInst*> insts;
  for (const CInstHandle& h : kinds) insts.push_back(h.inst);
  EXPECT_EQ(insts, (std::vector<CInst*>{v1, m1, m3}));
  (void)m2;
}

}  // namespace

namespace {

// Two modules differ only in their keep-open flag, and only the clear that is asked to close
// panels may tell them apart.
TEST_F(SelectionTest, ClearingClosesPropertiesPanelsNotKeptOpen) {
  CInstCustom* kept = Module(root, 10, 10);
  CInstCustom* closed = Module(root, 40, 10);
  for (CInstCustom* m : {kept, closed}) {
    Add(m, new CInstModuleGui(1192, engine.get(), m, 0, 0));
    CInstHandle(m).ShowPropertiesPanel();
    // Both panels must really be open here, or the closed one at the end would pass without
    // anything having been closed.
    ASSERT_TRUE(CInstHandle(m).IsShowingPropertiesPanel());
  }
  view.SelectHandles({CInstHandle(kept), CInstHandle(closed)});
  EXPECT_FALSE(view.IsSingleSelectionShowingProperties());
  // This turns the flag off for both selected modules; the next line sets it again for kept alone.
  view.SetSelectionKeepPropertiesOpen(false);
  CInstHandle(kept).SetModuleFlag(true);
  view.ClearSelection(false);  // a plain clear closes nothing
  EXPECT_TRUE(CInstHandle(closed).IsShowingPropertiesPanel());
  // The plain clear emptied the selection, so both must be selected again: the closing clear works
  // on what is selected.
  view.SelectHandles({CInstHandle(kept), CInstHandle(closed)});
  view.ClearSelection(true);
  EXPECT_TRUE(view.GetSelection().empty());
  EXPECT_TRUE(CInstHandle(kept).IsShowingPropertiesPanel());
  EXPECT_FALSE(CInstHandle(closed).IsShowingPropertiesPanel());
  EXPECT_TRUE(view.IsShowingSelection());
}

}  // namespace
