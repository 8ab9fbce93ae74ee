// Handing components state records as undoable actions: texts of edit boxes and recorded states,
// each way, in synchronised copies, and not into a copy whose component is of another type.
#include <string>

#include "editor/undo/StateActions.h"
#include "editor/undo/UndoStack.h"
#include "engine/core/EditStateData.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

// A component whose state is a text; it counts the records it was handed.
class TextInst : public CInst {
 public:
  TextInst(CInstCustom* parent, int type = 240) : CInst(type, parent->GetSynth(), parent, 0, 0) {}
  CStateData* GetStateData() override { return new CEditStateData(text); }
  void SetStateData(CStateData* state) override {
    if (auto* edit = dynamic_cast<CEditStateData*>(state)) text = edit->text;
    ++sets;
  }
  CString text;
  int sets = 0;
};

class StateActionsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    first = Module(root, 2, 2);
    second = Module(root, 2, 20);
    one = Add(first, new TextInst(first));
    two = Add(second, new TextInst(second));
    one->text = two->text = "old";
    Show(first);
  }
  void TearDown() override {
    stack.Clear();
    ViewTest::TearDown();
  }
  // Pushes the action and its clone for the second copy, then steps back and forth.
  void Check(CAction* action, bool cloned) {
    CAction* clone = action->CloneFor(CInstHandle(first), CInstHandle(second));
    ASSERT_EQ(clone != nullptr, cloned);
    stack.Push(action);
    if (clone) {
      clone->SetGroupedWithPrevious(true);
      stack.Push(clone);
    }
    EXPECT_EQ(std::string(one->text), "new");
    EXPECT_EQ(std::string(two->text), cloned ? "new" : "old");
    EXPECT_EQ(stack.Undo().actions, cloned ? 2 : 1);
    EXPECT_EQ(std::string(one->text), "old");
    EXPECT_EQ(std::string(two->text), "old");
    stack.Redo();
    EXPECT_EQ(std::string(one->text), "new");
    EXPECT_EQ(std::string(two->text), cloned ? "new" : "old");
  }
  CUndoStack stack{nullptr};
  CInstCustom *first = nullptr, *second = nullptr;
  TextInst *one = nullptr, *two = nullptr;
};

TEST_F(StateActionsTest, EditTextGoesBothWaysInEveryCopy) {
  Check(new CActionChangeEdit(&view, CInstHandle(one), "old", "new"), true);
}

TEST_F(StateActionsTest, RecordedStateTakesTheStateBeforeFromTheComponent) {
  Check(new CActionStateChange(&view, CInstHandle(one), new CEditStateData("new")), true);
}

TEST_F(StateActionsTest, RecordedStateIsNotClonedIntoAnotherType) {
  CInstHandle(two).RemoveFromParent();
  delete two;
  two = Add(second, new TextInst(second, 241));
  two->text = "old";
  Check(new CActionStateChange(&view, CInstHandle(one), new CEditStateData("new")), false);
  // Nor where the copy has no such component.
  CActionStateChange lone(&view, CInstHandle(one), new CEditStateData("x"));
  EXPECT_EQ(lone.CloneFor(CInstHandle(first), CInstHandle(root)), nullptr);
}

TEST_F(StateActionsTest, CodeChangeOwnsBothRecordsAndAsksForStreamCode) {
  auto* action = new CActionChangeCode(&view, CInstHandle(one), new CEditStateData("old"), new CEditStateData("new"));
  EXPECT_TRUE(action->NeedsStreamRecompile());
  Check(action, true);
  // Without a component nothing is handed over.
  const int sets = one->sets;
  stack.Push(new CActionChangeCode(&view, CInstHandle(), new CEditStateData("a"), new CEditStateData("b")));
  stack.Undo();
  EXPECT_EQ(one->sets, sets);
}

}  // namespace
