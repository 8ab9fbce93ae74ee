// A thousand seeded presses, clicks, drags, double-clicks, keys, undos and redos on forty
// components in the schematic window, on the virtual clock. Undoing everything then gives back
// the starting schematic. Under the address checker it shows that what the gestures and actions
// hold is never used after it went. TW_EDITOR_SEED picks another seed; a failure names its seed.
#include <algorithm>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>

#include "editor/undo/UndoStack.h"
#include "engine/component/ConnectorIn.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

class SeededInputTest : public WindowTest {
 protected:
  // Forty components: values in linked chains, connector lists, modules with contents, probes.
  void Build() {
    std::vector<ValueInst*> values;
    for (int i = 0; i < 20; ++i) {
      values.push_back(Value(root, 2 + (i % 5) * 10, 2 + (i / 5) * 8));
      if (i % 4 == 0) values.back()->SetLabel("v");
    }
    for (int i = 1; i < 20; ++i)
      if (i % 5 != 0) root->LinkChildren(values[i - 1], 0, values[i], 0);
    for (int i = 0; i < 10; ++i) {
      auto* list = Add(root, new PinListInst(root, 2, 2));
      list->MoveBy(Gdiplus::PointF(float(2 + (i % 5) * 10), float(34 + (i / 5) * 6)));
    }
    for (int i = 0; i < 6; ++i) {
      CInstCustom* module = Module(root, 52, 2 + i * 7);
      module->SetZoom(8.0f);
      ValueInst* a = Value(module, 4, 4);
      ValueInst* b = Value(module, 20, 4);
      module->LinkChildren(a, 0, b, 0);
    }
    for (int i = 0; i < 4; ++i) Probe(root, 2 + i * 10, 48);
  }
  // Every component of the tree with its type, place, label and the links of its inputs.
  static void Describe(CInstCustom* module, std::ostringstream& out) {
    for (CInst* child : module->GetContents()->GetChildren()) {
      out << child->GetTypeId() << '@' << child->GetX() << ',' << child->GetY() << '"' << child->GetLabel().GetString()
          << '"';
      for (CConnectorIn* in : child->GetInputs()) out << ' ' << in->GetLinks().size();
      out << '\n';
      if (child->IsModule()) {
        out << "{\n";
        Describe(static_cast<CInstCustom*>(child), out);
        out << "}\n";
      }
    }
  }
  std::string Structure() {
    std::ostringstream out;
    Describe(root, out);
    return out.str();
  }
};

TEST_F(SeededInputTest, ThousandSeededEventsThenUndoEverything) {
  unsigned seed = 20261216u;
  if (const char* chosen = std::getenv("TW_EDITOR_SEED")) seed = static_cast<unsigned>(std::strtoul(chosen, nullptr, 10));
  SCOPED_TRACE("seed " + std::to_string(seed) + " (TW_EDITOR_SEED)");
  Build();
  ASSERT_EQ(root->GetChildCount(), 40);
  // A window of 480 x 360 pixels keeps each of the thousand repaints small.
  wnd = std::make_unique<CSchematicWnd>();
  ASSERT_TRUE(wnd->Create(host, CRect(0, 0, 480, 360)));
  wnd->AttachEngine(engine.get());
  host->UpdateWindow();
  WindowSystem::Instance().SetFocus(W());
  const std::string start = Structure();
  std::mt19937 rng(seed);
  auto point = [&] { return CPoint(int(rng() % 520) - 20, int(rng() % 400) - 20); };
  auto modifiers = [&] {
    const unsigned r = rng() % 6;
    return r == 0 ? UINT(MK_CONTROL) : r == 1 ? UINT(MK_SHIFT) : 0u;
  };
  const UINT keys[] = {VK_DELETE, VK_ESCAPE, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, UINT('M'), VK_TAB, VK_NEXT, VK_PRIOR};
  size_t most = 0;  // the deepest the undo stack went: the run did edit
  for (int step = 0; step < 1000; ++step) {
    const unsigned what = rng() % 20;
    const UINT flags = modifiers();
    const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
    if (ctrl) HeadlessInput::KeyDown(VK_CONTROL);
    if (shift) HeadlessInput::KeyDown(VK_SHIFT);
    if (what < 5) {
      HeadlessInput::Click(W(), point(), HeadlessInput::Button::Left, flags);
    } else if (what < 12) {
      CPoint at = point();
      HeadlessInput::MouseDown(W(), at, HeadlessInput::Button::Left, flags);
      for (int k = int(rng() % 4); k >= 0; --k) {
        at = CPoint(at.x + int(rng() % 81) - 40, at.y + int(rng() % 81) - 40);
        HeadlessInput::MouseMove(W(), at, MK_LBUTTON | flags);
        Advance(rng() % 40);
      }
      HeadlessInput::MouseUp(W(), at, HeadlessInput::Button::Left, flags);
    } else if (what == 12) {
      HeadlessInput::DoubleClick(W(), point(), HeadlessInput::Button::Left, flags);
    } else if (what < 16) {
      HeadlessInput::KeyPress(keys[rng() % (sizeof keys / sizeof keys[0])]);
    } else if (what < 18) {
      wnd->Undo();
    } else {
      wnd->Redo();
    }
    if (shift) HeadlessInput::KeyUp(VK_SHIFT);
    if (ctrl) HeadlessInput::KeyUp(VK_CONTROL);
    // Now and then long enough for the automatic links' delay and blink to run.
    Advance(rng() % 8 == 0 ? 300 + rng() % 300 : rng() % 30);
    most = std::max(most, wnd->GetUndoStack().GetDone().size());
    ASSERT_EQ(wnd->GetDragMode() == DragNone || wnd->GetDragMode() == DragPan, true) << "step " << step;
  }
  // An in-place edit still open ends; then every step is taken back.
  if (wnd->GetRenameEdit().GetWindow()) wnd->GetRenameEdit().Finish(false, false);
  Advance(1000);
  while (wnd->Undo()) {
  }
  EXPECT_GT(most, 10u);
  EXPECT_TRUE(wnd->GetUndoStack().GetDone().empty());
  EXPECT_EQ(Structure(), start);
}

}  // namespace
