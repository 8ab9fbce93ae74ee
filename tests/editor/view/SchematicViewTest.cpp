// The schematic view on a real engine: scroll and zoom of the shown module, conversions, the
// placing rules, taking components out and putting them back, the selection.
#include <set>
#include <sstream>

#include "catalogue/ConnectorDataType.h"
#include "editor/view/SchematicView.h"
#include "editor/view/SchematicViewWindow.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/SchematicContents.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/WindowMessages.h"
#include "tests/editor/view/ViewTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

using Gdiplus::PointF;

TEST_F(ViewTest, ScrollAndZoomStayWithinTheExtent) {
  root->SetZoom(8.0f);
  EXPECT_TRUE(view.SetScroll(-5.0f, 9000.0f, true));
  PointF s;
  view.GetScroll(s);
  EXPECT_EQ(s.X, 0.0f);
  EXPECT_EQ(s.Y, 8152.0f);
  EXPECT_FALSE(view.SetScroll(0.0f, 8152.0f, true));
  EXPECT_TRUE(view.SetScroll(10.4f, 20.6f, false));
  view.GetScroll(s);
  EXPECT_EQ(s.X, 10.0f);
  EXPECT_EQ(s.Y, 21.0f);
  EXPECT_EQ(view.ClientToSchematic(PointF(5, 5)).Y, 26.0f);
  EXPECT_EQ(view.SchematicToClient(PointF(10, 21)).X, 0.0f);
  view.SetInsertPoint(PointF(6, 3));
  EXPECT_EQ(view.GetInsertPoint().X, 2.0f);
  EXPECT_EQ(view.GetInsertPoint().Y, 3.0f);
  for (auto [asked, stored] : {std::pair{0.4f, 1.0f}, std::pair{12.6f, 13.0f}, std::pair{8.0f, 8.0f}}) {
    view.SetGridSize(asked, true);
    EXPECT_EQ(view.GetGridSize(), stored) << asked;
  }
  // From a grid size at the default zoom or above, the window zooms about its centre.
  EXPECT_EQ(window.zooms, (std::vector<float>{8.0f, 13.0f}));
  EXPECT_EQ(window.redraws, 1);
  view.ZoomAt(PointF(-30.4f, 7.0f), 20.2f);
  view.GetScroll(s);
  EXPECT_EQ(view.GetGridSize(), 20.0f);
  EXPECT_EQ(s.X, -30.0f);  // not clamped
  view.ResetZoom();
  view.GetScroll(s);
  EXPECT_EQ(view.GetGridSize(), 8.0f);
  EXPECT_EQ(s.X, 0.0f);
  CSchematicView detached(nullptr);
  EXPECT_FALSE(detached.SetScroll(1, 1, true));
  EXPECT_EQ(detached.CanAddPrimitive(1), 0);
}

TEST_F(ViewTest, PlacingRules) {
  CInstCustom* m = Module(root);
  CInstCustom* other = Module(root);
  struct Case {
    CInstCustom* shown;
    int16_t type;
    int answer;
  };
  const Case before[] = {{root, 138, 0}, {m, 138, -1}, {root, 419, 0}, {m, 139, -1}, {root, 190, 0},
                         {m, 190, 1},    {root, 170, 0}, {m, 170, 1},   {m, 1191, 1},  {m, 1192, 1},
                         {m, 453, 1},    {root, 6, 1},   {m, 1072, 1},  {m, 1, -1}};
  for (const Case& c : before) {
    Show(c.shown);
    EXPECT_EQ(view.CanAddPrimitive(c.type), c.answer) << c.type << (c.shown == root ? " in the root" : "");
  }
  Show(m);
  for (int16_t type : {190, 6, 453}) {
    CInst* placed = m->CreateChildAt(16.0f, 16.0f, type, 8.0f);
    ASSERT_NE(placed, nullptr) << type;
  }
  for (auto [type, answer] : {std::pair<int16_t, int>{190, 0}, {6, 0}, {453, 0}}) EXPECT_EQ(view.CanAddPrimitive(type), answer) << type;
  Show(other);
  EXPECT_EQ(view.CanAddPrimitive(190), 1);  // another module may have its own preset manager
  EXPECT_EQ(view.CanAddPrimitive(6), 0);    // one VST MIDI input per schematic
}

TEST_F(ViewTest, PlacedPrimitivesStayWithinTheExtent) {
  root->SetZoom(8.0f);
  const CInstHandle left = view.AddPrimitiveAt(PointF(0, -50), 240, nullptr);
  ASSERT_FALSE(left.IsEmpty());
  EXPECT_EQ(left.inst->GetX(), 1);  // one grid unit from the edge
  EXPECT_EQ(left.inst->GetY(), 0);
  const CInstHandle far = view.AddPrimitiveAt(PointF(9000, 9000), 240, nullptr);
  const SIntRect r = far.GetRect();
  EXPECT_EQ(r.x + r.width, 1024);
  EXPECT_EQ(r.y + r.height, 1024);
  // A wireless input takes the view's label (none yet) and the Template type on its connector.
  const CInstHandle wireless = view.AddPrimitiveAt(PointF(80, 80), 402, nullptr);
  ASSERT_FALSE(wireless.IsEmpty());
  EXPECT_EQ(wireless.GetPinDataType(0), 20);
  EXPECT_TRUE(wireless.GetLabel().IsEmpty());
  // Into another module than the shown one, at that module's grid size.
  CInstCustom* m = Module(root);
  m->SetZoom(16.0f);
  const CInstHandle inside = view.AddPrimitiveAt(PointF(160, 160), 240, &m);
  EXPECT_EQ(inside.GetParent().inst, m);
  EXPECT_EQ(inside.inst->GetX(), 10);
  EXPECT_TRUE(view.AddPrimitiveAt(PointF(8, 8), 9999, nullptr).IsEmpty());
}

TEST_F(ViewTest, RemovedComponentsComeBackInPlaceWithTheirLinks) {
  ValueInst* a = Value(root);
  ValueInst* b = Value(root, 20, 0);
  ValueInst* c = Value(root, 40, 0);
  root->LinkChildren(a, 0, b, 0);
  root->LinkChildren(b, 0, c, 0);
  view.SelectHandles({CInstHandle(a), CInstHandle(b)});
  EXPECT_EQ(view.GetSelection().size(), 2u);
  const std::vector<CInstHandle> removed = {CInstHandle(a), CInstHandle(b)};
  view.RemoveComponents(removed);
  EXPECT_EQ(root->GetContents()->GetChildren(), (std::vector<CInst*>{c}));
  EXPECT_TRUE(view.GetSelection().empty());
  EXPECT_FALSE(c->GetInputs()[0]->HasLinks());
  EXPECT_EQ(engine->GetSuspendCount(), 0);
  view.RestoreComponents(removed);
  EXPECT_EQ(root->GetContents()->GetChildren(), (std::vector<CInst*>{a, b, c}));
  EXPECT_TRUE(c->GetInputs()[0]->HasLinks());
  EXPECT_TRUE(a->GetOutputs()[0]->HasLinks());
  // Stepping through the children wraps around.
  EXPECT_EQ(view.GetNextChild(CInstHandle(c)).inst, a);
  EXPECT_EQ(view.GetPreviousChild(CInstHandle(a)).inst, c);
}

}  // namespace

namespace {

// One output of a given type on one component, one input on another.
class TypedInst : public CInst {
 public:
  TypedInst(CInstCustom* parent, bool output) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    if (output)
      EditOutputs().push_back(new CConnectorOut(this, 0, 4, 3));
    else
      EditInputs().push_back(new CConnectorIn(this, 0, 0, 3));
  }
  ConnectorTypeList GetAllowedInputTypes(int) override { return allowed; }
  ConnectorTypeList GetAllowedOutputTypes(int) override { return allowed; }
  ConnectorTypeList allowed;
};

TEST_F(ViewTest, LinkCompatibilityOverEveryPairOfTypes) {
  auto* from = Add(root, new TypedInst(root, true));
  auto* to = Add(root, new TypedInst(root, false));
  std::string out;
  ASSERT_EQ(twtest::RunCommand({"python3", twtest::SourceDir() + "/tests/editor/view/link_rules.py"}, &out), 0);
  std::set<std::pair<int, int>> allowed;
  std::istringstream lines(out);
  for (int c, d; lines >> c >> d;) allowed.insert({c, d});
  ASSERT_GT(allowed.size(), 52u);
  int stored = 0;
  for (int c = 0; c < 52; ++c) {
    for (int d = 0; d < 52; ++d) {
      from->GetOutputs()[0]->SetDataType(c);
      to->GetInputs()[0]->SetDataType(d);
      // Ids that a connector stores as another type are compared under the type it holds.
      if (from->GetOutputs()[0]->GetDataType() != c || to->GetInputs()[0]->GetDataType() != d) {
        ++stored;
        continue;
      }
      EXPECT_EQ(view.CanLinkConnectors(CInstHandle(from), 0, CInstHandle(to), 0), allowed.count({c, d}) == 1)
          << c << " -> " << d;
    }
  }
  EXPECT_LT(stored, 52 * 52 / 4) << "most pairs are compared";
  // A Template side that states its types takes only those.
  from->GetOutputs()[0]->SetDataType(CT_Template);
  to->GetInputs()[0]->SetDataType(CT_Float);
  from->allowed = {CT_Int, CT_String};
  EXPECT_FALSE(view.CanLinkConnectors(CInstHandle(from), 0, CInstHandle(to), 0));
  from->allowed = {CT_Int, CT_Float};
  EXPECT_TRUE(view.CanLinkConnectors(CInstHandle(from), 0, CInstHandle(to), 0));
  // Shift allows anything; pins of the wrong kind never link.
  to->GetInputs()[0]->SetDataType(CT_MemMono);
  from->GetOutputs()[0]->SetDataType(CT_Font);
  EXPECT_FALSE(view.CanLinkConnectors(CInstHandle(from), 0, CInstHandle(to), 0));
  HeadlessInput::KeyDown(VK_SHIFT);
  EXPECT_TRUE(view.CanLinkConnectors(CInstHandle(from), 0, CInstHandle(to), 0));
  HeadlessInput::KeyUp(VK_SHIFT);
  EXPECT_FALSE(view.CanLinkConnectors(CInstHandle(to), 0, CInstHandle(from), 0));
}

}  // namespace
