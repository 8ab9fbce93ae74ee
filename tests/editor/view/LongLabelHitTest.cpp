// Hits on the long labels that a selected component with variable connectors shows beside its
// connectors, through the view's component hit test.
#include "engine/core/RunMode.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Image.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/WindowMessages.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

using Gdiplus::PointF;
using Gdiplus::RectF;

// A float component whose connectors may be added and removed in the editor.
class VariablePinsInst : public ValueInst {
 public:
  VariablePinsInst(CInstCustom* parent, int x, int y) : ValueInst(parent->GetSynth(), parent, x, y) {}
  bool HasVariableConnectors() override { return variable; }
  bool variable = true;
};

TEST_F(ViewTest, LongLabelsOfASelectedComponentAreHitBesideIt) {
  root->SetZoom(8.0f);
  auto* v = Add(root, new VariablePinsInst(root, 20, 20));
  const CInstHandle h(v);
  h.SetPinName(0, "Gain\\nInput gain");  // the input is named, the output (pin 1) is not
  const RectF inLabel = view.GetConnectorLabelRect(h, 0), outLabel = view.GetConnectorLabelRect(h, 1);
  const PointF onIn(inLabel.X + 1.0f, inLabel.Y + inLabel.Height / 2.0f);
  const PointF onOut(outLabel.X + outLabel.Width - 1.0f, outLabel.Y + outLabel.Height / 2.0f);
  // Both points lie beside the component and away from its own label, even with one set.
  const RectF box = h.GetScaledRect(8.0f);
  Gdiplus::Bitmap bitmap(2, 2);
  Gdiplus::Graphics g(&bitmap);
  v->SetLabel("L");
  for (const PointF& p : {onIn, onOut}) {
    ASSERT_TRUE(p.X < box.X || p.X >= box.X + box.Width) << p.X;
    ASSERT_FALSE(h.HitTestLabel(&g, p, 8.0f)) << p.X << "," << p.Y;
  }
  struct Case {
    const char* name;
    const char* label;
    bool variable, selected, ctrl, editor;
    PointF at;
    bool hit;
  } cases[] = {
      {"named input", "", true, true, false, true, onIn, true},
      {"not selected", "", true, false, false, true, onIn, false},
      {"fixed connectors", "", false, true, false, true, onIn, false},
      {"unnamed output", "", true, true, false, true, onOut, false},
      {"unnamed output with Ctrl", "", true, true, true, true, onOut, true},
      {"component with a label", "L", true, true, false, true, onIn, true},
      {"labelled, unnamed output with Ctrl", "L", true, true, true, true, onOut, true},
      {"outside the editor", "", true, true, false, false, onIn, false},
  };
  for (const Case& c : cases) {
    v->SetLabel(c.label);
    v->variable = c.variable;
    view.ClearSelection();
    if (c.selected) view.SetSelected(h, true);
    if (c.ctrl) HeadlessInput::KeyDown(VK_CONTROL);
    if (!c.editor) SetRunMode(ERunMode::Vst2Plugin);
    CInstHandle hit;
    const bool found = view.HitTestComponent(c.at, hit);
    SetRunMode(ERunMode::Editor);
    if (c.ctrl) HeadlessInput::KeyUp(VK_CONTROL);
    EXPECT_EQ(found, c.hit) << c.name;
    if (found) {
      EXPECT_EQ(hit.inst, v) << c.name;
    }
  }
}

}  // namespace
