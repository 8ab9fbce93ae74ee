// A module file placed by the schematic window: read through a temporary library module, placed at
// the drop point by the view, and entered as one undoable drop.
#include <gtest/gtest.h>

#include "editor/modulefile/Module.h"
#include "tests/editor/window/WindowTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

class ModuleFilePlacingTest : public WindowTest {};

TEST_F(ModuleFilePlacingTest, PlacesTheFilesModuleAndDropsItAsOneStep) {
  const std::string dir = twtest::MakeTempSubdir("ModuleFilePlacing");
  CInstCustom* source = Module(root, 30, 30);
  Value(source, 2, 2);
  source->SetLabel("Library");
  {
    CModule made("Lib", source);
    ASSERT_TRUE(made.SaveAs(CString(dir + "/lib.DAV")));
  }
  Open();
  const int children = root->GetChildCount();
  const CInstHandle h = wnd->AddModuleFileAt(Gdiplus::PointF(100, 52), CString(dir + "/lib.DAV"), nullptr);
  ASSERT_FALSE(h.IsEmpty());
  EXPECT_EQ(h.inst->GetParent(), root);
  EXPECT_EQ(h.inst->GetX(), 13);
  EXPECT_EQ(h.inst->GetY(), 7);
  EXPECT_EQ(h.inst->GetLabel(), CString("Library"));
  EXPECT_EQ(static_cast<CInstCustom*>(h.inst)->GetChildCount(), 1);
  EXPECT_EQ(root->GetChildCount(), children + 1);
  wnd->DropHandles({h});
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), 1u);
  EXPECT_TRUE(wnd->GetView().IsSelected(h));
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(root->GetChildCount(), children);

  // Kept two grid units from the left; a file that gives no module places nothing.
  const CInstHandle left = wnd->AddModuleFileAt(Gdiplus::PointF(3, 0), CString(dir + "/lib.DAV"), nullptr);
  ASSERT_FALSE(left.IsEmpty());
  EXPECT_EQ(left.inst->GetX(), 2);
  twtest::WriteFileBytes(dir + "/bad.dav", {0x4D, 0x00, 0x00});
  EXPECT_TRUE(wnd->AddModuleFileAt(Gdiplus::PointF(100, 52), CString(dir + "/bad.dav"), nullptr).IsEmpty());
  EXPECT_TRUE(wnd->AddModuleFileAt(Gdiplus::PointF(100, 52), CString(dir + "/none.dav"), nullptr).IsEmpty());
}

}  // namespace
