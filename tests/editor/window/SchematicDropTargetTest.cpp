// The schematic window's drop target headless: the drag-over cache (one question to the window per
// key state and point, emptied by each drag that enters), drags from other programs turned into
// drag data, and module files dropped onto the schematic, placed at the point as one undoable,
// selected drop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/modulefile/Module.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "tests/editor/window/WindowTestKit.h"
#include "tests/support/TestSupport.h"

using namespace std::string_literals;

namespace {

// A window stand-in that counts the questions and answers a fixed effect.
class DropTargetWindowRecorder : public IDropTarget {
 public:
  DROPEFFECT OnDragEnter(Window&, const DragData&, UINT, CPoint) override {
    steps.push_back("enter");
    return effect;
  }
  DROPEFFECT OnDragOver(Window&, const DragData& data, UINT keys, CPoint p) override {
    steps.push_back("over " + std::to_string(keys) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    last = data;
    return effect;
  }
  void OnDragLeave(Window&) override { steps.push_back("leave"); }
  bool OnDrop(Window&, const DragData& data, DROPEFFECT, CPoint) override {
    steps.push_back("drop");
    last = data;
    return true;
  }
  std::vector<std::string> steps;
  DragData last;
  DROPEFFECT effect = DROPEFFECT_COPY;
};

class SchematicDropTargetTest : public WindowTest {};

TEST_F(SchematicDropTargetTest, DragOverAsksOncePerKeyStateAndPoint) {
  DropTargetWindowRecorder window;
  CSchematicDropTarget target(window);
  Window& w = *host;
  const DragData data;
  EXPECT_EQ(target.OnDragEnter(w, data, 0, CPoint(5, 5)), DROPEFFECT_COPY);
  EXPECT_EQ(target.GetLastPoint(), CPoint(-999, -999));
  // The first drag-over always asks; the same keys and point again do not.
  EXPECT_EQ(target.OnDragOver(w, data, 0, CPoint(5, 5)), DROPEFFECT_COPY);
  window.effect = DROPEFFECT_NONE;
  EXPECT_EQ(target.OnDragOver(w, data, 0, CPoint(5, 5)), DROPEFFECT_COPY);  // cached
  // A modifier key without a move asks again; so does a move.
  EXPECT_EQ(target.OnDragOver(w, data, MK_CONTROL, CPoint(5, 5)), DROPEFFECT_NONE);
  EXPECT_EQ(target.OnDragOver(w, data, MK_CONTROL, CPoint(6, 5)), DROPEFFECT_NONE);
  EXPECT_EQ(target.GetLastKeyState(), static_cast<UINT>(MK_CONTROL));
  EXPECT_EQ(target.GetLastEffect(), DROPEFFECT_NONE);
  // Leaving and entering again: the cache is empty, the first drag-over asks.
  target.OnDragLeave(w);
  target.OnDragEnter(w, data, 0, CPoint(6, 5));
  target.OnDragOver(w, data, MK_CONTROL, CPoint(6, 5));
  EXPECT_TRUE(target.OnDrop(w, data, DROPEFFECT_COPY, CPoint(6, 5)));
  const std::vector<std::string> want = {"enter", "over 0 5,5", "over 8 5,5", "over 8 6,5", "leave", "enter",
                                         "over 8 6,5", "drop"};
  EXPECT_EQ(window.steps, want);
}

// Steps of a drag from another program: the first "over" enters, the next ones are drag-overs
// (cached), a drop ends the drag, and the next "over" enters a new one; the data as drag data.
TEST_F(SchematicDropTargetTest, ExternalDragsTakeTheSameWay) {
  DropTargetWindowRecorder window;
  CSchematicDropTarget target(window);
  FileDragInfo info;
  info.client = CPoint(10, 20);
  info.files = {"/tmp/a.dav", "/tmp/b c.txt"};
  target.OnExternalDrag(*host, FileDragStep::Over, info);
  target.OnExternalDrag(*host, FileDragStep::Over, info);
  target.OnExternalDrag(*host, FileDragStep::Over, info);
  target.OnExternalDrag(*host, FileDragStep::Dropped, info);
  target.OnExternalDrag(*host, FileDragStep::Over, info);
  target.OnExternalDrag(*host, FileDragStep::Left, FileDragInfo());
  const std::vector<std::string> want = {"enter", "over 0 10,20", "drop", "enter", "leave"};
  EXPECT_EQ(window.steps, want);
  const std::string list = "/tmp/a.dav\0/tmp/b c.txt\0\0"s;
  EXPECT_EQ(window.last.formats[CF_HDROP], std::vector<uint8_t>(list.begin(), list.end()));
  EXPECT_FALSE(window.last.Has(CF_TEXT));

  FileDragInfo text;
  text.hasText = true;
  text.text = {'h', 'i'};
  EXPECT_EQ(CSchematicDropTarget::DataOf(text).formats[CF_TEXT], (std::vector<uint8_t>{'h', 'i', 0}));
  FileDragInfo png;
  png.hasPng = true;
  png.png = {0x89, 'P', 'N', 'G'};
  const DragData picture = CSchematicDropTarget::DataOf(png);
  EXPECT_EQ(picture.formats.size(), 1u);
  EXPECT_TRUE(picture.Has(CSchematicDropTarget::PngFormat()));
  // The window offers the copy effect for a picture.
  Open();
  EXPECT_EQ(wnd->OnDragEnter(*W(), picture, 0, CPoint(300, 300)), DROPEFFECT_COPY);
  wnd->OnDragLeave(*W());
}

// Module files dropped on empty space: each file's module at the drop point, all of one drop as
// one undoable step, selected; files that hold no module are skipped.
TEST_F(SchematicDropTargetTest, ModuleFilesDroppedBecomeOneSelectedStep) {
  const std::string dir = twtest::MakeTempSubdir("SchematicModuleDrops");
  CInstCustom* source = Module(root, 30, 30);
  Value(source, 2, 2);
  source->SetLabel("Dropped");
  {
    CModule made("Lib", source);
    ASSERT_TRUE(made.SaveAs(CString(dir + "/one.dav")));
    ASSERT_TRUE(made.SaveAs(CString(dir + "/two.DAV")));
  }
  twtest::WriteFileBytes(dir + "/bad.rmo", {0x01, 0x02});
  Open();
  const int children = root->GetChildCount();
  HeadlessInput::FileDrop(W(), CPoint(100, 52), {dir + "/one.dav", dir + "/bad.rmo", dir + "/two.DAV"});
  ASSERT_EQ(root->GetChildCount(), children + 2);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  const auto& selection = wnd->GetView().GetSelection();
  ASSERT_EQ(selection.size(), 2u);
  for (const CInstHandle& h : selection) {
    EXPECT_EQ(h.inst->GetLabel(), CString("Dropped"));
    EXPECT_EQ(h.inst->GetX(), 13);
    EXPECT_EQ(h.inst->GetY(), 7);
  }
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(root->GetChildCount(), children);
  // Only bad files: nothing placed, no step.
  HeadlessInput::FileDrop(W(), CPoint(100, 52), {dir + "/bad.rmo"});
  EXPECT_EQ(root->GetChildCount(), children);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 0u);
}

}  // namespace
