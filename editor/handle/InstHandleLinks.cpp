// The component handle's connector and link edits: inserting, removing, restoring and moving
// connectors (kept numbered), creating, finding and moving links, and the link sets of selections.
#include <algorithm>

#include "audio/stream/PolyStreamEndPoint.h"
#include "catalogue/ConnectorDataType.h"
#include "editor/handle/InstHandle.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/Link.h"
#include "engine/component/LinkPoints.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"

namespace {

constexpr int kRubyConnectorsType = 1110;
constexpr int kPolyGroup = 5;

// Index = position; pin offset = 2 x position + 3 (+ 1 on a Ruby component).
template <typename Connector>
void Renumber(CInst* inst, std::vector<Connector*>& list) {
  // The first connector sits at offset 1 on type 1110 and at 3 on the others, with two units
  // between neighbours, so position 2 gets 5 or 7. The new connectors in InsertInput and
  // InsertOutput are placed by the same rule.
  const int base = inst->GetTypeId() == kRubyConnectorsType ? 1 : 3;
  for (size_t k = 0; k < list.size(); ++k) {
    list[k]->SetIndex(static_cast<int>(k));
    // Just the second offset depends on the position; the X offset is passed back unchanged, so
    // outputs stay at the right edge.
    list[k]->SetPinOffset(list[k]->GetPinX(), static_cast<int16_t>(2 * k + base));
  }
}

// Compares component pointers, so two handles to the same component count as equal. A null inst
// matches only if the selection holds an empty handle.
bool InSelection(const HandleList& selection, CInst* inst) {
  return std::any_of(selection.begin(), selection.end(), [inst](const CInstHandle& h) { return h.inst == inst; });
}

// Gives null for a null link as well as for one whose end is not attached, so callers can compare
// the result with a component without further checks.
CInst* SourceOwner(CLink* link) { return link && link->GetSource() ? link->GetSource()->GetOwner() : nullptr; }
CInst* TargetOwner(CLink* link) { return link && link->GetTarget() ? link->GetTarget()->GetOwner() : nullptr; }

// Keeps the order of first arrival. The linear search makes the cost grow with the square of the
// list's length.
void AppendOnce(LinkList& list, CLink* link) {
  if (std::find(list.begin(), list.end(), link) == list.end()) list.push_back(link);
}

}  // namespace

// --- Connector queries -------------------------------------------------------------------------

int CInstHandle::GetPinCount() const { return inst ? inst->GetInputCount() + inst->GetOutputCount() : 0; }

// Pins are numbered across both sides, inputs first. With 2 inputs and 1 output, pins 0 and 1 are
// the inputs and pin 2 is the output. A handle without a component has no valid pin.
bool CInstHandle::IsInputPin(int pin) const { return inst && pin >= 0 && pin < inst->GetInputCount(); }

// An output's position on its own side is its pin number minus the input count, a conversion the
// methods below repeat. Adding or removing an input therefore shifts the pin number of every
// output.
bool CInstHandle::IsOutputPin(int pin) const { return inst && pin >= inst->GetInputCount() && pin < GetPinCount(); }

// Returns null for a pin out of range and for an empty handle, so callers can test this one result
// instead of checking the component and the pin themselves.
CConnectorBase* CInstHandle::GetConnector(int pin) const {
  if (IsInputPin(pin)) return inst->GetInputs()[pin];
  if (IsOutputPin(pin)) return inst->GetOutputs()[pin - inst->GetInputCount()];
  return nullptr;
}

int CInstHandle::GetPinDataType(int pin) const {
  CConnectorBase* c = GetConnector(pin);
  return c ? c->GetDataType() : 0;
}

// The type is set through the component rather than on the connector, with outputs addressed by
// their own position. A pin out of range is ignored.
void CInstHandle::SetPinDataType(int pin, int type) const {
  if (IsInputPin(pin)) inst->SetInputDataType(pin, type);
  else if (IsOutputPin(pin)) inst->SetOutputDataType(pin - inst->GetInputCount(), type);
}

std::vector<int> CInstHandle::GetAllowedTypes(int pin) const {
  if (IsInputPin(pin)) return inst->GetAllowedInputTypes(pin);
  if (IsOutputPin(pin)) return inst->GetAllowedOutputTypes(pin - inst->GetInputCount());
  return {};
}

// A connector moves only within its own side. With 2 inputs and 2 outputs, pin 1 cannot move down,
// although pin 2 exists, because pin 2 is the first output.
bool CInstHandle::CanMoveConnector(int pin, bool up) const {
  if (!GetConnector(pin)) return false;
  const int index = IsInputPin(pin) ? pin : pin - inst->GetInputCount();
  const int count = IsInputPin(pin) ? inst->GetInputCount() : inst->GetOutputCount();
  return up ? index > 0 : index < count - 1;
}

bool CInstHandle::IsConnectorLinked(int pin) const {
  CConnectorBase* c = GetConnector(pin);
  return c && c->HasLinks();
}

int CInstHandle::GetInputCount() const { return inst ? inst->GetInputCount() : 0; }

int CInstHandle::GetOutputCount() const { return inst ? inst->GetOutputCount() : 0; }

int CInstHandle::GetInputDataType(int input) const { return IsInputPin(input) ? GetPinDataType(input) : 0; }

// Takes a pin number, not a position among the outputs: with 2 inputs, the first output is asked
// for as 2. An input's pin gives 0.
int CInstHandle::GetOutputDataType(int pin) const { return IsOutputPin(pin) ? GetPinDataType(pin) : 0; }

bool CInstHandle::CanChangeConnectorType(int pin) const {
  if (IsInputPin(pin)) return inst->CanChangeInputType(pin);
  if (IsOutputPin(pin)) return inst->CanChangeOutputType(pin - inst->GetInputCount());
  return false;
}

// --- Connector edits ---------------------------------------------------------------------------

CConnectorIn* CInstHandle::InsertInput(int i) const {
  // The new input goes in after input i, and -1 puts it first. That is also the only value
  // accepted while there are no inputs.
  if (!inst || i < -1 || i >= inst->GetInputCount()) return nullptr;
  // The component makes its own slot before the connector list changes. Both use position i + 1,
  // so slot and connector stay paired.
  inst->InsertInput(i + 1);
  std::vector<CConnectorIn*>& inputs = inst->EditInputs();
  // A new first input takes the type of the input it stands before.
  int type = CT_String;
  // The neighbour's type is read before the insertion, because afterwards position 0 could be the
  // new connector itself. With no neighbour the type stays CT_String.
  if (!inputs.empty()) type = inputs[i >= 0 ? i : 0]->GetDataType();
  // The component has the last word on the type; the neighbour's type is only the proposal passed
  // to it.
  type = inst->GetInsertedConnectorType(true, i + 1, type);
  // This is already the final offset for position i + 1: with i = 1 the new input stands at
  // position 2 and gets 7, or 5 on type 1110, just as Renumber computes it.
  const int16_t pinY = static_cast<int16_t>(i * 2 + (inst->GetTypeId() == kRubyConnectorsType ? 3 : 5));
  auto* connector = new CConnectorIn(inst, 0, 0, pinY);
  inputs.insert(inputs.begin() + (i + 1), connector);
  SetPinDataType(i + 1, type);
  // Connectors behind the new one have moved by one position, so their indexes and offsets are set
  // again.
  Renumber(inst, inputs);
  return connector;
}

CConnectorOut* CInstHandle::InsertOutput(int pin) const {
  // The new output goes in after the given output pin. The special value -2 puts it first, which a
  // pin number cannot express, since pins below the input count belong to inputs.
  if (!inst || (pin != -2 && !IsOutputPin(pin))) return nullptr;
  // With 2 inputs, pin 3 gives j = 1, so the new output lands at position 2 and becomes pin 4.
  const int j = pin == -2 ? -1 : pin - inst->GetInputCount();
  inst->InsertOutput(j + 1);
  std::vector<CConnectorOut*>& outputs = inst->EditOutputs();
  int type = CT_String;
  if (!outputs.empty()) type = outputs[j >= 0 ? j : 0]->GetDataType();
  type = inst->GetInsertedConnectorType(false, j + 1, type);
  // Outputs sit near the right edge, so their X offset follows the component's current width,
  // while inputs use 0.
  const int16_t pinX = static_cast<int16_t>(GetRect().width - 2);
  const int16_t pinY = static_cast<int16_t>(j * 2 + (inst->GetTypeId() == kRubyConnectorsType ? 3 : 5));
  auto* connector = new CConnectorOut(inst, 0, pinX, pinY);
  outputs.insert(outputs.begin() + (j + 1), connector);
  // The pin number is built from the input count again, because SetPinDataType expects the
  // numbering that runs across both sides.
  SetPinDataType(inst->GetInputCount() + j + 1, type);
  Renumber(inst, outputs);
  return connector;
}

// The connector is taken out but not deleted. The caller receives it and can hand it to
// RestoreInput later, so it must keep the pointer or free the object.
CConnectorIn* CInstHandle::RemoveInput(int i) const {
  if (!IsInputPin(i)) return nullptr;
  std::vector<CConnectorIn*>& inputs = inst->EditInputs();
  CConnectorIn* connector = inputs[i];
  // Links are detached while the connector is still in its list and the component still has the
  // slot; RestoreInput calls the counterpart, ReattachLinks, as its last step.
  connector->DetachLinks();
  inst->DeleteInput(i);
  inputs.erase(std::find(inputs.begin(), inputs.end(), connector));
  // Renumbering comes after the erase, so the removed connector keeps its old index. RestoreInput
  // relies on that index to find the place again.
  Renumber(inst, inputs);
  return connector;
}

CConnectorOut* CInstHandle::RemoveOutput(int pin) const {
  if (!inst) return nullptr;
  // Here -1 stands for the first output. If there are no outputs, the resulting pin fails the next
  // check and null is returned.
  if (pin == -1) pin = inst->GetInputCount();
  if (!IsOutputPin(pin)) return nullptr;
  const int j = pin - inst->GetInputCount();
  std::vector<CConnectorOut*>& outputs = inst->EditOutputs();
  CConnectorOut* connector = outputs[j];
  connector->DetachLinks();
  inst->DeleteOutput(j);
  outputs.erase(std::find(outputs.begin(), outputs.end(), connector));
  // As with inputs, the removed output is no longer in the list here and keeps the index that
  // RestoreOutput reads.
  Renumber(inst, outputs);
  return connector;
}

// Several removed inputs must be restored in reverse order. If B and then C are removed from A, B,
// C, both carry index 1; restoring C first and then B gives A, B, C again, while the other order
// gives A, C, B.
void CInstHandle::RestoreInput(CConnectorIn* connector) const {
  if (!inst || !connector) return;
  std::vector<CConnectorIn*>& inputs = inst->EditInputs();
  // The stored index is the position at removal. An index at or beyond the current end, or a
  // negative one, appends the connector instead.
  const int k = connector->GetIndex();
  if (k >= 0 && k < static_cast<int>(inputs.size())) {
    inst->InsertInput(k);
    inputs.insert(inputs.begin() + k, connector);
  } else {
    inst->InsertInput(static_cast<int>(inputs.size()));
    inputs.push_back(connector);
  }
  // This has to run before the type is set: the pin is addressed by the connector's index, and a
  // connector that was appended may have carried a different one until now.
  Renumber(inst, inputs);
  // The component's own slot for the input was made anew: it takes the input's type again, as a
  // new input does, so that it holds the value an unlinked input of that type has.
  SetPinDataType(connector->GetIndex(), connector->GetDataType());
  // Links come back last, when the connector has its place, number and type.
  connector->ReattachLinks();
}

// Like RestoreInput, this depends on the index kept since removal, so several outputs also go back
// in the reverse order of their removal.
void CInstHandle::RestoreOutput(CConnectorOut* connector) const {
  if (!inst || !connector) return;
  std::vector<CConnectorOut*>& outputs = inst->EditOutputs();
  const int k = connector->GetIndex();
  if (k >= 0 && k < static_cast<int>(outputs.size())) {
    inst->InsertOutput(k);
    outputs.insert(outputs.begin() + k, connector);
  } else {
    inst->InsertOutput(static_cast<int>(outputs.size()));
    outputs.push_back(connector);
  }
  Renumber(inst, outputs);
  connector->ReattachLinks();
}

void CInstHandle::MoveConnector(int pin, bool up) const {
  // This check guarantees a neighbour in the chosen direction, so the swaps below cannot leave the
  // list.
  if (!CanMoveConnector(pin, up)) return;
  if (IsInputPin(pin)) {
    // The component's slots and the connector list are swapped together; changing just one would
    // pair connectors with the wrong slots. The second argument is 1 for up and 0 for down.
    inst->SwapInputs(pin, up ? 1 : 0);
    std::vector<CConnectorIn*>& inputs = inst->EditInputs();
    std::swap(inputs[pin], inputs[up ? pin - 1 : pin + 1]);
    // The swap exchanges pointers only, so both connectors still carry their old index and offset
    // until this call.
    Renumber(inst, inputs);
  } else {
    const int j = pin - inst->GetInputCount();
    inst->SwapOutputs(j, up ? 1 : 0);
    std::vector<CConnectorOut*>& outputs = inst->EditOutputs();
    std::swap(outputs[j], outputs[up ? j - 1 : j + 1]);
    Renumber(inst, outputs);
  }
}

// --- Links -------------------------------------------------------------------------------------

CLink* CInstHandle::CreateLink(int sourcePin, CInst* target, int targetInput, bool notify, int sourceOrder,
                               int targetOrder) const {
  if (!inst) return nullptr;
  // Components whose connector lists grow on demand create the connectors first.
  if (sourceOrder >= 0) inst->GetOutputAt(static_cast<int16_t>(sourcePin - inst->GetInputCount()));
  if (targetOrder >= 0 && target) target->GetInputAt(static_cast<int16_t>(targetInput));
  // All failures are caught before the link is allocated, so returning null leaves no half-made
  // link behind.
  if (!IsOutputPin(sourcePin) || !target || targetInput < 0 || targetInput >= target->GetInputCount()) return nullptr;
  CConnectorOut* output = inst->GetOutputs()[sourcePin - inst->GetInputCount()];
  CConnectorIn* input = target->GetInputs()[targetInput];
  CInstCustom* module = inst->GetParent();
  auto* link = new CLink(module);
  // A negative order leaves the link's place at the connector to SetSource; an order of 0 or more
  // asks for that exact place. The target end works the same way.
  if (sourceOrder < 0) {
    link->SetSource(output);
  } else {
    link->SetSourceAt(output, sourceOrder);
  }
  if (targetOrder < 0) {
    link->SetTarget(input);
  } else {
    link->SetTargetAt(input, targetOrder);
  }
  // The link is registered with the module that holds the source component. Without a parent it is
  // connected but belongs to no module's contents.
  if (module) module->GetContents()->AddLink(link);
  if (notify) {
    input->OnLinksChanged();
    output->OnLinksChanged();
    input->OnLinksChanged();
  }
  return link;
}

CLink* CInstHandle::FindInputLink(int input, CInst* source, int sourcePin) const {
  const int at = FindInputLinkPosition(input, source, sourcePin);
  return at < 0 ? nullptr : inst->GetInputs()[input]->GetLinkAt(at);
}

// Gives the place within the input's link list, not a pin. If the same source pin is linked to the
// input more than once, the first match counts. The result is -1 for no match, a bad input or a
// null source.
int CInstHandle::FindInputLinkPosition(int input, CInst* source, int sourcePin) const {
  if (!IsInputPin(input) || !source) return -1;
  const std::vector<CLink*>& links = inst->GetInputs()[input]->GetLinks();
  for (size_t k = 0; k < links.size(); ++k)
    if (SourceOwner(links[k]) == source && links[k]->GetSourcePinIndex() == sourcePin) return static_cast<int>(k);
  return -1;
}

// The link is returned after being disconnected, so the caller can pass it to ReattachLink later.
// Null means there was nothing to disconnect.
CLink* CInstHandle::DisconnectInputLinkFrom(int input, CInst* source, int sourcePin) const {
  CLink* link = FindInputLink(input, source, sourcePin);
  if (link) link->Disconnect(true);
  return link;
}

CLink* CInstHandle::DisconnectLastInputLink(int input) const {
  CLink* link = GetLastInputLink(input);
  if (link) link->Disconnect(true);
  return link;
}

CLink* CInstHandle::GetLastInputLink(int input) const {
  // The check for links also protects the call to back() below, which is undefined on an empty
  // list.
  if (!IsInputPin(input) || !inst->GetInputs()[input]->HasLinks()) return nullptr;
  return inst->GetInputs()[input]->GetLinks().back();
}

bool CInstHandle::ReorderInputLink(int input, int from, int to) const {
  if (!IsInputPin(input)) return false;
  CConnectorIn* connector = inst->GetInputs()[input];
  // Listeners are told only after a successful move, so a rejected position causes no update.
  if (!connector->MoveLink(from, to)) return false;
  connector->OnLinksChanged();
  return true;
}

// Moves just the last link of the input, keeping the link object and its source. Moving it onto
// the same input of the same component is refused.
bool CInstHandle::MoveInputLinkTo(int input, const CInstHandle& other, int otherInput) const {
  if (!inst || !other.inst || (other.inst == inst && otherInput == input)) return false;
  CConnectorIn* from = inst->GetInput(input);
  CConnectorIn* to = other.inst->GetInput(otherInput);
  if (!from || !to || !from->HasLinks()) return false;
  CLink* link = from->GetLinks().back();
  // The two inputs may lie in different modules, so the link leaves one module's contents before
  // it changes its target and then joins the other's.
  if (inst->GetParent()) inst->GetParent()->GetContents()->RemoveLink(link);
  link->SetTarget(to);
  if (other.inst->GetParent()) other.inst->GetParent()->GetContents()->AddLink(link);
  from->OnLinksChanged();
  to->OnLinksChanged();
  // The source is told too, since its link now leads to another component; it may be missing on a
  // link that is not fully attached.
  if (link->GetSource()) link->GetSource()->OnLinksChanged();
  return true;
}

bool CInstHandle::ReattachLink(CLink* link) {
  if (!link) return false;
  link->Reattach();
  return true;
}

// An end that is not attached yields an empty handle, and a null link empties both.
void CInstHandle::GetLinkEnds(CLink* link, CInstHandle& source, CInstHandle& target) {
  source = CInstHandle(SourceOwner(link));
  target = CInstHandle(TargetOwner(link));
}

LinkList CInstHandle::CollectLinks(bool inputs, bool outputs) const {
  LinkList links;
  if (!inst) return links;
  if (inputs)
    for (CConnectorIn* in : inst->GetInputs()) links.insert(links.end(), in->GetLinks().begin(), in->GetLinks().end());
  if (outputs)
    for (CConnectorOut* out : inst->GetOutputs())
      for (CLink* link : out->GetLinks())
        if (!inputs || TargetOwner(link) != inst) links.push_back(link);
  return links;
}

// Tells whether joining the two connectors would bring self-compiling poly end points together
// with others. It gathers the end points reachable from both sides into one set and looks for both
// kinds.
bool CInstHandle::WouldMixPolyEndPoints(const CInstHandle& a, int pin, const CInstHandle& b, int input) {
  CConnectorBase* pa = a.GetConnector(pin);
  if (!pa || !b.IsInputPin(input)) return false;
  CConnectorIn* pb = b.inst->GetInputs()[input];
  const int ta = pa->GetDataType(), tb = pb->GetDataType();
  auto poly = [](int t) { return ConnectorTypeInGroup(t, kPolyGroup); };
  auto partner = [&](int t) { return poly(t) || t == CT_Template || t == CT_Stream; };
  // At least one side must be in the poly group, and the other must be in it too or be a template
  // or stream. Any other pairing returns false without a search.
  if (!((poly(ta) && partner(tb)) || (poly(tb) && partner(ta)))) return false;
  const TriggerId passId = a.inst->NewTriggerId();
  PolyEndPointSet set;
  // Two inputs are both followed in the same direction, and an input compared with itself only
  // once. An output is followed against the signal flow, its partner along it.
  if (pa->IsInput()) {
    static_cast<CConnectorIn*>(pa)->L2R_GetPolyStreamEndPoints(passId, &set);
    if (!(b.inst == a.inst && input == pin)) pb->L2R_GetPolyStreamEndPoints(passId, &set);
  } else {
    static_cast<CConnectorOut*>(pa)->R2L_GetPolyStreamEndPoints(passId, &set);
    pb->L2R_GetPolyStreamEndPoints(passId, &set);
  }
  bool analyser = false, polyToMono = false;
  for (IPolyStreamEndPoint* end : set) {
    if (end->IsSelfCompiling()) analyser = true;
    else polyToMono = true;
    // One end point of each kind settles the answer, so the rest of the set need not be looked at.
    if (analyser && polyToMono) return true;
  }
  return false;
}

// --- Selections --------------------------------------------------------------------------------

LinkList CInstHandle::CollectAllLinks(const HandleList& selection) {
  LinkList all;
  for (const CInstHandle& h : selection)
    for (CLink* link : h.CollectLinks(true, true)) AppendOnce(all, link);
  return all;
}

// Keeps links with both ends in the selection, which are the ones a copy of the selection can
// rebuild.
LinkList CInstHandle::CollectInternalLinks(const HandleList& selection) {
  LinkList result;
  for (CLink* link : CollectAllLinks(selection))
    if (InSelection(selection, SourceOwner(link)) && InSelection(selection, TargetOwner(link))) result.push_back(link);
  return result;
}

// Each collected link touches the selection, so an owner outside it at the source end means that
// the link comes in. Links between selected components drop out.
LinkList CInstHandle::CollectIncomingLinks(const HandleList& selection) {
  LinkList result;
  for (CLink* link : CollectAllLinks(selection))
    if (!InSelection(selection, SourceOwner(link))) result.push_back(link);
  return result;
}

LinkList CInstHandle::CollectOutgoingLinks(const HandleList& selection) {
  LinkList result;
  for (CLink* link : CollectAllLinks(selection))
    if (!InSelection(selection, TargetOwner(link))) result.push_back(link);
  return result;
}

// Incoming links come first, then outgoing ones; internal links are in neither list. With group
// set, incoming links are ordered by the output they come from and outgoing ones by the input they
// lead to.
LinkList CInstHandle::CollectSelectionLinks(const HandleList& selection, bool group) {
  LinkList incoming = CollectIncomingLinks(selection);
  LinkList outgoing = CollectOutgoingLinks(selection);
  if (group) {
    incoming = GroupBySourceOutput(incoming);
    outgoing = GroupByTargetInput(outgoing);
  }
  incoming.insert(incoming.end(), outgoing.begin(), outgoing.end());
  return incoming;
}

HandleList CInstHandle::CloneSelectionInto(const HandleList& selection, const CInstHandle& module) {
  HandleList copies;
  if (!module.IsModule()) return copies;
  // One entry is added for each original, even if the clone is empty, because RecreateLinks pairs
  // originals and copies by position.
  for (const CInstHandle& h : selection) copies.push_back(h.CloneInto(module));
  RecreateLinks(selection, copies);
  return copies;
}

void CInstHandle::RecreateLinks(const HandleList& originals, const HandleList& copies) {
  for (CLink* link : CollectInternalLinks(originals)) {
    // The position of an end's owner among the originals is the position of its copy. If the link
    // runs from original 0 to original 2, the new one runs from copy 0 to copy 2.
    const int s = CInstHandle(SourceOwner(link)).FindInList(originals);
    const int t = CInstHandle(TargetOwner(link)).FindInList(originals);
    if (s < 0 || t < 0 || s >= static_cast<int>(copies.size()) || t >= static_cast<int>(copies.size())) continue;
    if (copies[s].IsEmpty() || copies[t].IsEmpty()) continue;
    // Passing the old positions at both ends keeps the order of links at each connector and lets
    // components that grow on demand create the missing connectors first.
    CLink* made = copies[s].CreateLink(link->GetSourcePinIndex(), copies[t].inst, link->GetTargetIndex(), true,
                                       link->GetSourcePosition(), link->GetTargetPosition());
    if (!made) continue;
    if (const CLinkPoints* points = link->GetPoints()) {
      // The points are copied one by one into the new link's own object, so later edits to one
      // link do not bend the other.
      CLinkPoints* copy = made->EnsurePoints();
      for (int k = 0; k < points->GetCount(); ++k) copy->Add(Gdiplus::Point(points->GetX(k), points->GetY(k)));
    }
    made->SetStraight(link->HasFlag(CLink::Straight));
  }
}

// --- Grouping ----------------------------------------------------------------------------------

namespace {

// Brings links that share an end together, with groups in order of their first link. For links a1,
// b1, a2, where connector A holds a2 before a1, the result is a2, a1, b1. No link is lost.
template <typename EndOf>
LinkList GroupBy(const LinkList& links, EndOf end) {
  LinkList result;
  for (CLink* link : links) {
    // This link was already added with its group when an earlier member was reached.
    if (std::find(result.begin(), result.end(), link) != result.end()) continue;
    CConnectorBase* connector = end(link);
    if (!connector) {
      result.push_back(link);
      continue;
    }
    // The whole group of this connector, in the connector's own link order.
    for (CLink* member : connector->GetLinks())
      if (std::find(links.begin(), links.end(), member) != links.end()) AppendOnce(result, member);
  }
  return result;
}

}  // namespace

LinkList GroupBySourceOutput(const LinkList& links) {
  return GroupBy(links, [](CLink* l) -> CConnectorBase* { return l->GetSource(); });
}

LinkList GroupByTargetInput(const LinkList& links) {
  return GroupBy(links, [](CLink* l) -> CConnectorBase* { return l->GetTarget(); });
}
