// The external library component in the schematic window headless (run mode 0): its row handle
// dragged with the mouse adds Float rows and removes the last one as undoable steps of the window,
// and its face shows the rows' name tags and the handle in the theme's colours.
#include <cmath>
#include <functional>
#include <vector>

#include "catalogue/PrimitiveSymbol.h"
#include "io/userlib/InstExternalDll.h"
#include "plugin/classes/SystemStart.h"
#include "tests/editor/window/WindowTestKit.h"
#include "theme/themes/Theme.h"

namespace {

namespace XP = ExternalDllPins;

class WindowExternalDllTest : public WindowTest {
 protected:
  // The component's symbol as the editing application lays it out: its pins, drawn parts and size.
  static void SetUpTestSuite() {
    SetRunMode(ERunMode::Editor);
    StartSystem(kSystemDrawing);
    FreePrimitiveSymbols();
  }
  CInstExternalDll* Component(int x, int y) { return Add(root, new CInstExternalDll(1070, engine.get(), root, x, y)); }
  // The client pixel of a point given in grid units relative to the component.
  CPoint At(CInst* c, float dx, float dy) {
    const float g = wnd->GetView().GetGridSize();
    const Gdiplus::PointF p = wnd->GetView().SchematicToClient(
        Gdiplus::PointF((static_cast<float>(c->GetX()) + dx) * g, (static_cast<float>(c->GetY()) + dy) * g));
    return CPoint(static_cast<int>(std::lround(p.X)), static_cast<int>(std::lround(p.Y)));
  }
  // User steps done: actions not grouped with the one before.
  size_t Done() const {
    size_t steps = 0;
    for (const CAction* a : wnd->GetUndoStack().GetDone()) steps += a->IsGroupedWithPrevious() ? 0 : 1;
    return steps;
  }
};

std::vector<int> RowTypes(CInstExternalDll* c) {
  std::vector<int> types;
  for (int i = XP::In::kFirstRow; i < c->GetInputCount(); ++i) {
    types.push_back(c->GetInputs()[i]->GetDataType());
    EXPECT_EQ(c->GetOutputs()[i]->GetDataType(), types.back()) << "row " << i - XP::In::kFirstRow;
  }
  return types;
}

TEST_F(WindowExternalDllTest, HitTestsOfTheHandle) {
  CInstExternalDll* c = Component(10, 10);
  // Six inputs: the handle spans x -0.5 up to 0.625 and y 14.25 up to 15.25.
  const struct {
    float x, y;
    int kind;
  } rows[] = {{-0.5f, 14.25f, 7}, {0.6f, 15.2f, 7}, {0.0f, 14.75f, 7}, {-0.6f, 14.75f, 0},
              {0.625f, 14.75f, 0}, {0.0f, 14.2f, 0}, {0.0f, 15.25f, 0}};
  for (const auto& r : rows) EXPECT_EQ(c->HitTestGui(Gdiplus::PointF(r.x, r.y)), r.kind) << r.x << "," << r.y;
  EXPECT_EQ(c->GetHitRecord().cursor, 7);
  c->AppendRow(CT_Float, "x");
  EXPECT_EQ(c->HitTestGui(Gdiplus::PointF(0.0f, 16.75f)), 7);
  EXPECT_EQ(c->HitTestGui(Gdiplus::PointF(0.0f, 14.75f)), 0);
}

// The connector insertion every copy of a synchronised module goes through: a first row is a
// Float whatever fixed connector stands before it, later rows take the type of the one before.
TEST_F(WindowExternalDllTest, InsertedRowsTakeFloatFirstThenTheirNeighboursType) {
  CInstExternalDll* c = Component(10, 10);
  const CInstHandle h(c);
  ASSERT_NE(h.InsertInput(XP::In::kFirstRow - 1), nullptr);
  ASSERT_NE(h.InsertOutput(c->GetInputCount() + XP::Out::kFirstRow - 1), nullptr);
  EXPECT_EQ(RowTypes(c), std::vector<int>({CT_Float}));
  c->GetInputs()[XP::In::kFirstRow]->SetDataType(CT_String);
  c->GetOutputs()[XP::Out::kFirstRow]->SetDataType(CT_String);
  ASSERT_NE(h.InsertInput(XP::In::kFirstRow), nullptr);
  ASSERT_NE(h.InsertOutput(c->GetInputCount() + XP::Out::kFirstRow), nullptr);
  EXPECT_EQ(RowTypes(c), std::vector<int>({CT_String, CT_String}));
}

// Each row: a press at (x, y) relative to a fresh component, pointer moves to these y values (x
// kept), the release; then the row count, the row types and the user steps.
TEST_F(WindowExternalDllTest, TheHandleDragTable) {
  Open();
  struct Row {
    const char* name;
    float x, y;
    std::vector<float> moves;
    int rows;
    std::vector<int> types;
    size_t steps;
  };
  const float top = 14.75f;  // the handle's middle with six inputs
  const std::vector<Row> table = {
      {"a little more than 1.5 down adds a Float row", 0.0f, top, {top + 1.6f}, 1, {CT_Float}, 1},
      {"less than 1.5 adds nothing", 0.0f, top, {top + 1.4f}, 0, {}, 0},
      {"far down adds one row per move", 0.0f, top, {top + 9.0f, top + 9.2f, top + 9.4f}, 3,
       {CT_Float, CT_Float, CT_Float}, 3},
      {"down and back up takes the row away", 0.0f, top, {top + 1.6f, top}, 0, {}, 2},
      {"up with only the fixed rows removes nothing", 0.0f, top, {top - 3.0f, top - 9.0f}, 0, {}, 0},
      {"a press just left of the handle misses it", -0.6f, top, {top + 4.0f}, 0, {}, 1},
  };
  int x = 4;
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    CInstExternalDll* c = Component(x, 4);
    x += 12;
    wnd->GetView().ClearSelection(true);
    const size_t before = Done();
    HeadlessInput::MouseDown(W(), At(c, row.x, row.y));
    EXPECT_EQ(c->IsDraggingHandle(), row.x > -0.5f);
    for (float y : row.moves) HeadlessInput::MouseMove(W(), At(c, row.x, y), MK_LBUTTON);
    HeadlessInput::MouseUp(W(), At(c, row.x, row.moves.back()));
    Advance(50);
    EXPECT_FALSE(c->IsDraggingHandle());
    EXPECT_EQ(c->GetRowCount(), row.rows);
    EXPECT_EQ(c->GetOutputCount(), c->GetInputCount());
    EXPECT_EQ(RowTypes(c), row.types);
    EXPECT_EQ(c->GetSlotCount(), row.rows);
    EXPECT_EQ(Done() - before, row.steps);
  }
}

TEST_F(WindowExternalDllTest, ARowAddedByTheHandleIsOneUndoStepAndComesBackAsItWas) {
  root->SetZoom(16.0f);
  CInstExternalDll* c = Component(4, 4);
  c->AppendRow(CT_String, "s");
  Open();
  const float handle = 2.0f * 7 + 2.75f;
  HeadlessInput::MouseDown(W(), At(c, 0.0f, handle));
  HeadlessInput::MouseMove(W(), At(c, 0.0f, handle + 2.0f), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), At(c, 0.0f, handle + 2.0f));
  // After other rows a new row takes the last row's type.
  EXPECT_EQ(RowTypes(c), (std::vector<int>{CT_String, CT_String}));
  EXPECT_EQ(c->GetSlotCount(), 2);
  ASSERT_TRUE(wnd->Undo());
  EXPECT_EQ(c->GetRowCount(), 1);
  EXPECT_EQ(c->GetOutputCount(), 7);
  ASSERT_TRUE(wnd->Redo());
  EXPECT_EQ(RowTypes(c), (std::vector<int>{CT_String, CT_String}));
  // A linked last row taken away by the handle comes back with its link on undo.
  ValueInst* source = Value(root, 40, 4);
  CInstHandle(source).CreateLink(1, c, XP::In::kFirstRow + 1, true);
  ASSERT_TRUE(c->GetInputs()[XP::In::kFirstRow + 1]->HasLinks());
  const float now = 2.0f * 8 + 2.75f;
  HeadlessInput::MouseDown(W(), At(c, 0.0f, now));
  HeadlessInput::MouseMove(W(), At(c, 0.0f, now - 2.0f), MK_LBUTTON);
  HeadlessInput::MouseUp(W(), At(c, 0.0f, now - 2.0f));
  EXPECT_EQ(c->GetRowCount(), 1);
  ASSERT_TRUE(wnd->Undo());
  ASSERT_EQ(c->GetRowCount(), 2);
  EXPECT_TRUE(c->GetInputs()[XP::In::kFirstRow + 1]->HasLinks());
}

TEST_F(WindowExternalDllTest, TheFaceShowsNameTagsAndTheHandleInTheThemesColours) {
  root->SetZoom(24.0f);
  // Rows: a two-line name, no name, a one-line name equal to the first line; a second component
  // with the one-line name on its first row.
  CInstExternalDll* c = Component(2, 1);
  c->AppendRow(CT_Float, "alpha\nsecond");
  c->AppendRow(CT_Float, "");
  c->AppendRow(CT_Float, "alpha");
  Open();
  WindowSystem::Instance().PaintAll();
  std::unique_ptr<Gdiplus::Bitmap> shot = W()->Snapshot();
  twtest::KeepBitmapIfFailed(*shot, "external-dll-face");
  auto colour = [](int id) { return GetSchematicThemeValue(id).m_argb; };
  auto pixel = [&](CPoint p) { return shot->GetPixel(p.x, p.y).GetValue(); };
  // Outputs show their inputs' names.
  EXPECT_STREQ(c->GetOutputs()[XP::Out::kFirstRow]->GetName().GetString(), "alpha\nsecond");
  // Tag fill inside each named tag's round end; none for the unnamed row.
  for (int row : {0, 2}) EXPECT_TRUE(twtest::ColorNear(pixel(At(c, 6.9f, 14.2f + 2.0f * row + 0.8f)), colour(136), 3)) << row;
  EXPECT_FALSE(twtest::ColorNear(pixel(At(c, 6.9f, 14.2f + 2.0f + 0.8f)), colour(136), 3));
  // A two-line name shows its first line only: the same picture as the one-line name.
  const CPoint a = At(c, 0.0f, 14.2f), b = At(c, 0.0f, 18.2f);
  const int w = At(c, 8.0f, 0.0f).x - a.x, h = At(c, 0.0f, 15.8f).y - a.y;
  int differing = 0, text = 0;
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx) {
      const Gdiplus::ARGB top = shot->GetPixel(a.x + dx, a.y + dy).GetValue();
      if (!twtest::ColorNear(top, shot->GetPixel(b.x + dx, b.y + dy).GetValue(), 2)) ++differing;
      if (twtest::ColorNear(top, colour(137), 40)) ++text;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(text, 10);
  // The handle (n = 9 inputs): u = 3 pixels, its box 24 x 18 from (x - 0.5, y + 20.25).
  const CPoint handle = At(c, -0.5f, 20.25f);
  auto expectHandle = [&](Gdiplus::Bitmap* picture, int fill, int outline, int dots) {
    auto at = [&](int dx, int dy) { return picture->GetPixel(handle.x + dx, handle.y + dy).GetValue(); };
    EXPECT_PIXEL_NEAR(picture, handle.x + 9, handle.y + 9, colour(fill), 3);
    EXPECT_TRUE(twtest::ColorNear(at(0, 9), colour(outline), 3)) << std::hex << at(0, 9);
    for (int across : {5, 11, 17})
      for (int down : {5, 11}) EXPECT_TRUE(twtest::ColorNear(at(across, down), colour(dots), 3)) << across << "," << down;
  };
  expectHandle(shot.get(), 267, 268, 269);
  // While dragged, the handle takes the dragging colours.
  HeadlessInput::MouseDown(W(), At(c, 0.0f, 20.75f));
  ASSERT_TRUE(c->IsDraggingHandle());
  WindowSystem::Instance().PaintAll();
  std::unique_ptr<Gdiplus::Bitmap> dragged = W()->Snapshot();
  twtest::KeepBitmapIfFailed(*dragged, "external-dll-handle-dragged");
  expectHandle(dragged.get(), 270, 271, 272);
  HeadlessInput::MouseUp(W(), At(c, 0.0f, 20.75f));
}

}  // namespace
