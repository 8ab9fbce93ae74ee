// The component handle's GUI, label and properties-button hit tests, panel switches, wireless
// partners and deletion, on a real engine.
#include "catalogue/ConnectorDataType.h"
#include "engine/core/RunMode.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "tests/editor/EditorTestKit.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

// Switches the global run mode for the rest of the enclosing block. The old mode is read in the
// initialiser list, before SetRunMode overwrites it, and the destructor puts it back, so a test
// that leaves early through an ASSERT does not pass its mode on to the next test.
class RunModeScope {
 public:
  explicit RunModeScope(ERunMode mode) : m_old(RunMode) { SetRunMode(mode); }
  ~RunModeScope() { SetRunMode(m_old); }

 private:
  ERunMode m_old;
};

// Builds the two kinds of wireless end with a label and a matching float type. The tests pair an
// output with an input by giving both the same label.
class WirelessHandleTest : public EditorTest {
 protected:
  // The result belongs to module m, which need not be the root. Type 401 is the plain output; the
  // selection test passes 419 for an up-level one.
  CInstWirelessOut* Out(CInstCustom* m, const char* label, int typeId = 401) {
    auto* out = Add(m, new CInstWirelessOut(typeId, m->GetSynth(), m, 0, 0));
    out->SetLabel(label);
    out->SetInputDataType(0, CT_Float);
    return out;
  }
  CInstWirelessIn* In(CInstCustom* m, const char* label) {
    auto* in = Add(m, new CInstWirelessIn(402, m->GetSynth(), m, 0, 0));
    in->SetLabel(label);
    in->SetOutputDataType(0, CT_Float);
    return in;
  }
};

TEST_F(WirelessHandleTest, PartnersStepAroundTheListAndBackToTheComponent) {
  CInstWirelessOut* out = Out(root, "k");
  CInstWirelessIn* r1 = In(Module(root), "k");
  CInstWirelessIn* r2 = In(Module(root), "k");
  // The links between ends are read from the receiver lists, so this runs after both inputs exist
  // and carry their labels. The list then follows creation order, r1 before r2.
  engine->UpdateWirelessReceivers();
  ASSERT_EQ(out->GetReceivers(), (std::vector<CInstWirelessIn*>{r1, r2}));
  const CInstHandle h(out), a(r1), b(r2), stranger(Value(root));
  // The partners form a ring: out at position 0, r1 at 1, r2 at 2. Going back from out wraps to
  // r2, and going on from r2 wraps to out. A reference outside the ring gives null both ways and
  // position -1.
  struct Case {
    CInstHandle reference;
    CInst* next;
    CInst* previous;
    int position;
  } cases[] = {{h, r1, r2, 0}, {a, r2, out, 1}, {b, out, r1, 2}, {stranger, nullptr, nullptr, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(h.NextWirelessPartner(c.reference).inst, c.next);
    EXPECT_EQ(h.PreviousWirelessPartner(c.reference).inst, c.previous);
    // Both start with wrong values, so the checks below prove that the call writes them. They
    // describe h and not the reference, which is why they hold for the stranger too.
    int count = -1;
    bool isInput = true;
    EXPECT_EQ(h.GetWirelessPartnerPosition(c.reference, count, isInput), c.position);
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(isInput);
  }
  // A receiver's partners are its sources; a component of another type has none.
  int count = 0;
  bool isInput = false;
  // Seen from a receiver, the ring starts at the receiver itself, so the output that feeds it is
  // at position 1.
  EXPECT_EQ(a.GetWirelessPartnerPosition(h, count, isInput), 1);
  EXPECT_TRUE(isInput);
  EXPECT_EQ(a.NextWirelessPartner(a).inst, out);
  EXPECT_EQ(stranger.NextWirelessPartner(stranger).inst, nullptr);
  EXPECT_EQ(stranger.GetWirelessPartnerPosition(stranger, count, isInput), -1);
  EXPECT_EQ(count, 0);
  // Without receivers the output is its own partner.
  CInstWirelessOut* lone = Out(root, "none");
  EXPECT_EQ(CInstHandle(lone).NextWirelessPartner(CInstHandle(lone)).inst, lone);
}

TEST_F(WirelessHandleTest, RetriggeringSendsAFreshTriggerThroughLinkedEnds) {
  CInstWirelessOut* out = Out(root, "k");
  CInstCustom* m = Module(root);
  CInstWirelessIn* in = In(m, "k");
  ValueInst* sink = Value(m, 20, 0);
  engine->UpdateWirelessReceivers();
  // Unlinked ends fire nothing.
  CInstHandle(out).RetriggerWirelessOutput();
  CInstHandle(in).RetriggerWirelessInput();
  m->LinkChildren(in, 0, sink, 0);
  // Checked after the link is made, so it also shows that linking alone sends no trigger to the
  // sink.
  EXPECT_EQ(sink->triggers, 0);
  CInstHandle(in).RetriggerWirelessInput();
  EXPECT_EQ(sink->triggers, 1);
  const TriggerId first = sink->lastTrigger;
  // The output fires only once something feeds it, and with a new id each time.
  CInstHandle(out).RetriggerWirelessOutput();
  // The receiver is linked to the sink by now, but the output has no link on its own input, so the
  // count stays at 1.
  EXPECT_EQ(sink->triggers, 1);
  root->LinkChildren(Value(root, 0, 20), 0, out, 0);
  CInstHandle(out).RetriggerWirelessOutput();
  // The trigger crosses from the output in the root to the input inside m and from there to the
  // sink.
  EXPECT_EQ(sink->triggers, 2);
  EXPECT_NE(sink->lastTrigger, first);
  // Other types are left alone.
  CInstHandle(sink).RetriggerWirelessInput();
  EXPECT_EQ(sink->triggers, 2);
}

TEST_F(WirelessHandleTest, ReceiversOfASelection) {
  CInstCustom* m = Module(root);
  CInstWirelessIn* inM = In(m, "k");
  CInstWirelessIn* other = In(m, "x");
  CInstCustom* sub = Module(m);
  CInstWirelessOut* up = Out(sub, "k", 419);
  CInstWirelessOut* plain = Out(m, "k");
  CInstWirelessIn* inRoot = In(root, "k");
  std::vector<CInst*> found;
  // The module contributes its up-level output, the plain output itself; each matching input of
  // the module tree is listed once per output it matches.
  CInstHandle::CollectWirelessReceivers(CInstHandle(m), {CInstHandle(sub), CInstHandle(plain)}, found);
  // inM appears twice, once for the up-level output in sub and once for the plain output. The
  // input labelled "x" does not match, and inRoot has the right label but lies outside m.
  EXPECT_EQ(found, (std::vector<CInst*>{inM, inM}));
  found.clear();
  // A selected up-level output also reaches the inputs of the module's parent, the module's own
  // included.
  CInstHandle::CollectWirelessReceivers(CInstHandle(m), {CInstHandle(up)}, found);
  // The inputs of m come first, then those of its parent.
  EXPECT_EQ(found, (std::vector<CInst*>{inM, inRoot}));
  (void)other;
}

TEST_F(EditorTest, GuiAndPanelPointsArriveRelativeToTheComponent) {
  ProbeInst* p = Probe(root, 10, 4);
  const CInstHandle h(p);
  // The point is divided by the grid size and the component's position is taken off: (96, 40) / 8
  // = (12, 5), less (10, 4) gives the (2, 1) checked below. The panel point (88, 48) becomes (11,
  // 6) and then (1, 2).
  EXPECT_EQ(h.HitTestGui(PointF(96, 40), 8.0f), 7);
  EXPECT_TRUE(h.ContainsPanelPoint(PointF(88, 48), 8.0f));
  ASSERT_EQ(p->guiPoints.size(), 2u);
  EXPECT_FLOAT_EQ(p->guiPoints[0].X, 2.0f);
  EXPECT_FLOAT_EQ(p->guiPoints[0].Y, 1.0f);
  EXPECT_FLOAT_EQ(p->guiPoints[1].X, 1.0f);
  EXPECT_FLOAT_EQ(p->guiPoints[1].Y, 2.0f);
  // Panel points count only in the editing application.
  RunModeScope plugin(ERunMode::Vst2Plugin);
  EXPECT_FALSE(h.ContainsPanelPoint(PointF(88, 48), 8.0f));
  // The count is still 2, so in plugin mode the answer is false without the component being asked.
  EXPECT_EQ(p->guiPoints.size(), 2u);
}

TEST_F(EditorTest, LabelBoxGrowsAroundALongLabel) {
  // The bitmap only backs the Graphics object that the label calls need; its pixels are never
  // looked at.
  Gdiplus::Bitmap bitmap(4, 4);
  Gdiplus::Graphics g(&bitmap);
  ValueInst* v = Value(root, 10, 10);
  const CInstHandle h(v);
  const RectF plain = h.GetLabelRect(&g, 8.0f);
  ASSERT_GT(plain.Height, 0.0f);
  v->SetLabel("A label much wider than the component it names");
  const RectF wide = h.GetLabelRect(&g, 8.0f);
  EXPECT_GT(wide.Width, plain.Width);
  // Centred on the plain box.
  EXPECT_NEAR(wide.X + wide.Width / 2.0f, plain.X + plain.Width / 2.0f, 0.3f * wide.Height + 0.01f);
  EXPECT_FLOAT_EQ(wide.Y, plain.Y);
  const PointF centre(wide.X + wide.Width / 2.0f, wide.Y + wide.Height / 2.0f);
  EXPECT_TRUE(h.HitTestLabel(&g, centre, 8.0f));
  EXPECT_FALSE(h.HitTestLabel(&g, PointF(wide.X - 1.0f, centre.Y), 8.0f));
  EXPECT_TRUE(h.HitTestLabel(&g, PointF(wide.X, wide.Y), 8.0f));  // left and top edges inside
  RunModeScope plugin(ERunMode::Vst2Plugin);
  // This is the same point that hit above, so only the run mode can have changed the answer.
  EXPECT_FALSE(h.HitTestLabel(&g, centre, 8.0f));
  EXPECT_EQ(CInstHandle().GetLabelRect(&g, 8.0f).Width, 0.0f);
}

TEST_F(EditorTest, PanelSwitchesOfAModuleWithAFrontPanel) {
  CInstCustom* m = Module(root);
  const CInstHandle h(m);
  // Without panels: nothing is locked open, the switch is free, and every panel query is false.
  EXPECT_FALSE(h.HasPanel());
  EXPECT_TRUE(h.IsPanelLocked());
  EXPECT_TRUE(h.CanSwitchPanel());
  EXPECT_TRUE(h.LacksFrontPanel());
  EXPECT_TRUE(h.IsPanelVisible());
  // At a grid size of 8 the module's offset is 16, two grid units, while a component that is no
  // module gets 0.
  EXPECT_EQ(h.GetPanelOffset(8.0f).X, 16.0f);
  EXPECT_EQ(CInstHandle(Value(root)).GetPanelOffset(8.0f).X, 0.0f);
  EXPECT_TRUE(CInstHandle(Value(root)).IsPanelLocked());
  // Having a front panel and showing it are separate states: this child makes HasFrontPanels true,
  // but HasPanel is required only after ShowFrontPanel.
  Add(m, new CInstModuleGui(1191, engine.get(), m, 0, 0));
  EXPECT_TRUE(h.HasFrontPanels());
  EXPECT_FALSE(h.LacksFrontPanel());
  h.ShowFrontPanel();
  ASSERT_TRUE(h.HasPanel());
  h.ShowFrontPanel();  // stays shown
  ASSERT_TRUE(h.HasPanel());
  EXPECT_FALSE(h.CanSwitchPanel());
  // The edit mode unlocks the shown panel.
  EXPECT_TRUE(h.IsPanelLocked());
  h.TogglePanelEditMode();
  EXPECT_FALSE(h.IsPanelLocked());
  h.TogglePanelEditMode();
  EXPECT_TRUE(h.IsPanelLocked());
  h.SetFrontPanelEnabled(true);
  EXPECT_TRUE(h.IsFrontPanelEnabled());
  h.SetModuleFlag(true);
  EXPECT_TRUE(h.GetModuleFlag());
  // No properties panel: no button to hit.
  EXPECT_FALSE(h.HitTestPropertiesButton(PointF(0, 0), 8.0f));
}

// A component that reports its own destruction.
class DeathProbe : public ValueInst {
 public:
  // The flag must outlive the component, because the destructor writes through the pointer.
  DeathProbe(CInstCustom* parent, bool* gone) : ValueInst(parent->GetSynth(), parent, 0, 0), m_gone(gone) {}
  ~DeathProbe() override { *m_gone = true; }

 private:
  bool* m_gone;
};

TEST_F(EditorTest, DeleteDestroysARemovedComponent) {
  bool gone = false;
  auto* probe = Add(root, new DeathProbe(root, &gone));
  ValueInst* next = Value(root);
  root->LinkChildren(probe, 0, next, 0);
  const CInstHandle h(probe);
  // Removal takes the component out of the root and drops its link to next, so one child with an
  // unlinked input remains. Destruction is the separate step that follows.
  h.RemoveFromParent();
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_FALSE(next->GetInputs()[0]->HasLinks());
  h.Delete();
  // The result is read from the local flag, since the component is gone; h is not used again after
  // Delete.
  EXPECT_TRUE(gone);
  CInstHandle().Delete();
}

}  // namespace

namespace {

TEST_F(EditorTest, PropertiesButtonSitsAtTheBottomRightCorner) {
  CInstCustom* m = Module(root, 10, 10);
  Add(m, new CInstModuleGui(1192, engine.get(), m, 0, 0));
  const CInstHandle h(m);
  ASSERT_TRUE(h.HasPropertiesPanel());
  const float s = 8.0f;
  const RectF r = h.GetScaledRect(s);
  // The button is two grid units square. It ends one unit before the right edge of the component
  // and level with the bottom. At a grid size of 8 it starts 24 pixels from the right and 16 from
  // the bottom.
  const float left = r.X + r.Width - 3 * s, top = r.Y + r.Height - 2 * s;
  // The cases probe the edges: the left and top edges belong to the button, the right edge does
  // not, and 0.01 pixels beyond the left or top edge is a miss.
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{left, top, true},
               {left + 2 * s - 0.01f, top + 2 * s - 0.01f, true},
               {left - 0.01f, top + s, false},
               {left + 2 * s, top + s, false},
               {left + s, top - 0.01f, false}};
  for (const Case& c : cases) EXPECT_EQ(h.HitTestPropertiesButton(PointF(c.x, c.y), s), c.hit) << c.x << "," << c.y;
  RunModeScope plugin(ERunMode::Vst2Plugin);
  EXPECT_FALSE(h.HitTestPropertiesButton(PointF(left, top), s));
}

}  // namespace
