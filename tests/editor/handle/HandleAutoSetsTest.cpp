// The component handle's painting at an offset, the panel rectangle in pixels, the automatic
// panel-set switches, the "Properties" receivers and the wireless relinks after a rename or retype.
#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/gdiplus/classes/Matrix.h"
#include "tests/editor/EditorTestKit.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

// A component that paints one grid cell at its position and records how it was asked to paint.
class CellPainter : public ValueInst {
 public:
  CellPainter(CInstCustom* parent, int x, int y) : ValueInst(parent->GetSynth(), parent, x, y) {}
  void PaintBody(Gdiplus::Graphics* g, float scale, const Gdiplus::RectF* clip) override {
    ++paints;
    lastScale = scale;
    hadClip = clip != nullptr;
    smoothing = g->GetSmoothingMode();
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 255, 0, 0));
    g->FillRectangle(&brush, GetX() * scale, GetY() * scale, scale, scale);
  }
  int paints = 0;
  float lastScale = 0.0f;
  bool hadClip = true;
  Gdiplus::SmoothingMode smoothing = Gdiplus::SmoothingModeDefault;
};

TEST_F(EditorTest, PaintAtDrawsTheBodyShiftedBackByTheOffset) {
  auto* c = Add(root, new CellPainter(root, 3, 2));
  Gdiplus::Bitmap bitmap(32, 32);
  Gdiplus::Graphics g(&bitmap);
  g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
  // At scale 4 the cell covers pixels 12..15 x 8..11; the offset (4, 8) moves it to 8..11 x 0..3.
  CInstHandle(c).PaintAt(&g, 4.0f, PointF(4.0f, 8.0f));
  ASSERT_EQ(c->paints, 1);
  EXPECT_EQ(c->lastScale, 4.0f);
  EXPECT_FALSE(c->hadClip);
  EXPECT_NE(c->smoothing, Gdiplus::SmoothingModeNone);  // smoothed while painting
  struct Pixel {
    int x, y;
    bool painted;
  } pixels[] = {{8, 0, true}, {11, 3, true}, {7, 1, false}, {12, 1, false}, {9, 4, false}, {13, 9, false}};
  for (const Pixel& p : pixels) EXPECT_EQ(bitmap.GetPixel(p.x, p.y).GetAlpha() != 0, p.painted) << p.x << "," << p.y;
  // The graphics is left as it was found.
  Gdiplus::Matrix m;
  g.GetTransform(&m);
  EXPECT_TRUE(m.IsIdentity());
  EXPECT_EQ(g.GetSmoothingMode(), Gdiplus::SmoothingModeNone);
  CInstHandle(c).PaintAt(nullptr, 4.0f, PointF());
  CInstHandle().PaintAt(&g, 4.0f, PointF());
  EXPECT_EQ(c->paints, 1);
}

TEST_F(EditorTest, PanelRectangleIsScaledBothWays) {
  CInstCustom* m = Module(root);
  const CInstHandle h(m);
  EXPECT_EQ(h.GetPanelRect(8.0f).Width, 0.0f);  // no panel yet
  auto* panel = Add(m, new CInstModuleGui(1191, engine.get(), m, 0, 0));
  h.ShowFrontPanel();
  ASSERT_EQ(m->GetCurrentPanel(), panel);
  panel->SetBoxSize(40.0f, 30.0f);
  panel->SetAreaPos(PointF(1.5f, 2.25f));
  // Pixels at 8 per grid unit go in as grid units, position included.
  h.SetPanelRect(RectF(16.0f, 24.0f, 80.0f, 48.0f), 8.0f);
  const RectF view = panel->GetPanelViewRect();
  EXPECT_EQ(view.X, 2.0f);
  EXPECT_EQ(view.Y, 3.0f);
  EXPECT_EQ(view.Width, 10.0f);
  EXPECT_EQ(view.Height, 6.0f);
  // What comes out is the module's panel rectangle times the scale, position included.
  const RectF grid = m->GetPanelRect();
  for (float scale : {1.0f, 8.0f, 12.5f}) {
    const RectF r = h.GetPanelRect(scale);
    EXPECT_EQ(r.X, grid.X * scale) << scale;
    EXPECT_EQ(r.Y, grid.Y * scale) << scale;
    EXPECT_EQ(r.Width, grid.Width * scale) << scale;
    EXPECT_EQ(r.Height, grid.Height * scale) << scale;
  }
  EXPECT_EQ(h.GetPanelRect(8.0f).X, 12.0f);
  EXPECT_EQ(h.GetPanelRect(8.0f).Width, 80.0f);
  h.SetPanelRect(RectF(3.0f, 4.0f, 7.0f, 5.0f), 1.0f);
  EXPECT_EQ(panel->GetPanelViewRect().Width, 7.0f);
  EXPECT_EQ(panel->GetPanelViewRect().X, 3.0f);
  // A primitive has no panel.
  const CInstHandle value(Value(root));
  value.SetPanelRect(RectF(0, 0, 8, 8), 8.0f);
  EXPECT_EQ(value.GetPanelRect(8.0f).Width, 0.0f);
}

TEST_F(EditorTest, AutomaticFrontPanelSetTogglesOnAndOff) {
  CInstCustom* m = Module(root);
  const CInstHandle h(m);
  EXPECT_FALSE(h.IsAutoFrontPanelOn());
  EXPECT_TRUE(h.GetAutoFrontPanelGui().IsEmpty());
  h.ToggleAutoFrontPanel();
  ASSERT_TRUE(h.IsAutoFrontPanelOn());
  EXPECT_EQ(h.GetAutoFrontPanelGui().GetTypeId(), 1191);
  EXPECT_EQ(h.GetAutoFrontPanelWirelessIn().GetTypeId(), 402);
  EXPECT_EQ(h.GetAutoFrontPanelWirelessOut().GetTypeId(), 401);
  EXPECT_TRUE(h.GetAutoPropertiesGui().IsEmpty());  // the other set stays off
  h.ToggleAutoFrontPanel();
  EXPECT_FALSE(h.IsAutoFrontPanelOn());
  EXPECT_TRUE(h.GetAutoFrontPanelGui().IsEmpty());
  EXPECT_TRUE(h.GetAutoFrontPanelWirelessIn().IsEmpty());
  EXPECT_TRUE(h.GetAutoFrontPanelWirelessOut().IsEmpty());
  h.ToggleAutoFrontPanel();
  EXPECT_TRUE(h.IsAutoFrontPanelOn());
  // A module with a front panel of its own has no automatic one to switch.
  CInstCustom* own = Module(root);
  Add(own, new CInstModuleGui(1191, engine.get(), own, 0, 0));
  const CInstHandle ownHandle(own);
  ownHandle.ToggleAutoFrontPanel();
  EXPECT_FALSE(ownHandle.IsAutoFrontPanelOn());
  EXPECT_FALSE(own->IsAutoFrontPanelActive());
  CInstHandle(Value(root)).ToggleAutoFrontPanel();
}

TEST_F(EditorTest, AutomaticPropertiesSetTogglesOnAndOff) {
  CInstCustom* m = Module(root);
  const CInstHandle h(m);
  EXPECT_FALSE(h.IsAutoPropertiesOn());
  h.ToggleAutoPropertiesPanel();
  ASSERT_TRUE(h.IsAutoPropertiesOn());
  EXPECT_EQ(h.GetAutoPropertiesGui().GetTypeId(), 1192);
  EXPECT_EQ(h.GetAutoPropertiesWirelessOut().GetTypeId(), 401);
  EXPECT_EQ(h.GetAutoPropertiesWirelessOut().GetLabel(), CString("Properties"));
  EXPECT_TRUE(h.GetAutoFrontPanelGui().IsEmpty());
  h.ToggleAutoPropertiesPanel();
  EXPECT_FALSE(h.IsAutoPropertiesOn());
  EXPECT_TRUE(h.GetAutoPropertiesGui().IsEmpty());
  EXPECT_TRUE(h.GetAutoPropertiesWirelessOut().IsEmpty());
  CInstCustom* own = Module(root);
  Add(own, new CInstModuleGui(1192, engine.get(), own, 0, 0));
  CInstHandle(own).ToggleAutoPropertiesPanel();
  EXPECT_FALSE(own->IsAutoPropertiesActive());
}

class WirelessRelinkTest : public EditorTest {
 protected:
  CInstWirelessOut* Out(CInstCustom* m, const char* label, int type) {
    auto* out = Add(m, new CInstWirelessOut(401, m->GetSynth(), m, 0, 0));
    out->SetLabel(label);
    out->SetInputDataType(0, type);
    return out;
  }
  CInstWirelessIn* In(CInstCustom* m, const char* label, int type) {
    auto* in = Add(m, new CInstWirelessIn(402, m->GetSynth(), m, 0, 0));
    in->SetLabel(label);
    in->SetOutputDataType(0, type);
    return in;
  }
  static std::vector<CInstWirelessIn*> Receivers(CInstWirelessOut* out) { return out->GetReceivers(); }
  static std::vector<CInst*> Sources(CInstWirelessIn* in) {
    InstList sources;
    in->AppendSources(sources);
    return sources;
  }
  using Ins = std::vector<CInstWirelessIn*>;
};

TEST_F(WirelessRelinkTest, PropertiesOutputsOfAModuleUpdateAndDetachTheirReceivers) {
  CInstCustom* m = Module(root);
  CInstCustom* sub = Module(m);
  CInstWirelessIn* view = In(sub, "Properties", CT_View);
  CInstWirelessIn* number = In(sub, "Properties", CT_Float);
  CInstWirelessOut* plain = Out(m, "Properties", CT_View);
  CInstWirelessOut* floats = Out(m, "Properties", CT_Float);
  CInstWirelessOut* other = Out(m, "Other", CT_View);
  In(sub, "Other", CT_View);
  const CInstHandle h(m);
  h.ToggleAutoPropertiesPanel();
  auto* set = static_cast<CInstWirelessOut*>(h.GetAutoPropertiesWirelessOut().inst);
  ASSERT_NE(set, nullptr);
  ASSERT_TRUE(Receivers(plain).empty());
  // Only the View outputs labelled "Properties" look for their receivers again, the set's included.
  h.UpdatePropertiesReceivers();
  EXPECT_EQ(Receivers(set), Ins{view});
  EXPECT_EQ(Receivers(plain), Ins{view});
  EXPECT_TRUE(Receivers(floats).empty());
  EXPECT_TRUE(Receivers(other).empty());
  // Detaching empties those outputs on both sides and leaves the others linked.
  floats->UpdateReceivers();
  ASSERT_EQ(Receivers(floats), Ins{number});
  h.DetachPropertiesOutputs();
  EXPECT_TRUE(Receivers(set).empty());
  EXPECT_TRUE(Receivers(plain).empty());
  EXPECT_TRUE(Sources(view).empty());
  EXPECT_EQ(Receivers(floats), Ins{number});
  CInstHandle(Value(root)).UpdatePropertiesReceivers();
  CInstHandle(Value(root)).DetachPropertiesOutputs();
}

TEST_F(WirelessRelinkTest, RenamedInputMovesFromTheOldKeyToTheNew) {
  CInstWirelessOut* k = Out(root, "k", CT_Float);
  CInstWirelessOut* j = Out(root, "j", CT_Float);
  CInstWirelessIn* in = In(Module(root), "k", CT_Float);
  engine->UpdateWirelessReceivers();
  ASSERT_EQ(Receivers(k), Ins{in});
  in->SetLabel("j");
  // The old label, with the input's own type, reaches the output it leaves.
  CInstHandle(in).RelinkWireless("k");
  EXPECT_TRUE(Receivers(k).empty());
  EXPECT_EQ(Receivers(j), Ins{in});
  EXPECT_EQ(Sources(in), (std::vector<CInst*>{j}));
}

TEST_F(WirelessRelinkTest, RenamedOutputGivesItsOldKeyBackToTheOutputItShadowed) {
  CInstWirelessOut* outer = Out(root, "k", CT_Float);
  CInstCustom* m = Module(root);
  CInstWirelessOut* out = Out(m, "k", CT_Float);
  CInstCustom* sub = Module(m);
  CInstWirelessIn* onK = In(sub, "k", CT_Float);
  CInstWirelessIn* onJ = In(sub, "j", CT_Float);
  engine->UpdateWirelessReceivers();
  ASSERT_EQ(Receivers(out), Ins{onK});
  ASSERT_TRUE(Receivers(outer).empty());  // the module's own output takes over below it
  out->SetLabel("j");
  // The old label reaches the outer output with that key, which now feeds the module again.
  CInstHandle(out).RelinkWireless("k");
  EXPECT_EQ(Receivers(out), Ins{onJ});
  EXPECT_EQ(Receivers(outer), Ins{onK});
  EXPECT_EQ(Sources(onK), (std::vector<CInst*>{outer}));
}

TEST_F(WirelessRelinkTest, RetypedInputLeavesTheOutputOfItsPreviousType) {
  CInstWirelessOut* floats = Out(root, "k", CT_Float);
  CInstWirelessOut* ints = Out(root, "k", CT_Int);
  CInstWirelessIn* in = In(Module(root), "k", CT_Float);
  engine->UpdateWirelessReceivers();
  ASSERT_EQ(Receivers(floats), Ins{in});
  ASSERT_TRUE(Receivers(ints).empty());
  in->SetOutputDataType(0, CT_Int);
  ASSERT_EQ(in->GetOutputs()[0]->GetPreviousDataType(), CT_Float);
  // The previous type finds the Float output, which lets go of the input.
  const CInstHandle h(in);
  h.RelinkWirelessIfRetyped();
  EXPECT_TRUE(Receivers(floats).empty());
  EXPECT_EQ(Receivers(ints), Ins{in});
  EXPECT_EQ(Sources(in), (std::vector<CInst*>{ints}));
  // Retyped back, with the previous type given outright.
  in->SetOutputDataType(0, CT_Float);
  h.RelinkWirelessAs(CT_Int);
  EXPECT_EQ(Receivers(floats), Ins{in});
  EXPECT_TRUE(Receivers(ints).empty());
  EXPECT_EQ(Sources(in), (std::vector<CInst*>{floats}));
}

TEST_F(WirelessRelinkTest, AComponentOutsideTheSchematicRelinksNothing) {
  CInstWirelessOut* ints = Out(root, "k", CT_Int);
  CInstCustom* m = Module(root);
  engine->UpdateWirelessReceivers();
  CInstWirelessIn* late = In(m, "k", CT_Int);  // not looked for yet
  auto stray = std::make_unique<CInstWirelessIn>(402, engine.get(), m, 0, 0);
  stray->SetLabel("k");
  stray->SetOutputDataType(0, CT_Float);
  stray->SetOutputDataType(0, CT_Int);
  ASSERT_FALSE(stray->IsInSchematic());
  CInstHandle(stray.get()).RelinkWirelessIfRetyped();
  EXPECT_TRUE(Receivers(ints).empty());
  CInstHandle(late).RelinkWirelessIfRetyped();
  EXPECT_EQ(Receivers(ints), Ins{late});
  CInstHandle().RelinkWirelessIfRetyped();
  CInstHandle(root).RelinkWireless("k");  // the root has no parent to relink in
}

}  // namespace
