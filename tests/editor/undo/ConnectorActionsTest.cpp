// Adding, deleting, renaming and moving connectors as undoable actions: after an undo the
// component has the same connector objects in the same places, with the same links in the same
// list places, and after a redo the same state as after the action.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "editor/undo/ConnectorActions.h"
#include "editor/undo/UndoStack.h"
#include "engine/component/Link.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

// The component under test, inst, sits between a source and a sink and has three inputs (pins 0 to
// 2) and two outputs (pins 3 and 4). Pushing an action onto the stack also performs it, so the
// tests compare the component right after Push, Undo and Redo.
class ConnectorActionsTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    Show(root);
    source = Add(root, new PinListInst(root, 0, 2));
    inst = Add(root, new PinListInst(root, 3, 2));
    sink = Add(root, new PinListInst(root, 2, 0));
    // The second argument counts outputs only, the fourth inputs: output 1 of inst is its pin 4.
    // Input 2 gets two links so that their order in its list can be checked, while input 1 stays
    // unlinked.
    root->LinkChildren(source, 0, inst, 0);
    root->LinkChildren(source, 1, inst, 2);
    root->LinkChildren(source, 0, inst, 2);
    root->LinkChildren(inst, 1, sink, 0);
    root->LinkChildren(inst, 0, sink, 1);
  }
  void TearDown() override {
    // The stack is a fixture member and outlives this call, so its actions, which refer to the
    // view and to components, are dropped before the base class takes those down.
    stack.Clear();
    ViewTest::TearDown();
  }
  // Every connector of the component: its object, index, type, name and links in order; then
  // the module's link list.
  std::string State() const {
    // Connectors and links are written as addresses, so an equal but newly made object gives a
    // different text. Texts can therefore only be compared within one run.
    std::ostringstream s;
    const CInstHandle h(inst);
    for (int pin = 0; pin < h.GetPinCount(); ++pin) {
      CConnectorBase* c = h.GetConnector(pin);
      s << pin << ':' << c << '/' << c->GetIndex() << '/' << h.GetPinDataType(pin) << '/'
        << std::string(h.GetPinName(pin)) << '[';
      for (CLink* l : c->GetLinks()) s << l << ' ';
      s << "] ";
    }
    s << "| ";
    for (CLink* l : root->GetContents()->GetLinks()) s << l << ' ';
    return s.str();
  }
  CUndoStack stack{nullptr};
  PinListInst *source = nullptr, *inst = nullptr, *sink = nullptr;
};

TEST_F(ConnectorActionsTest, UndoPutsBackTheSameConnectorsAndLinks) {
  // Each row holds a factory, so an action is built only when its row runs, on the component that
  // the previous row's undo has put back.
  const std::vector<std::pair<const char*, std::function<CAction*()>>> rows = {
      {"add after an input", [&] { return new CActionAddConnector(&view, CInstHandle(inst), 1); }},
      {"add a first input", [&] { return new CActionAddConnector(&view, CInstHandle(inst), -1); }},
      {"add a first output", [&] { return new CActionAddConnector(&view, CInstHandle(inst), -2); }},
      {"add after the last output", [&] { return new CActionAddConnector(&view, CInstHandle(inst), 4); }},
      {"delete a linked input", [&] { return new CActionDeleteConnector(&view, CInstHandle(inst), 2); }},
      {"delete the first input", [&] { return new CActionDeleteConnector(&view, CInstHandle(inst), 0); }},
      {"delete a linked output", [&] { return new CActionDeleteConnector(&view, CInstHandle(inst), 3); }},
      {"delete the first output by -1", [&] { return new CActionDeleteConnector(&view, CInstHandle(inst), -1); }},
      {"rename", [&] { return new CActionRenameConnector(&view, CInstHandle(inst), 1, "gain"); }},
      {"move an input up", [&] { return new CActionMoveConnector(&view, CInstHandle(inst), 2, true); }},
      {"move an output down", [&] { return new CActionMoveConnector(&view, CInstHandle(inst), 3, false); }},
  };
  for (const auto& [name, make] : rows) {
    SCOPED_TRACE(name);
    const std::string before = State();
    const std::vector<uint8_t> bytes = SaveBytes(root);
    stack.Push(make());
    const std::string done = State();
    // Without this, an action that does nothing would pass all the comparisons below.
    EXPECT_NE(done, before);
    stack.Undo();
    EXPECT_EQ(State(), before);
    EXPECT_EQ(SaveBytes(root), bytes);
    EXPECT_FALSE(stack.IsModified());
    stack.Redo();
    EXPECT_EQ(State(), done);
    // The second undo shows that the redo left the action able to take the same objects out again.
    // It also restores the component for the next row.
    stack.Undo();
    EXPECT_EQ(State(), before);
    stack.Clear();
  }
}

TEST_F(ConnectorActionsTest, AddedConnectorsTakeTheTypeOfTheirNeighbour) {
  // After input 1 (Int): Int; before the first input (Float): Float; before the first output (Int): Int.
  for (auto [index, pin, type] : {std::tuple{1, 2, CT_Int}, std::tuple{-1, 0, CT_Float}, std::tuple{-2, 3, CT_Int}}) {
    stack.Push(new CActionAddConnector(&view, CInstHandle(inst), index));
    EXPECT_EQ(CInstHandle(inst).GetPinDataType(pin), type) << index;
    stack.Undo();
  }
  // With no connectors there is no neighbour to copy from, and the new input becomes a String.
  auto* bare = Add(root, new PinListInst(root, 0, 0));
  stack.Push(new CActionAddConnector(&view, CInstHandle(bare), -1));
  EXPECT_EQ(CInstHandle(bare).GetPinDataType(0), CT_String);
}

TEST_F(ConnectorActionsTest, MovedConnectorIndexFollowsIt) {
  // The pointer is still used after Push and Undo, which works as long as the stack keeps the
  // action. Its index has to name the connector's present place, 1 after the move and 2 after the
  // undo.
  auto* move = new CActionMoveConnector(&view, CInstHandle(inst), 2, true);
  CConnectorBase* moved = CInstHandle(inst).GetConnector(2);
  stack.Push(move);
  EXPECT_EQ(move->GetIndex(), 1);
  EXPECT_EQ(CInstHandle(inst).GetConnector(1), moved);
  stack.Undo();
  EXPECT_EQ(move->GetIndex(), 2);
  EXPECT_EQ(CInstHandle(inst).GetConnector(2), moved);
}

}  // namespace
