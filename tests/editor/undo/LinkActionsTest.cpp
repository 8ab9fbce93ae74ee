// Drawing, deleting and reordering links as undoable actions: the bytes after each action, the
// bytes from before after its undo and the action's bytes again after its redo; the held link
// is the one put back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/handle/LinkHandle.h"
#include "editor/undo/LinkActions.h"
#include "editor/undo/UndoStack.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

// Each test calls Build for a small schematic of linked values in a new engine, then pushes link
// actions and compares saved bytes, link counts or link addresses around Undo and Redo. On these
// values pin 0 is the input and pin 1 the output.
class LinkActionsTest : public ViewTest {
 protected:
  void TearDown() override {
    stack.Clear();
    ViewTest::TearDown();
  }
  // a and b both feed c's input (a's link first); d is unlinked.
  void Build() {
    // Build may run many times in one test, and the assignment below destroys the previous engine.
    // The actions and the selection refer to its components, so they are cleared first, and the
    // view is then pointed at the new engine.
    stack.Clear();
    view.ClearSelection();
    engine = std::make_unique<CSynth>();
    root = engine->GetRootModule();
    view.SetEngine(engine.get());
    root->SetZoom(8.0f);
    Show(root);
    a = Value(root, 2, 2);
    b = Value(root, 2, 10);
    c = Value(root, 20, 6);
    d = Value(root, 20, 20);
    root->LinkChildren(a, 0, c, 0);
    root->LinkChildren(b, 0, c, 0);
    // This third link gives d's input a single link from a. So c offers the cases with two links,
    // d the case with one, and the inputs of a and b the case with none.
    root->LinkChildren(a, 0, d, 0);
  }
  CUndoStack stack{nullptr};
  ValueInst *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(LinkActionsTest, ActionsRoundTripToTheSameBytes) {
  // The factories read a to d when they are called, after Build has replaced them, so the table
  // can be set up before there is a schematic. The last flag of CActionCreateNewLink decides
  // whether the source number counts pins or outputs: b's pin 1 and c's output 0 are both the
  // output.
  const std::vector<std::pair<const char*, std::function<CAction*()>>> rows = {
      {"draw from a pin", [&] { return new CActionCreateNewLink(&view, CInstHandle(b), 1, CInstHandle(d), 0, false, false); }},
      {"draw from an output number",
       [&] { return new CActionCreateNewLink(&view, CInstHandle(c), 0, CInstHandle(d), 0, false, true); }},
      {"delete the first of two", [&] { return new CActionDeleteLink(&view, CInstHandle(a), 1, CInstHandle(c), 0); }},
      {"delete the second of two", [&] { return new CActionDeleteLink(&view, CInstHandle(b), 1, CInstHandle(c), 0); }},
      {"delete a top link", [&] { return new CActionDeleteTopLink(&view, CInstHandle(c), 0); }},
      {"delete a lone top link", [&] { return new CActionDeleteTopLink(&view, CInstHandle(d), 0); }},
      {"make the top link the first", [&] { return new CActionMoveLinkPos(&view, CInstHandle(c), 0, -1, 0); }},
      {"move a top link to another component", [&] { return new CActionMoveLink(&view, CInstHandle(c), 0, CInstHandle(d), 0); }},
      {"move a top link to an unlinked input", [&] { return new CActionMoveLink(&view, CInstHandle(c), 0, CInstHandle(b), 0); }},
      {"bend a link",
       [&] {
         // The link is looked up inside the factory because each Build makes new links. The front
         // one is the link from a, which was made first.
         CLink* link = c->GetInputs()[0]->GetLinks().front();
         return new CActionChangeLinkPoints(&view, link, {}, {Gdiplus::PointF(80, 16), Gdiplus::PointF(96, 40)});
       }},
  };
  for (const auto& [name, make] : rows) {
    SCOPED_TRACE(name);
    // A row ends on a redo, with its change still in place, so the next one needs a new schematic.
    Build();
    const std::vector<uint8_t> before = SaveBytes(root);
    stack.Push(make());
    const std::vector<uint8_t> done = SaveBytes(root);
    EXPECT_NE(done, before);
    stack.Undo();
    EXPECT_EQ(SaveBytes(root), before);
    EXPECT_FALSE(stack.IsModified());
    stack.Redo();
    EXPECT_EQ(SaveBytes(root), done);
    stack.Undo();
    EXPECT_EQ(SaveBytes(root), before);
    // Undo and redo run twice because the link passes between the component and the action each
    // time, and the second round shows that nothing was lost in the first.
    stack.Redo();
    EXPECT_EQ(SaveBytes(root), done);
  }
}

TEST_F(LinkActionsTest, RedoPutsBackTheSameLink) {
  Build();
  stack.Push(new CActionCreateNewLink(&view, CInstHandle(b), 1, CInstHandle(d), 0, false, false));
  // The input of d already has the link from a, so the drawn one is last in the list. Its address
  // is kept to show that redo puts back this object and not a new one.
  CLink* drawn = d->GetInputs()[0]->GetLinks().back();
  stack.Undo();
  EXPECT_EQ(d->GetInputs()[0]->GetLinkCount(), 1);
  stack.Redo();
  EXPECT_EQ(d->GetInputs()[0]->GetLinks().back(), drawn);
}

TEST_F(LinkActionsTest, NothingMatchingRemovesNothing) {
  Build();
  const std::vector<uint8_t> before = SaveBytes(root);
  stack.Push(new CActionDeleteLink(&view, CInstHandle(d), 1, CInstHandle(c), 0));  // d does not feed c
  stack.Push(new CActionDeleteTopLink(&view, CInstHandle(a), 0));                 // a's input has no link
  // A link that cannot be made (from an input pin) takes no other link back.
  stack.Push(new CActionCreateNewLink(&view, CInstHandle(b), 0, CInstHandle(c), 0, false, false));
  // Undoes just the failed drawing. Link b to c existed before it and must survive, as an undo
  // that removed a link by its ends would take that one.
  stack.Undo();
  EXPECT_EQ(SaveBytes(root), before);
  stack.Undo();
  stack.Undo();
  EXPECT_EQ(SaveBytes(root), before);
  EXPECT_EQ(c->GetInputs()[0]->GetLinkCount(), 2);
  // Reordering belongs to the step before it.
  CActionMoveLinkPos pos(&view, CInstHandle(c), 0, -1, 0);
  EXPECT_TRUE(pos.IsGroupedWithPrevious());
  // The setter has no effect on this action: it stays grouped even when told otherwise, so it is
  // undone together with whatever was pushed before it.
  pos.SetGroupedWithPrevious(false);
  EXPECT_TRUE(pos.IsGroupedWithPrevious());
}

TEST_F(LinkActionsTest, ALinkDrawnInACopyIsDrawnInTheOther) {
  Build();
  CInstCustom* first = Module(root, 2, 30);
  CInstCustom* second = Module(root, 2, 50);
  // Both copies get their children in the same order, so child 0 and child 1 correspond in each.
  // The shared sync id is what makes the view clone an action from one to the other.
  for (CInstCustom* copy : {first, second}) {
    Value(copy, 1, 1);
    Value(copy, 9, 1);
    copy->SetSyncId(5);
  }
  Show(first);
  CAction* action = new CActionCreateNewLink(&view, CInstHandle(first->GetContents()->GetChildren()[0]), 1,
                                             CInstHandle(first->GetContents()->GetChildren()[1]), 0, false, false);
  std::vector<CAction*> clones = view.CloneActionForSyncCopies(action, CInstHandle(first));
  ASSERT_EQ(clones.size(), 1u);
  const std::vector<uint8_t> before = SaveBytes(root);
  stack.Push(action);
  stack.Push(clones[0]);
  EXPECT_EQ(second->GetContents()->GetChildren()[1]->GetInputs()[0]->GetLinkCount(), 1);
  EXPECT_EQ(stack.Undo().actions, 2);
  EXPECT_EQ(SaveBytes(root), before);
  // The links have to be back in both copies before the next part, which bends the link in the
  // first and expects a matching one in the second.
  stack.Redo();
  // Bend points drawn on the link reach the copy's corresponding link.
  CLink* link = first->GetContents()->GetChildren()[1]->GetInputs()[0]->GetLinks().front();
  CLink* other = second->GetContents()->GetChildren()[1]->GetInputs()[0]->GetLinks().front();
  CAction* bend = new CActionChangeLinkPoints(&view, link, {}, {Gdiplus::PointF(40, 40)});
  std::vector<CAction*> bends = view.CloneActionForSyncCopies(bend, CInstHandle(first));
  ASSERT_EQ(bends.size(), 1u);
  stack.Push(bend);
  stack.Push(bends[0]);
  EXPECT_TRUE(CLinkHandle(other).HasBendPoints());
  // One undo straightens both links, since the cloned bend belongs to the same user step as the
  // original.
  stack.Undo();
  EXPECT_FALSE(CLinkHandle(other).HasBendPoints());
  EXPECT_FALSE(CLinkHandle(link).HasBendPoints());
}

}  // namespace
