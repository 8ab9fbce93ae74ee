// Seeded random runs of deletes, drops, moves, make-modules, new links and top-link deletions in one of two synchronised copies,
// with undos and redos between them: the copy follows every step, and undoing everything gives
// the bytes from before. Run under a memory checker, it also shows that what the actions hold is
// freed once and never used after.
#include <algorithm>
#include <random>
#include <vector>

#include "editor/undo/ComponentActions.h"
#include "editor/undo/LinkActions.h"
#include "editor/undo/UndoStack.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

class RandomActionsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    root->SetZoom(8.0f);
    first = Module(root, 2, 2);
    second = Module(root, 2, 20);
    for (CInstCustom* copy : {first, second}) {
      std::vector<ValueInst*> values;
      for (int i = 0; i < 25; ++i) values.push_back(Value(copy, 4 + (i % 5) * 10, 2 + (i / 5) * 6));
      for (int i = 1; i < 25; ++i) {
        copy->LinkChildren(values[i - 1], 0, values[i], 0);
        if (i % 3 == 0) copy->LinkChildren(values[i / 3], 0, values[i], 0);
      }
      copy->SetSyncId(7);
    }
    Show(first);
  }
  void TearDown() override {
    stack.Clear();
    ViewTest::TearDown();
  }
  void Execute(CAction* action) {
    std::vector<CAction*> clones = view.CloneActionForSyncCopies(action, CInstHandle(first));
    stack.Push(action);
    for (CAction* clone : clones) stack.Push(clone);
  }
  void SelectSome(std::mt19937& rng) {
    view.ClearSelection();
    const std::vector<CInst*>& children = first->GetContents()->GetChildren();
    if (children.empty()) return;
    const int count = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < count; ++k) view.SetSelected(CInstHandle(children[rng() % children.size()]), true);
  }
  CUndoStack stack{nullptr};
  CInstCustom* first = nullptr;
  CInstCustom* second = nullptr;
};

TEST_F(RandomActionsTest, UndoingEverythingGivesTheStartingBytes) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    const std::vector<uint8_t> start = SaveBytes(root);
    for (int n = 0; n < 2000; ++n) {
      switch (rng() % 8) {
        case 6:
        case 7: {
          // A link between two random children, or the top link of one taken away.
          const std::vector<CInst*>& children = first->GetContents()->GetChildren();
          if (children.empty()) break;
          const CInstHandle src(children[rng() % children.size()]);
          const CInstHandle dst(children[rng() % children.size()]);
          if (rng() % 2)
            Execute(new CActionCreateNewLink(&view, src, 0, dst, 0, false, true));
          else
            Execute(new CActionDeleteTopLink(&view, dst, 0));
          break;
        }
        case 0:
          SelectSome(rng);
          if (!view.GetSelection().empty()) Execute(new CActionDeleteSelected(&view));
          break;
        case 1:
          Execute(new CActionDropItems(&view, 0, 0,
                                       {CInstHandle(Value(first, static_cast<int>(rng() % 60), static_cast<int>(rng() % 40)))}));
          break;
        case 2:
          SelectSome(rng);
          if (!view.GetSelection().empty())
            Execute(new CActionOffsetSelected(&view, static_cast<float>(rng() % 5), static_cast<float>(rng() % 3)));
          break;
        case 3:
          SelectSome(rng);
          if (!view.GetSelection().empty()) Execute(new CActionMakeModule(&view));
          break;
        case 4:
          stack.Undo();
          break;
        default:
          stack.Redo();
          break;
      }
      ASSERT_EQ(first->GetChildCount(), second->GetChildCount()) << "step " << n;
    }
    while (stack.Undo().actions > 0) {
    }
    EXPECT_EQ(SaveBytes(root), start);
    EXPECT_FALSE(stack.IsModified());
    stack.Clear();
    EXPECT_EQ(SaveBytes(root), start);
  }
}

}  // namespace
