// The schematic view's navigation history and function-key bookmarks, and what removing modules
// does to them.
#include "tests/editor/view/ViewTestKit.h"

namespace {

class NavigationTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    a = Module(root, 10, 10);
    b = Module(a, 10, 10);
    c = Module(root, 40, 10);
    x = Module(root, 70, 10);
    Show(root);
    view.RebuildHistory();
  }
  std::vector<CInst*> History() const {
    std::vector<CInst*> modules;
    for (const auto& entry : view.GetHistory()) modules.push_back(entry->module);
    return modules;
  }
  std::vector<CInst*> Selected() const { return view.GetSelectedInsts(); }
  CInst* Shown() const { return view.GetShownModule().inst; }
  CInstCustom *a = nullptr, *b = nullptr, *c = nullptr, *x = nullptr;
};

TEST_F(NavigationTest, EnteringGoingBackAndReentering) {
  EXPECT_EQ(History(), (std::vector<CInst*>{root}));
  ASSERT_TRUE(view.OpenModule(CInstHandle(a)));
  ASSERT_TRUE(view.OpenModule(CInstHandle(b)));
  EXPECT_EQ(History(), (std::vector<CInst*>{root, a, b}));
  EXPECT_EQ(view.GetHistoryIndex(), 2);
  // Back to the root: the module entered from it is selected and the forward entries stay.
  ASSERT_TRUE(view.GoToHistoryEntry(0));
  EXPECT_EQ(Shown(), root);
  EXPECT_EQ(Selected(), (std::vector<CInst*>{a}));
  ASSERT_TRUE(view.OpenModule(CInstHandle(a)));
  EXPECT_EQ(view.GetHistoryIndex(), 1);
  EXPECT_EQ(History(), (std::vector<CInst*>{root, a, b}));
  EXPECT_EQ(Selected(), (std::vector<CInst*>{b}));
  // Going up selects the module left and steps the index back.
  ASSERT_TRUE(view.GoForward());
  EXPECT_EQ(Shown(), b);
  ASSERT_TRUE(view.GoToParentModule());
  EXPECT_EQ(Shown(), a);
  EXPECT_EQ(Selected(), (std::vector<CInst*>{b}));
  EXPECT_EQ(view.GetHistoryIndex(), 1);
  // Entering another module drops the forward entries.
  ASSERT_TRUE(view.GoToHistoryEntry(0));
  ASSERT_TRUE(view.OpenModule(CInstHandle(c)));
  EXPECT_EQ(History(), (std::vector<CInst*>{root, c}));
  EXPECT_EQ(view.GetHistoryIndex(), 1);
  // Refusals: a primitive, an index outside the history, the root's parent.
  EXPECT_FALSE(view.OpenModule(CInstHandle(Value(root))));
  EXPECT_FALSE(view.GoToHistoryEntry(2));
  view.ShowModule(CInstHandle(root));
  EXPECT_FALSE(view.GoToParentModule());
  // Showing a module outside the history rebuilds it from the root.
  view.ShowModule(CInstHandle(b));
  EXPECT_EQ(History(), (std::vector<CInst*>{root, a, b}));
  EXPECT_EQ(view.GetHistoryIndex(), 2);
}

TEST_F(NavigationTest, BookmarksMoveJumpAndReturn) {
  view.ShowModule(CInstHandle(a));
  view.SetBookmark(112);
  EXPECT_EQ(view.GetBookmarkName(CInstHandle(a)), CString("F1"));
  view.SetBookmark(113);  // the module moves to the new key
  EXPECT_EQ(view.GetBookmarkName(CInstHandle(a)), CString("F2"));
  view.GoToBookmark(112);  // nothing there any more
  EXPECT_EQ(Shown(), a);
  view.ShowModule(CInstHandle(x));
  for (CInst* expected : {static_cast<CInst*>(a), static_cast<CInst*>(x), static_cast<CInst*>(a)}) {
    view.GoToBookmark(113);
    EXPECT_EQ(Shown(), expected);
  }
  EXPECT_TRUE(view.GetBookmarkName(CInstHandle(x)).IsEmpty());
  // History rows name the bookmark of a module with children only.
  view.ShowModule(CInstHandle(b));
  view.SetBookmark(114);
  ASSERT_EQ(History(), (std::vector<CInst*>{root, a, b}));
  EXPECT_EQ(view.GetHistoryBookmarkName(1), CString("F2"));
  EXPECT_TRUE(view.GetHistoryBookmarkName(2).IsEmpty());  // b holds nothing
  EXPECT_TRUE(view.GetHistoryBookmarkName(3).IsEmpty());
}

TEST_F(NavigationTest, RemovingAModuleDropsItsBookmarksAndHistory) {
  view.ShowModule(CInstHandle(b));
  view.SetBookmark(112);
  view.ShowModule(CInstHandle(a));
  view.SetBookmark(113);
  view.ShowModule(CInstHandle(c));
  view.SetBookmark(114);
  view.ShowModule(CInstHandle(b));
  view.GoToHistoryEntry(0);
  ASSERT_EQ(History(), (std::vector<CInst*>{root, a, b}));
  view.RemoveComponents({CInstHandle(a)});
  EXPECT_EQ(History(), (std::vector<CInst*>{root}));
  EXPECT_TRUE(view.GetBookmarkName(CInstHandle(a)).IsEmpty());
  EXPECT_TRUE(view.GetBookmarkName(CInstHandle(b)).IsEmpty());
  EXPECT_EQ(view.GetBookmarkName(CInstHandle(c)), CString("F3"));
  EXPECT_TRUE(view.GetSelection().empty());
  EXPECT_EQ(engine->GetSuspendCount(), 0);
  view.RestoreComponents({CInstHandle(a)});
  EXPECT_EQ(root->GetContents()->GetChildren().front(), a);
}

}  // namespace
