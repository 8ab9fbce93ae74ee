/*
 * Makes edits to links undoable: drawing, deleting, reordering and moving them, and changing their
 * bend points. A link that is taken out stays in m_held until it is reattached, which clears the
 * pointer; a destructor deletes it only in the state where the link is out. The deleting and
 * moving actions, like the drawing one, note the order of the links before they change it and
 * restore it on undo. Since linking can change a connector's type, the types at both ends are
 * noted before and after the edit, and AfterDoUndo uses them to relink wireless ends. Moving a
 * link relinks by label instead.
 */
#include "editor/undo/LinkActions.h"

#include "catalogue/ConnectorDataType.h"
#include "editor/handle/LinkHandle.h"
#include "editor/handle/TypeIds.h"
#include "editor/view/SchematicView.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/Inst.h"
#include "engine/component/Link.h"
#include "engine/core/StateData.h"

namespace {

bool IsStreamOrBus(int type) { return type == CT_Bus || ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams); }

// Components whose state a new link into them changes, and that get it back when it goes.
bool KeepsStateForLinks(int type) { return type == 11 || type == 29 || type == 88 || type == 406 || type == 236; }

// A wireless input passes its value on again; a wireless output sends its value out again.
void ResendWireless(const CInstHandle& source, const CInstHandle& target) {
  // The two tests are independent: a link from a wireless input straight to a wireless output
  // triggers both, and other components are left alone.
  if (source.GetTypeId() == TypeIds::kWirelessIn) source.RetriggerWirelessInput();
  if (target.GetTypeId() == TypeIds::kModuleWirelessOut) target.RetriggerWirelessOutput();
}

// A wireless end finds its partners again, under the type it no longer has.
void RelinkEnds(const CInstHandle& source, const CInstHandle& target, const SLinkEndTypes& types, bool undone) {
  // If the target went from type 3 to type 5, Do relinks under 3 and undo under 5.
  if (target.IsWireless()) target.RelinkWirelessAs(undone ? types.targetAfter : types.targetBefore);
  if (source.IsWireless()) source.RelinkWirelessAs(undone ? types.sourceAfter : types.sourceBefore);
}

// The source end's global pin number of a link.
int SourcePinOf(CLink* link, CInstHandle& source) {
  // Also fills the caller's source handle. Outputs are numbered after the inputs: for a source
  // with 2 inputs, a link from output 1 gives pin 3. A link without a source component gives -1.
  CInstHandle target;
  CInstHandle::GetLinkEnds(link, source, target);
  return source.IsEmpty() ? -1 : source.GetInputCount() + link->GetSourcePinIndex();
}

// Takes the pointer by reference and clears it, so a second call does nothing. The bend points are
// deleted while the link still exists.
void DeleteHeldLink(CLink*& link) {
  if (!link) return;
  link->DeletePoints();
  delete link;
  link = nullptr;
}

}  // namespace

// --- Drawing a link ----------------------------------------------------------------------------

CActionCreateNewLink::CActionCreateNewLink(CSchematicView* view, const CInstHandle& source, int sourceIndex,
                                           const CInstHandle& target, int targetInput, bool grouped,
                                           bool outputsRelative)
    : CAction(view, grouped),
      m_source(source),
      m_target(target),
      m_sourceIndex(sourceIndex),
      m_targetInput(targetInput),
      m_outputsRelative(outputsRelative ? 1 : 0) {
  // Taken before the link exists, since linking changes this state. The action owns the copy and
  // frees it in the destructor.
  if (!m_source.IsEmpty() && !m_target.IsEmpty() && KeepsStateForLinks(m_target.GetTypeId()))
    m_targetState = m_target.inst->GetStateData();
  // Read here and not in Do, so the action must be created before the edit runs.
  m_types.targetBefore = m_target.GetPinDataType(m_targetInput);
  m_types.sourceBefore = m_source.GetPinDataType(SourcePin());
}

CActionCreateNewLink::~CActionCreateNewLink() {
  // While the action is done, the link belongs to the schematic; only an undone action still holds
  // it.
  if (!IsDone()) DeleteHeldLink(m_held);
  delete m_targetState;
}

int CActionCreateNewLink::SourcePin() const {
  // With 3 inputs on the source, index 1 means pin 4 when it counts outputs only, and pin 1
  // otherwise.
  return m_outputsRelative ? m_source.GetInputCount() + m_sourceIndex : m_sourceIndex;
}

void CActionCreateNewLink::Do() {
  m_order = TakeLinkOrder({m_target});
  // Remembers whether a link came about at all, because Undo must not remove another link in its
  // place.
  m_linked = m_source.CreateLink(SourcePin(), m_target.inst, m_targetInput, true) != nullptr;
  // Read after linking, when an adapting connector has taken its new type.
  m_types.targetAfter = m_target.GetPinDataType(m_targetInput);
  m_types.sourceAfter = m_source.GetPinDataType(SourcePin());
}

// A link that could not be made leaves the input's other links alone.
void CActionCreateNewLink::Undo() {
  if (!m_linked) return;
  // Takes whichever link is last on the input, so later changes to that input must be undone
  // before this one.
  m_held = m_target.DisconnectLastInputLink(m_targetInput);
  // Put back once the link is out, because the link is what changed the state.
  if (m_targetState && !m_target.IsEmpty()) m_target.inst->SetStateData(m_targetState);
  RestoreLinkOrder(m_pView, m_order);
}

// Puts the same object back and does not create a new one, so pointers to the link, such as the
// one in CActionChangeLinkPoints, stay good. If Do made no link, nothing is held and nothing
// happens.
void CActionCreateNewLink::Redo() {
  if (!m_held) return;
  CInstHandle::ReattachLink(m_held);
  m_held = nullptr;
}

CAction* CActionCreateNewLink::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  // The constructor reads the types and the saved state from the copy's own components, so the
  // clone must be made before the copy is edited.
  auto* clone = new CActionCreateNewLink(m_pView, m_source.MapToCopy(from, to), m_sourceIndex, m_target.MapToCopy(from, to),
                                         m_targetInput, m_grouped != 0, m_outputsRelative != 0);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

bool CActionCreateNewLink::NeedsStreamRecompile() const {
  // If either end is not a plain input or output pin, its type cannot settle the matter and a
  // rebuild is asked for.
  if (!m_target.IsInputPin(m_targetInput) || !m_source.IsOutputPin(SourcePin())) return true;
  return IsStreamOrBus(m_target.GetPinDataType(m_targetInput)) || IsStreamOrBus(m_source.GetPinDataType(SourcePin()));
}

void CActionCreateNewLink::Refresh(bool, bool, bool) { ResendWireless(m_source, m_target); }

bool CActionCreateNewLink::AfterDoUndo(bool, bool, bool undone) {
  RelinkEnds(m_source, m_target, m_types, undone);
  return true;
}

// --- Deleting a link ---------------------------------------------------------------------------

CActionDeleteLink::CActionDeleteLink(CSchematicView* view, const CInstHandle& source, int sourcePin,
                                     const CInstHandle& target, int targetInput)
    : CAction(view, false), m_source(source), m_target(target), m_sourcePin(sourcePin), m_targetInput(targetInput) {
  m_types.targetBefore = m_target.GetPinDataType(m_targetInput);
  m_types.sourceBefore = m_source.GetPinDataType(m_sourcePin);
}

CActionDeleteLink::~CActionDeleteLink() {
  // The reverse of drawing a link: here the link is out, and owned, while the action is done.
  if (IsDone()) DeleteHeldLink(m_held);
}

void CActionDeleteLink::Do() {
  m_order = TakeLinkOrder({m_target});
  // Stays null without a source component or when no such link is found; Undo then changes
  // nothing.
  m_held = m_source.IsEmpty() ? nullptr : m_target.DisconnectInputLinkFrom(m_targetInput, m_source.inst, m_sourcePin);
  m_types.targetAfter = m_target.GetPinDataType(m_targetInput);
  m_types.sourceAfter = m_source.GetPinDataType(m_sourcePin);
}

void CActionDeleteLink::Undo() {
  if (!m_held) return;
  // The noted order includes this link, so the link goes back into the input's list before the
  // order is restored.
  CInstHandle::ReattachLink(m_held);
  m_held = nullptr;
  RestoreLinkOrder(m_pView, m_order);
}

CAction* CActionDeleteLink::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionDeleteLink(m_pView, m_source.MapToCopy(from, to), m_sourcePin, m_target.MapToCopy(from, to),
                                      m_targetInput);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

bool CActionDeleteLink::NeedsStreamRecompile() const {
  return !m_target.IsInputPin(m_targetInput) || IsStreamOrBus(m_target.GetPinDataType(m_targetInput));
}

void CActionDeleteLink::Refresh(bool, bool, bool) { ResendWireless(m_source, m_target); }

bool CActionDeleteLink::AfterDoUndo(bool, bool, bool undone) {
  RelinkEnds(m_source, m_target, m_types, undone);
  return true;
}

// --- Deleting an input's top link --------------------------------------------------------------

CActionDeleteTopLink::CActionDeleteTopLink(CSchematicView* view, const CInstHandle& target, int targetInput)
    : CAction(view, false), m_target(target), m_targetInput(targetInput) {
  m_types.targetBefore = m_target.GetPinDataType(m_targetInput);
  if (CLink* top = m_target.GetLastInputLink(m_targetInput)) {
    CInstHandle source;
    // SourcePinOf runs first, as the argument, and fills the handle that GetPinDataType is then
    // called on. For an input without links the source type stays 0.
    m_types.sourceBefore = source.GetPinDataType(SourcePinOf(top, source));
  }
}

CActionDeleteTopLink::~CActionDeleteTopLink() {
  if (IsDone()) DeleteHeldLink(m_held);
}

void CActionDeleteTopLink::Do() {
  m_order = TakeLinkOrder({m_target});
  m_held = m_target.DisconnectLastInputLink(m_targetInput);
  m_types.targetAfter = m_target.GetPinDataType(m_targetInput);
  // The link has left the input's list by now, so its source is found through the held pointer.
  if (m_held) {
    CInstHandle source;
    m_types.sourceAfter = source.GetPinDataType(SourcePinOf(m_held, source));
  }
}

void CActionDeleteTopLink::Undo() {
  if (!m_held) return;
  CInstHandle::ReattachLink(m_held);
  m_held = nullptr;
  RestoreLinkOrder(m_pView, m_order);
}

CAction* CActionDeleteTopLink::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionDeleteTopLink(m_pView, m_target.MapToCopy(from, to), m_targetInput);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

bool CActionDeleteTopLink::NeedsStreamRecompile() const {
  return !m_target.IsInputPin(m_targetInput) || IsStreamOrBus(m_target.GetPinDataType(m_targetInput));
}

void CActionDeleteTopLink::Refresh(bool, bool, bool) {
  // After Do the link is in m_held. After undo m_held is null, and the restored order has made the
  // link the input's last again, so both ways lead to the same link.
  CLink* link = m_held ? m_held : m_target.GetLastInputLink(m_targetInput);
  if (!link) return;
  CInstHandle source, target;
  CInstHandle::GetLinkEnds(link, source, target);
  ResendWireless(source, target);
}

bool CActionDeleteTopLink::AfterDoUndo(bool, bool, bool undone) {
  CLink* link = m_held ? m_held : m_target.GetLastInputLink(m_targetInput);
  // No link here means that Do found none to delete, so there are no partners to look for.
  if (!link) return true;
  CInstHandle source, target;
  CInstHandle::GetLinkEnds(link, source, target);
  RelinkEnds(source, target, m_types, undone);
  return true;
}

// --- Reordering an input's links ---------------------------------------------------------------

CActionMoveLinkPos::CActionMoveLinkPos(CSchematicView* view, const CInstHandle& component, int input, int from, int to)
    : CAction(view, true), m_component(component), m_input(input), m_from(from), m_to(to) {}

CAction* CActionMoveLinkPos::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  // The parameters from and to are components, while m_from and m_to are positions in the list,
  // which carry over to the copy unchanged.
  auto* clone = new CActionMoveLinkPos(m_pView, m_component.MapToCopy(from, to), m_input, m_from, m_to);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

bool CActionMoveLinkPos::NeedsStreamRecompile() const { return IsStreamOrBus(m_component.GetPinDataType(m_input)); }

// --- Moving a link to another input ------------------------------------------------------------

CActionMoveLink::CActionMoveLink(CSchematicView* view, const CInstHandle& from, int fromInput, const CInstHandle& to,
                                 int toInput)
    : CAction(view, false), m_from(from), m_to(to), m_fromInput(fromInput), m_toInput(toInput) {}

void CActionMoveLink::Do() {
  // Both components are noted before the move, since one list loses a link and the other gains it.
  m_order = TakeLinkOrder({m_from, m_to});
  m_from.MoveInputLinkTo(m_fromInput, m_to, m_toInput);
}

void CActionMoveLink::Undo() {
  // Moves the top link of the receiving input back. The order is restored only if a link was
  // moved.
  if (m_to.MoveInputLinkTo(m_toInput, m_from, m_fromInput)) RestoreLinkOrder(m_pView, m_order);
}

CAction* CActionMoveLink::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionMoveLink(m_pView, m_from.MapToCopy(from, to), m_fromInput, m_to.MapToCopy(from, to), m_toInput);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

bool CActionMoveLink::NeedsStreamRecompile() const {
  // Either input is enough: the link leaves one and arrives at the other.
  return IsStreamOrBus(m_from.GetInputDataType(m_fromInput)) || IsStreamOrBus(m_to.GetInputDataType(m_toInput));
}

void CActionMoveLink::Refresh(bool, bool, bool) {
  for (const CInstHandle& h : {m_from, m_to})
    if (h.GetTypeId() == TypeIds::kModuleWirelessOut) h.RetriggerWirelessOutput();
}

bool CActionMoveLink::AfterDoUndo(bool, bool, bool) {
  // No types are noted for a move, so a wireless component looks for its partners by its present
  // label.
  for (const CInstHandle& h : {m_from, m_to})
    if (h.IsWireless()) h.RelinkWireless(h.GetDisplayLabel());
  return true;
}

// --- Bend points -------------------------------------------------------------------------------

CActionChangeLinkPoints::CActionChangeLinkPoints(CSchematicView* view, CLink* link, std::vector<Gdiplus::PointF> oldPoints,
                                                 std::vector<Gdiplus::PointF> newPoints)
    : CAction(view, false),
      m_link(link),
      m_old(std::move(oldPoints)),
      m_new(std::move(newPoints)),
      m_scale(view ? view->GetGridSize() : 1.0f) {}

// Uses the grid size from when the action was made, so zooming between do and undo does not shift
// the points.
void CActionChangeLinkPoints::Do() { CLinkHandle(m_link).SetPoints(m_new, m_scale); }

void CActionChangeLinkPoints::Undo() { CLinkHandle(m_link).SetPoints(m_old, m_scale); }

// A link has no handle that could be mapped, so its counterpart is searched for by what identifies
// it: source component, source pin, target component and input.
CAction* CActionChangeLinkPoints::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  CLink* found = nullptr;
  if (m_link) {
    CInstHandle source, target;
    const int pin = SourcePinOf(m_link, source);
    CInstHandle::GetLinkEnds(m_link, source, target);
    const CInstHandle mappedSource = source.MapToCopy(from, to);
    const CInstHandle mappedTarget = target.MapToCopy(from, to);
    const int input = m_link->GetTargetIndex();
    // Checked before the input number is used as an index into the copy's inputs.
    if (!mappedSource.IsEmpty() && mappedTarget.IsInputPin(input))
      for (CLink* l : mappedTarget.inst->GetInputs()[input]->GetLinks()) {
        CInstHandle s;
        // The order of the tests matters: SourcePinOf fills s, which the second test compares. If
        // several links join the same two pins, the first one is taken.
        if (SourcePinOf(l, s) == pin && s == mappedSource) {
          found = l;
          break;
        }
      }
  }
  auto* clone = new CActionChangeLinkPoints(m_pView, found, m_old, m_new);
  // The constructor took the view's present grid size, but the points were measured at this
  // action's. A point at 40 with scale 10 lies at 4 units; read with scale 20 it would land at 2.
  clone->m_scale = m_scale;
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}
