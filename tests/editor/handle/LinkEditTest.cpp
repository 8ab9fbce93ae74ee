// Connector and link edits through the handle: renumbering, restoring, moving, link orders and the
// link sets of a selection.
#include "catalogue/ConnectorDataType.h"
#include "engine/component/Link.h"
#include "tests/editor/EditorTestKit.h"

namespace {

// Returns the pins' Y offsets in list order and checks on the way that each connector's stored
// index is its position, so one comparison covers order, numbering and layout.
std::vector<int> Offsets(const std::vector<CConnectorIn*>& list) {
  std::vector<int> offsets;
  for (size_t k = 0; k < list.size(); ++k) {
    EXPECT_EQ(list[k]->GetIndex(), static_cast<int>(k));
    offsets.push_back(list[k]->GetPinY());
  }
  return offsets;
}

TEST_F(EditorTest, InsertedInputsAreRenumbered) {
  // The two types differ in where their first pin sits, 3 or 1. Pins are 2 apart, so four inputs
  // give 3, 5, 7, 9 or 1, 3, 5, 7.
  for (auto [type, first] : {std::pair{240, 3}, std::pair{1110, 1}}) {
    auto* inst = Add(root, new PinListInst(root, 3, 1, type));
    // The new input goes behind input 1, so it is found at position 2 and the former input 2 moves
    // to 3.
    CConnectorIn* added = CInstHandle(inst).InsertInput(1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(inst->GetInputs()[2], added);
    EXPECT_EQ(added->GetDataType(), CT_Int);  // the type of input 1
    EXPECT_EQ(Offsets(inst->GetInputs()), (std::vector<int>{first, first + 2, first + 4, first + 6})) << type;
  }
  auto* inst = Add(root, new PinListInst(root, 3, 2));
  // Pin numbers run through the inputs first, then the outputs: here 0 to 2 are inputs and 3 to 4
  // are outputs. Pin 3 is therefore refused as a place for an input.
  const CInstHandle h(inst);
  EXPECT_EQ(h.InsertInput(3), nullptr);
  EXPECT_EQ(h.InsertInput(-2), nullptr);
  // The same -2 that InsertInput refuses is accepted here and puts the new output in front of the
  // others.
  CConnectorOut* first = h.InsertOutput(-2);
  EXPECT_EQ(inst->GetOutputs()[0], first);
  EXPECT_EQ(h.InsertOutput(1), nullptr);  // an input pin
  CConnectorOut* removed = h.RemoveOutput(-1);
  EXPECT_EQ(removed, first);
  // A removed connector is out of the component's lists and belongs to the caller, who either
  // restores or deletes it.
  delete removed;
  // The flag true means up, towards lower pin numbers. The first pin has nothing above it and the
  // last nothing below.
  EXPECT_FALSE(h.CanMoveConnector(0, true));
  EXPECT_FALSE(h.CanMoveConnector(h.GetPinCount() - 1, false));
  EXPECT_TRUE(h.CanMoveConnector(3, false));   // output 0 down
  EXPECT_FALSE(h.CanMoveConnector(2, false));  // the last input never moves into the outputs
  // Typed queries keep to their own list.
  EXPECT_EQ(h.GetInputCount(), 3);
  EXPECT_EQ(h.GetOutputCount(), 2);
  EXPECT_EQ(h.GetConnectorCount(), 5);
  EXPECT_TRUE(h.IsValidInput(2));
  EXPECT_FALSE(h.IsValidInput(3));
  EXPECT_EQ(h.GetInputDataType(1), h.GetPinDataType(1));
  // These queries still take pin numbers: pin 3 is an output, so the input query answers 0, as the
  // output query does for input pin 1.
  EXPECT_EQ(h.GetInputDataType(3), 0);
  EXPECT_EQ(h.GetOutputDataType(1), 0);
  EXPECT_EQ(h.GetOutputDataType(3), h.GetPinDataType(3));
  EXPECT_FALSE(h.IsInputLinked(0));
  EXPECT_FALSE(h.CanChangeConnectorType(9));
}

TEST_F(EditorTest, RemovedInputComesBackWithItsLinks) {
  auto* source = Add(root, new PinListInst(root, 0, 1));
  auto* inst = Add(root, new PinListInst(root, 3, 0));
  const CInstHandle h(inst);
  // The source has no inputs, so its pin 0 is already its output 0.
  CLink* link = CInstHandle(source).CreateLink(0, inst, 1, true);
  ASSERT_NE(link, nullptr);
  // Removing the input takes its link off the source's output, but the connector keeps the link,
  // so that RestoreInput can attach the very same CLink object again.
  CConnectorIn* removed = h.RemoveInput(1);
  ASSERT_NE(removed, nullptr);
  EXPECT_EQ(inst->GetInputCount(), 2);
  EXPECT_FALSE(source->GetOutputs()[0]->HasLinks());
  EXPECT_EQ(Offsets(inst->GetInputs()), (std::vector<int>{3, 5}));
  // No position is passed: the connector's own stored index, still 1, puts it back between the
  // other two.
  h.RestoreInput(removed);
  EXPECT_EQ(inst->GetInputs()[1], removed);
  EXPECT_EQ(Offsets(inst->GetInputs()), (std::vector<int>{3, 5, 7}));
  EXPECT_EQ(source->GetOutputs()[0]->GetLinks(), std::vector<CLink*>{link});
  // A stored index beyond the count appends.
  CConnectorIn* last = h.RemoveInput(2);
  // This takes out the connector that `removed` still points to, hence the dropped result and the
  // delete further down. One input is left, so `last`, with stored index 2, can only go to the
  // end.
  h.RemoveInput(1);
  h.RestoreInput(last);
  EXPECT_EQ(inst->GetInputs().back(), last);
  EXPECT_EQ(Offsets(inst->GetInputs()), (std::vector<int>{3, 5}));
  delete removed;
  // Moving swaps neighbours and renumbers.
  CConnectorIn* a = inst->GetInputs()[0];
  // Input 0 goes down one place. The offsets stay 3 and 5 because they follow the position, not
  // the connector.
  h.MoveConnector(0, false);
  EXPECT_EQ(inst->GetInputs()[1], a);
  EXPECT_EQ(Offsets(inst->GetInputs()), (std::vector<int>{3, 5}));
}

TEST_F(EditorTest, LinksTakeTheirOrders) {
  // With one input and one output, pin 0 is the input and pin 1 the output; the calls below depend
  // on this.
  auto* source = Add(root, new PinListInst(root, 1, 1));
  std::vector<CInst*> targets;
  for (int k = 0; k < 4; ++k) targets.push_back(Add(root, new PinListInst(root, 1, 0)));
  const CInstHandle h(source);
  EXPECT_EQ(h.CreateLink(0, targets[0], 0, true), nullptr);  // from an input pin
  EXPECT_TRUE(root->GetContents()->GetLinks().empty());
  EXPECT_EQ(h.CreateLink(1, targets[0], 1, true), nullptr);  // no such input
  // The last argument is the link's place in the output's list. Order 3 is given before order 2,
  // so l2 has to slip in ahead of l3 instead of being appended.
  CLink* l0 = h.CreateLink(1, targets[0], 0, true, 0);
  CLink* l1 = h.CreateLink(1, targets[1], 0, true, 1);
  CLink* l3 = h.CreateLink(1, targets[2], 0, true, 3);
  CLink* l2 = h.CreateLink(1, targets[3], 0, true, 2);
  EXPECT_EQ(source->GetOutputs()[0]->GetLinks(), (std::vector<CLink*>{l0, l1, l2, l3}));
  EXPECT_EQ(CInstHandle(targets[3]).FindInputLink(0, source, 1), l2);
  // The source's pin 0 is an input, so no link can start there and the position is -1.
  EXPECT_EQ(CInstHandle(targets[3]).FindInputLinkPosition(0, source, 0), -1);
  // A link from the component's own output to its own input is listed once.
  CLink* self = h.CreateLink(1, source, 0, true);
  const LinkList own = h.CollectLinks(true, true);
  EXPECT_EQ(std::count(own.begin(), own.end(), self), 1);
  // The four ordered links plus the self link, which hangs on both the input and the output of the
  // source.
  EXPECT_EQ(own.size(), 5u);
}

TEST_F(EditorTest, SelectionLinksSplitIntoInternalIncomingAndOutgoing) {
  auto* a = Add(root, new PinListInst(root, 1, 1));
  auto* b = Add(root, new PinListInst(root, 2, 1));
  auto* outside = Add(root, new PinListInst(root, 2, 2));
  // Pin numbers again count inputs first: a's output is pin 1, b's is pin 2, and those of
  // `outside` are pins 2 and 3.
  CLink* internal = CInstHandle(a).CreateLink(1, b, 0, true);
  CLink* in1 = CInstHandle(outside).CreateLink(2, a, 0, true);
  CLink* in2 = CInstHandle(outside).CreateLink(3, b, 1, true);
  CLink* in3 = CInstHandle(outside).CreateLink(2, b, 1, true);
  CLink* out = CInstHandle(b).CreateLink(2, outside, 0, true);
  const HandleList selection = {CInstHandle(a), CInstHandle(b)};
  EXPECT_EQ(CInstHandle::CollectInternalLinks(selection), LinkList{internal});
  // Links come by selected component, then by input, then in the input's own order: in1 enters a,
  // while in2 was attached to b's input 1 before in3.
  EXPECT_EQ(CInstHandle::CollectIncomingLinks(selection), (LinkList{in1, in2, in3}));
  EXPECT_EQ(CInstHandle::CollectOutgoingLinks(selection), LinkList{out});
  // Grouped: the links of outside's output 0 together, in that output's order.
  EXPECT_EQ(CInstHandle::CollectSelectionLinks(selection, true), (LinkList{in1, in3, in2, out}));
  // Ungrouped, the incoming links keep the order of their targets, with the outgoing ones behind
  // them. The internal link is in neither form of the list.
  EXPECT_EQ(CInstHandle::CollectSelectionLinks(selection, false), (LinkList{in1, in2, in3, out}));
  // Copies into a module keep the internal link with its orders.
  CInstCustom* target = AddModule(root);
  const HandleList copies = CInstHandle::CloneSelectionInto(selection, CInstHandle(target));
  ASSERT_EQ(copies.size(), 2u);
  // Of the five links only the one with both ends in the selection is copied. The copies come in
  // selection order, so copies[0] stands for a and copies[1] for b.
  ASSERT_EQ(target->GetContents()->GetLinks().size(), 1u);
  CLink* copied = target->GetContents()->GetLinks()[0];
  EXPECT_EQ(copied->GetSource()->GetOwner(), copies[0].inst);
  EXPECT_EQ(copied->GetTarget()->GetOwner(), copies[1].inst);
}

}  // namespace
