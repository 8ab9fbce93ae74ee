// The link hover headless on the virtual clock: which link is hovered and when not, the phase the
// panel timer drives with the readout's fade, the readout box's side by the normal, what the
// hover paints (read back from PNGs by python3), Ctrl and Shift presses, and the link menu's
// commands 17013 to 17017 with their states.
#include <cmath>
#include <sstream>

#include "editor/input/LinkHover.h"
#include "catalogue/ConnectorSymbol.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "platform/gdiplus/classes/Image.h"
#include "tests/editor/window/WindowTestKit.h"
#include "tests/support/TestSupport.h"
#include "theme/themes/Theme.h"

namespace {

class LinkHoverTest : public WindowTest {
 protected:
  void SetUp() override {
    SetConnectorThemeColourLookup(&GetSchematicThemeColour);
    WindowTest::SetUp();
    a = Value(root, 4, 4);
    b = Value(root, 40, 20);
    link = root->LinkChildren(a, 0, b, 0);
    Open();
    WindowSystem::Instance().SetFocus(W());
  }
  // A client point on the link's curve at fraction t between its ends.
  CPoint OnLink(float t = 0.5f) {
    const Gdiplus::PointF from = CInstHandle(a).GetPinPosition(1, 8.0f), to = CInstHandle(b).GetPinPosition(0, 8.0f);
    Gdiplus::PointF nearest, normal;
    CLinkHandle(link).Distance(Gdiplus::PointF(from.X + (to.X - from.X) * t, from.Y + (to.Y - from.Y) * t), 8.0f,
                               &nearest, &normal);
    const Gdiplus::PointF c = wnd->GetView().SchematicToClient(nearest);
    return CPoint(int(std::lround(c.X)), int(std::lround(c.Y)));
  }
  void TearDown() override {
    WindowTest::TearDown();
    SetConnectorThemeColourLookup(nullptr);
  }
  // A move to the point from elsewhere: the dispatch skips a move to where the last one went.
  void Hover(CPoint at) {
    HeadlessInput::MouseMove(W(), CPoint(799, 599));
    HeadlessInput::MouseMove(W(), at);
  }
  // Queues a count of the window's pixels in the area near each colour, as it shows now; Count
  // runs python3 once over all queued areas: per area, the counts in colour order.
  void Snap(const CRect& area, const std::vector<Gdiplus::ARGB>& colours, int tolerance = 24) {
    const std::string path = twtest::TempDir() + "/link-hover-" + std::to_string(queries.size()) + ".png";
    std::unique_ptr<Gdiplus::Bitmap> shot = W()->Snapshot();
    // Only the area is written: python3 reads it pixel by pixel.
    Gdiplus::Bitmap part(area.Width(), area.Height(), Gdiplus::PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&part);
      g.DrawImage(shot.get(), static_cast<float>(-area.left), static_cast<float>(-area.top));
    }
    EXPECT_EQ(part.SavePng(path), Gdiplus::Ok);
    shots.push_back(std::move(shot));
    std::string query = path + ":" + std::to_string(tolerance) + ":";
    for (size_t k = 0; k < colours.size(); ++k) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%s%08X", k ? "," : "", colours[k]);
      query += hex;
    }
    queries.push_back(query);
  }
  std::vector<std::vector<int>> Count() {
    std::vector<std::string> argv = {"python3", twtest::SourceDir() + "/tests/editor/input/png_region.py"};
    argv.insert(argv.end(), queries.begin(), queries.end());
    std::string out;
    EXPECT_EQ(twtest::RunCommand(argv, &out), 0) << out;
    std::vector<std::vector<int>> counts;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream numbers(line);
      counts.emplace_back();
      for (int n; numbers >> n;) counts.back().push_back(n);
    }
    if (counts.size() != queries.size()) ADD_FAILURE() << out;
    counts.resize(queries.size());
    for (size_t k = 0; k < shots.size(); ++k)
      if (::testing::Test::HasFailure()) twtest::KeepBitmapIfFailed(*shots[k], "window-" + std::to_string(k));
    queries.clear();
    shots.clear();
    return counts;
  }
  std::vector<std::string> queries;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> shots;
  CRect Around(CPoint p, int r) { return CRect(p.x - r, p.y - r, p.x + r + 1, p.y + r + 1); }
  CRect Client(const Gdiplus::RectF& r) {
    return CRect(int(std::ceil(r.X)) + 1, int(std::ceil(r.Y)) + 1, int(r.X + r.Width) - 1, int(r.Y + r.Height) - 1);
  }
  ValueInst* a = nullptr;
  ValueInst* b = nullptr;
  CLink* link = nullptr;
};

TEST(HoverPhaseTest, PulseAndFadeFollowThePhase) {
  struct Case {
    float phase, pulse, opacity;
  };
  const Case cases[] = {{0.0f, 0.0f, -3.0f}, {0.3f, 0.3f, 0.0f},  {0.35f, 0.35f, 0.5f}, {0.4f, 0.4f, 1.0f},
                        {1.0f, 1.0f, 1.0f},  {1.5f, 0.5f, 1.0f},  {2.0f, 0.0f, 1.0f},   {3.0f, 1.0f, 1.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(HoverPhase::Pulse(c.phase), c.pulse, 1e-5f) << c.phase;
    EXPECT_NEAR(HoverPhase::ReadoutOpacity(c.phase), c.opacity, 1e-5f) << c.phase;
  }
  // After an hour the phase comes back by half an hour, keeping its place in the pulse.
  float phase = 3599.99f;
  HoverPhase::Advance(phase);
  HoverPhase::Advance(phase);
  EXPECT_NEAR(phase, 1800.03f, 0.01f);
}

// The panel timer advances the phase by 0.02 every 20 ms from the hover's start; moving along the
// same link keeps it, another link or empty space ends it.
TEST_F(LinkHoverTest, ThePanelTimerDrivesThePhaseOfTheHoveredLink) {
  Hover(OnLink());
  ASSERT_TRUE(wnd->IsLinkHovered());
  EXPECT_EQ(wnd->GetHoveredLink(), link);
  EXPECT_EQ(wnd->GetLinkHoverState().phase, 0.0f);
  struct Step {
    int ms;
    float phase;
  };
  const Step steps[] = {{100, 0.1f}, {200, 0.3f}, {100, 0.4f}, {600, 1.0f}};
  for (const Step& s : steps) {
    Advance(s.ms);
    EXPECT_NEAR(wnd->GetLinkHoverState().phase, s.phase, 0.021f) << s.ms;
  }
  HeadlessInput::MouseMove(W(), OnLink(0.3f));
  EXPECT_TRUE(wnd->IsLinkHovered());
  EXPECT_GT(wnd->GetLinkHoverState().phase, 0.9f);
  Hover(CPoint(700, 500));
  EXPECT_FALSE(wnd->IsLinkHovered());
  EXPECT_EQ(wnd->GetLinkHoverState().phase, 0.0f);
  Advance(100);
  EXPECT_EQ(wnd->GetLinkHoverState().phase, 0.0f);
}

// A link under an unselected component is hovered, under a selected one it is not; nor while a
// connector readout is active or the left Alt key is held.
TEST_F(LinkHoverTest, NoHoverOverASelectedComponentAConnectorOrWithAlt) {
  ValueInst* over = Value(root, 0, 0);
  const CPoint at = OnLink();
  const Gdiplus::PointF s = wnd->GetView().ClientToSchematic(Gdiplus::PointF(float(at.x), float(at.y)));
  over->SetPosition(int(s.X / 8) - 1, int(s.Y / 8) - 1);
  wnd->RedrawAll();
  Hover(at);
  EXPECT_TRUE(wnd->IsLinkHovered());
  wnd->GetView().SetSelected(CInstHandle(over), true);
  Hover(CPoint(at.x + 1, at.y));
  EXPECT_FALSE(wnd->IsLinkHovered());
  wnd->GetView().ClearSelection();
  HeadlessInput::KeyDown(VK_MENU);
  Hover(at);
  EXPECT_FALSE(wnd->IsLinkHovered());
  HeadlessInput::KeyUp(VK_MENU);
  // On a's output pin the connector readout takes the mouse; the link is not hovered.
  const Gdiplus::PointF pin = wnd->GetView().SchematicToClient(CInstHandle(a).GetPinPosition(1, 8.0f));
  Hover(CPoint(int(pin.X), int(pin.Y)));
  EXPECT_TRUE(wnd->IsConnectorHovered());
  EXPECT_FALSE(wnd->IsLinkHovered());
}

// The readout box lies 20 x 12 grid units beside the marker: right of it for a normal with x 0 or
// more, left of it for a negative x; the marker is the link's point nearest the mouse.
TEST_F(LinkHoverTest, TheReadoutBoxSideFollowsTheNormal) {
  // A second link running up to the right: the normals of the two links point to either side.
  ValueInst* c = Value(root, 10, 50);
  ValueInst* d = Value(root, 60, 40);
  CLink* up = root->LinkChildren(c, 0, d, 0);
  wnd->RedrawAll();
  std::vector<float> signs;
  for (CLink* l : {link, up}) {
    const CLinkHandle h(l);
    const Gdiplus::PointF from = h.GetSourcePinPos(), to = h.GetTargetPinPos();
    Gdiplus::PointF nearest, normal;
    h.Distance(Gdiplus::PointF((from.X + to.X) * 4, (from.Y + to.Y) * 4), 8.0f, &nearest, &normal);
    const Gdiplus::PointF client = wnd->GetView().SchematicToClient(nearest);
    Hover(CPoint(int(std::lround(client.X)), int(std::lround(client.Y))));
    ASSERT_EQ(wnd->GetHoveredLink(), l);
    const CSchematicWnd::SLinkHoverState& st = wnd->GetLinkHoverState();
    signs.push_back(st.normal.X);
    const Gdiplus::RectF box = wnd->GetLinkReadoutRect();
    const Gdiplus::PointF m = wnd->GetView().SchematicToClient(st.marker);
    EXPECT_NEAR(std::hypot(st.normal.X, st.normal.Y), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(box.Width, 160.0f);
    EXPECT_FLOAT_EQ(box.Height, 96.0f);
    const float dx = st.normal.X >= 0 ? 2.0f : -22.0f;
    EXPECT_NEAR(box.X, m.X + (2 * st.normal.X + dx) * 8, 1e-3f);
    EXPECT_NEAR(box.Y, m.Y + (2 * st.normal.Y - 6) * 8, 1e-3f);
    if (st.normal.X < 0)
      EXPECT_LT(box.X + box.Width, m.X - 16.0f);
    else
      EXPECT_GT(box.X, m.X);
    // The repainted area holds the link and the box, a grid unit wider.
    const CRect r = wnd->GetLinkHoverRect();
    EXPECT_LE(r.left, int(box.X) - 7);
    EXPECT_GE(r.right, int(box.X + box.Width) + 7);
  }
  ASSERT_EQ(signs.size(), 2u);
  EXPECT_LT(signs[0] * signs[1], 0.0f);
}

// The glow pulses between the wire's colour and its highlight; the readout is drawn from 0.3 s
// in the source's type colour. Colours read back from PNGs by python3.
TEST_F(LinkHoverTest, PulseAndReadoutPixels) {
  CConnectorOut* out = a->GetOutputs()[0];
  const Gdiplus::ARGB wire = out->GetTypeColour(0.0f), glow = out->GetTypeColour(1.0f);
  const Gdiplus::ARGB box = twtest::SourceOver(out->GetTypeColour(0.75f), GetSchematicThemeValue(2).m_argb);
  // The hover draws the wire once more over the one in the picture.
  const Gdiplus::ARGB twice = twtest::SourceOver(wire, twtest::SourceOver(wire, GetSchematicThemeValue(2).m_argb));
  ASSERT_NE(wire, glow);
  const CPoint at = OnLink();
  Hover(at);
  Advance(200);  // phase 0.2: no readout yet
  const Gdiplus::RectF r = wnd->GetLinkReadoutRect();
  const CRect readout = Client(r);
  Snap(readout, {box}, 6);
  Advance(800);  // phase 1.0: the full highlight, the readout opaque
  Snap(Around(at, 3), {glow, twice}, 12);
  Snap(readout, {box}, 6);
  Advance(1000);  // phase 2.0: back at the wire's colour
  Snap(Around(at, 3), {glow, twice}, 12);
  const std::vector<std::vector<int>> n = Count();
  EXPECT_EQ(n[0][0], 0);
  EXPECT_GT(n[1][0], 3);
  EXPECT_GT(n[1][0], n[1][1]);
  EXPECT_GT(n[2][0], 100);
  EXPECT_EQ(n[3][0], 0);
  EXPECT_GT(n[3][1], 3);
}

// Ctrl shows the deletion disc at the marker; Shift on a link with bend points shows the dashed
// straight line; otherwise the bend points are marked with squares.
TEST_F(LinkHoverTest, MarkersByTheKeysHeld) {
  const CLinkHandle h(link);
  h.SetPoints({Gdiplus::PointF(40 * 8, 6 * 8)}, 8.0f);
  wnd->RedrawAll();
  const Gdiplus::ARGB straighten = GetSchematicThemeValue(585).m_argb;
  // The marks are in the wire's contrast colour, over the wire (drawn twice) or the background.
  const Gdiplus::ARGB bg = GetSchematicThemeValue(2).m_argb, wire = a->GetOutputs()[0]->GetTypeColour(0.0f);
  const Gdiplus::ARGB light = a->GetOutputs()[0]->GetTypeSecondaryColour(1.0f);
  const Gdiplus::ARGB onWire = twtest::SourceOver(light, twtest::SourceOver(wire, twtest::SourceOver(wire, bg)));
  const Gdiplus::ARGB onBackground = twtest::SourceOver(light, bg);
  // The cross over the disc, which is the glow at the start of the pulse over the background.
  const Gdiplus::ARGB onDisc = twtest::SourceOver(light, twtest::SourceOver(wire, bg));
  const Gdiplus::PointF bp = wnd->GetView().SchematicToClient(Gdiplus::PointF(320, 48));
  const CPoint bend(int(bp.X), int(bp.Y));
  Hover(OnLink(0.3f));
  ASSERT_TRUE(wnd->IsLinkHovered());
  Snap(Around(bend, 2), {onWire, onBackground}, 12);
  // The straight line from end to end passes through the middle of the pins' span.
  const Gdiplus::PointF s = CInstHandle(a).GetPinPosition(1, 8.0f), t = CInstHandle(b).GetPinPosition(0, 8.0f);
  const Gdiplus::PointF mid = wnd->GetView().SchematicToClient(Gdiplus::PointF((s.X + t.X) / 2, (s.Y + t.Y) / 2));
  const CRect middle = Around(CPoint(int(mid.X), int(mid.Y)), 24);
  Snap(middle, {straighten});
  HeadlessInput::KeyDown(VK_SHIFT);
  wnd->RedrawAll();
  Snap(middle, {straighten});
  HeadlessInput::KeyUp(VK_SHIFT);
  // Ctrl: a disc of the glow colour with a cross at the marker.
  HeadlessInput::KeyDown(VK_CONTROL);
  wnd->RedrawAll();
  const Gdiplus::PointF m = wnd->GetView().SchematicToClient(wnd->GetLinkHoverState().marker);
  const int radius = int(GetSchematicThemeValue(589).m_float * 8);
  Snap(Around(CPoint(int(m.X), int(m.Y)), radius - 1), {onDisc}, 12);
  Snap(Around(bend, 2), {onWire, onBackground}, 12);
  HeadlessInput::KeyUp(VK_CONTROL);
  const std::vector<std::vector<int>> n = Count();
  EXPECT_GE(n[0][0] + n[0][1], 3);  // the bend square
  EXPECT_EQ(n[1][0], 0);   // no straight line without Shift
  EXPECT_GT(n[2][0], 10);  // with it
  EXPECT_GT(n[3][0], 4);   // the cross
  EXPECT_EQ(n[4][0] + n[4][1], 0);  // no bend squares with Ctrl
}

// Ctrl+press deletes the hovered link, Shift+press takes all its bend points away: each one
// undoable step.
TEST_F(LinkHoverTest, CtrlAndShiftPresses) {
  const CLinkHandle h(link);
  h.SetPoints({Gdiplus::PointF(40 * 8, 6 * 8), Gdiplus::PointF(50 * 8, 10 * 8)}, 8.0f);
  const CPoint at = OnLink(0.2f);
  Hover(at);
  ASSERT_EQ(wnd->GetHoveredLink(), link);
  HeadlessInput::MouseDown(W(), at, HeadlessInput::Button::Left, MK_SHIFT);
  HeadlessInput::MouseUp(W(), at, HeadlessInput::Button::Left, MK_SHIFT);
  EXPECT_FALSE(h.HasBendPoints());
  ASSERT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  const CPoint again = OnLink();
  Hover(again);
  HeadlessInput::MouseDown(W(), again, HeadlessInput::Button::Left, MK_CONTROL);
  HeadlessInput::MouseUp(W(), again, HeadlessInput::Button::Left, MK_CONTROL);
  EXPECT_FALSE(b->GetInputAt(0)->HasLinks());
  EXPECT_FALSE(wnd->IsLinkHovered());
  EXPECT_EQ(wnd->GetHoveredLink(), nullptr);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 2u);
  wnd->GetUndoStack().Undo();
  EXPECT_TRUE(b->GetInputAt(0)->HasLinks());
  wnd->GetUndoStack().Undo();
  EXPECT_EQ(h.GetScaledBendPoints(8.0f).size(), 2u);
}

// The menu's commands act on the link hovered when the menu opened, at the mouse position then.
class LinkCommandTest : public LinkHoverTest {
 protected:
  void Command(UINT id) { W()->SendMessage(WM_COMMAND, id, 0); }
  size_t Steps() { return wnd->GetUndoStack().GetDone().size(); }
};

TEST_F(LinkCommandTest, BendPointCommandsAndTheirStates) {
  const CLinkHandle h(link);
  // Scrolled, so that the insertion point is converted through the scroll.
  wnd->GetView().SetScroll(16.0f, 8.0f, true);
  wnd->RedrawAll();
  const CPoint at = OnLink();
  Hover(at);
  CSchematicWnd::SLinkMenuStates st = wnd->GetLinkMenuStates();
  EXPECT_TRUE(st.insertEnabled);
  EXPECT_FALSE(st.removeEnabled || st.removeAllEnabled || st.straightEnabled);
  EXPECT_TRUE(st.straightChecked);  // curved, though greyed without bend points
  // Without bend points 17017, 17014 and 17016 do nothing.
  for (UINT id : {17017u, 17014u, 17016u}) Command(id);
  EXPECT_EQ(Steps(), 0u);
  EXPECT_FALSE(link->HasFlag(CLink::Straight));
  Command(17013);
  ASSERT_EQ(Steps(), 1u);
  std::vector<Gdiplus::PointF> points = h.GetScaledBendPoints(8.0f);
  ASSERT_EQ(points.size(), 1u);
  const Gdiplus::PointF where = wnd->GetView().ClientToSchematic(Gdiplus::PointF(float(at.x), float(at.y)));
  EXPECT_NEAR(points[0].X, where.X, 4.0f);
  EXPECT_NEAR(points[0].Y, where.Y, 4.0f);
  // Now a bend point lies under the mouse: insert greyed, remove enabled, the link drawn curved.
  st = wnd->GetLinkMenuStates();
  EXPECT_FALSE(st.insertEnabled);
  EXPECT_TRUE(st.removeEnabled && st.removeAllEnabled && st.straightEnabled && st.straightChecked);
  // 17014 twice: straight and back, no step recorded.
  Command(17014);
  EXPECT_TRUE(link->HasFlag(CLink::Straight));
  EXPECT_FALSE(wnd->GetLinkMenuStates().straightChecked);
  Command(17014);
  EXPECT_FALSE(link->HasFlag(CLink::Straight));
  EXPECT_EQ(Steps(), 1u);
  Command(17016);
  EXPECT_FALSE(h.HasBendPoints());
  EXPECT_EQ(Steps(), 2u);
  wnd->GetUndoStack().Undo();
  EXPECT_TRUE(h.HasBendPoints());
  Command(17017);
  EXPECT_FALSE(h.HasBendPoints());
  EXPECT_EQ(Steps(), 2u);
  wnd->GetUndoStack().Undo();
  EXPECT_EQ(h.GetScaledBendPoints(8.0f).size(), 1u);
  // 17015 deletes the link, also after the hover ended (the menu ends it as it opens).
  wnd->EndLinkHover();
  Command(17015);
  EXPECT_FALSE(b->GetInputAt(0)->HasLinks());
  wnd->GetUndoStack().Undo();
  EXPECT_TRUE(b->GetInputAt(0)->HasLinks());
}

// A link the menu named that an undo took away is not touched by a later command.
TEST_F(LinkCommandTest, ACommandForALinkNoLongerShownDoesNothing) {
  Hover(OnLink());
  wnd->EndLinkHover();
  link->Destroy();
  for (UINT id : {17013u, 17014u, 17015u, 17016u, 17017u}) Command(id);
  EXPECT_EQ(Steps(), 0u);
  EXPECT_EQ(wnd->GetHoveredLink(), nullptr);
}

// Losing the focus ends the hover.
TEST_F(LinkHoverTest, FocusLossEndsTheHover) {
  Hover(OnLink());
  Advance(100);
  ASSERT_TRUE(wnd->IsLinkHovered());
  WindowSystem::Instance().SetFocus(host);
  EXPECT_FALSE(wnd->IsLinkHovered());
  EXPECT_EQ(wnd->GetLinkHoverState().phase, 0.0f);
}

}  // namespace
