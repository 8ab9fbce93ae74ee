// A selection moved over the toolbox's item list, headless: with a module in it the selection
// waits at its start while a picture of the moved modules (transparent around them) follows the
// pointer; back over the schematic the picture hides and the selection follows again. Released
// over the list the modules go into the toolbox, released elsewhere the move is one undoable step;
// either way the picture is gone. A selection without a module gets no picture.
#include <algorithm>
#include <cmath>

#include "tests/editor/toolbox/ToolboxTestKit.h"

namespace {

class WindowMoveToToolboxTest : public ToolboxTest {
 protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    Open();
    wnd->SetToolbox(toolbox.get());
    others = OwnedPopups();  // the tooltip, made with the window
  }
  // The centre of the toolbox's item list in the schematic window's client coordinates.
  CPoint OverList() const {
    Window* list = toolbox->GetList()->GetWindow();
    return W()->ScreenToClient(list->ClientToScreen(list->GetClientRect().CenterPoint()));
  }
  std::vector<Window*> OwnedPopups() const {
    std::vector<Window*> out;
    for (Window* w : WindowSystem::Instance().TopLevelWindows())
      if (w->IsPopup() && w->GetOwner() == W()) out.push_back(w);
    return out;
  }
  // The drag picture's pop-ups: those the schematic window owns beyond its own.
  std::vector<Window*> Pictures() const {
    std::vector<Window*> out;
    for (Window* w : OwnedPopups())
      if (std::find(others.begin(), others.end(), w) == others.end()) out.push_back(w);
    return out;
  }
  Window* Picture() const {
    const std::vector<Window*> all = Pictures();
    return all.size() == 1 ? all[0] : nullptr;
  }
  size_t Steps() const { return wnd->GetUndoStack().GetDone().size(); }
  void Press(CPoint at) {
    HeadlessInput::MouseMove(W(), at);
    HeadlessInput::MouseDown(W(), at);
  }
  void DragTo(CPoint at) { HeadlessInput::MouseMove(W(), at, MK_LBUTTON); }

  std::vector<Window*> others;
};

TEST_F(WindowMoveToToolboxTest, OverTheListThePictureFollowsAndTheSelectionWaits) {
  CInstCustom* m = Module(root, 60, 20);
  const CPoint over = OverList();
  ASSERT_LT(over.x, 400);  // the list lies left of the module
  const float g = wnd->GetView().GetGridSize();
  // A press on the module's body, on the grid.
  const Gdiplus::RectF body = wnd->GetView().SchematicRectToClient(CInstHandle(m).GetScaledRect(g));
  const CPoint from(static_cast<int>(std::lround(body.X + 2 * g)), static_cast<int>(std::lround(body.Y + 2 * g)));
  // Where the module lies under the press (with its labels).
  const Gdiplus::RectF start =
      wnd->GetView().SchematicRectToClient(wnd->GetView().GetHandlesBounds({CInstHandle(m)}, false, true, false));
  const CPoint startCorner(static_cast<int>(std::lround(start.X)), static_cast<int>(std::lround(start.Y)));
  Press(from);
  DragTo(CPoint(from.x + 16, from.y));
  EXPECT_EQ(m->GetX(), 62);
  ASSERT_TRUE(Pictures().empty());

  DragTo(over);
  EXPECT_EQ(m->GetX(), 60);
  EXPECT_EQ(m->GetY(), 20);
  Window* picture = Picture();
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->IsVisible());
  // The picture lies under the pointer as the selection lay under the press, one grid unit larger.
  const CPoint grab = from - startCorner;
  EXPECT_EQ(picture->GetWindowRect().TopLeft(), W()->ClientToScreen(over - grab));
  EXPECT_EQ(picture->GetWindowRect().Width(), static_cast<int>(std::ceil(start.Width + g)));
  EXPECT_EQ(picture->GetWindowRect().Height(), static_cast<int>(std::ceil(start.Height + g)));
  {
    // The module's body where the press was; nothing in the margin beyond the selection.
    std::unique_ptr<Gdiplus::Bitmap> shot = picture->Snapshot();
    ASSERT_NE(shot, nullptr);
    Gdiplus::Color pressed, margin;
    shot->GetPixel(grab.x, grab.y, &pressed);
    shot->GetPixel(static_cast<int>(shot->GetWidth()) - 1, static_cast<int>(shot->GetHeight()) - 1, &margin);
    EXPECT_EQ(pressed.GetA(), 255);
    EXPECT_EQ(margin.GetA(), 0);
  }
  // Along the list the same picture moves with the pointer.
  DragTo(CPoint(over.x, over.y + 24));
  EXPECT_EQ(Picture(), picture);
  EXPECT_EQ(picture->GetWindowRect().TopLeft(), W()->ClientToScreen(CPoint(over.x, over.y + 24) - grab));

  // Back over the schematic: hidden, and the selection follows from its start again.
  DragTo(CPoint(from.x + 24, from.y + 8));
  ASSERT_EQ(Picture(), picture);
  EXPECT_FALSE(picture->IsVisible());
  EXPECT_EQ(m->GetX(), 63);
  EXPECT_EQ(m->GetY(), 21);
  // Over the list once more, and released there: the module goes into the toolbox, stays where
  // it was, no step is recorded, and the picture is gone.
  DragTo(over);
  EXPECT_TRUE(picture->IsVisible());
  EXPECT_EQ(m->GetX(), 60);
  const size_t steps = Steps();
  HeadlessInput::MouseUp(W(), over);
  EXPECT_TRUE(Pictures().empty());
  EXPECT_EQ(toolbox->GetCatalogue().size(), 1u);
  EXPECT_EQ(m->GetX(), 60);
  EXPECT_EQ(m->GetY(), 20);
  EXPECT_EQ(Steps(), steps);
}

TEST_F(WindowMoveToToolboxTest, ReleasedOverTheSchematicTheMoveIsOneStep) {
  CInstCustom* m = Module(root, 60, 20);
  CInst* value = Value(root, 60, 40);
  const float g = wnd->GetView().GetGridSize();
  const Gdiplus::RectF body = wnd->GetView().SchematicRectToClient(CInstHandle(m).GetScaledRect(g));
  const CPoint from(static_cast<int>(body.X + 2 * g), static_cast<int>(body.Y + 2 * g));
  // The value and the module move together.
  wnd->GetView().SetSelected(CInstHandle(value), true);
  wnd->GetView().SetSelected(CInstHandle(m), true);
  Press(from);
  DragTo(OverList());
  ASSERT_NE(Picture(), nullptr);
  EXPECT_EQ(m->GetX(), 60);
  DragTo(CPoint(from.x + 40, from.y + 16));
  HeadlessInput::MouseUp(W(), CPoint(from.x + 40, from.y + 16));
  EXPECT_TRUE(Pictures().empty());
  EXPECT_TRUE(toolbox->GetCatalogue().empty());
  EXPECT_EQ(m->GetX(), 65);
  EXPECT_EQ(m->GetY(), 22);
  EXPECT_EQ(value->GetX(), 65);
  EXPECT_EQ(value->GetY(), 42);
  ASSERT_EQ(Steps(), 1u);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(m->GetX(), 60);
  EXPECT_EQ(value->GetY(), 40);
}

// Without a module the list is just more schematic: no picture, the selection follows the pointer.
TEST_F(WindowMoveToToolboxTest, ASelectionWithoutAModuleGetsNoPicture) {
  CInst* value = Value(root, 60, 20);
  const float g = wnd->GetView().GetGridSize();
  const Gdiplus::RectF body = wnd->GetView().SchematicRectToClient(CInstHandle(value).GetScaledRect(g));
  const CPoint from(static_cast<int>(body.X + body.Width / 2), static_cast<int>(body.Y + body.Height / 2));
  const CPoint over = OverList();
  Press(from);
  DragTo(CPoint(from.x - 8, from.y));
  DragTo(over);
  EXPECT_TRUE(Pictures().empty());
  EXPECT_EQ(value->GetX(), 60 + static_cast<int>(std::lround((over.x - from.x) / g)));
  HeadlessInput::MouseUp(W(), over);
  EXPECT_TRUE(toolbox->GetCatalogue().empty());
  EXPECT_EQ(Steps(), 1u);
}

}  // namespace
