/*
 * Undoable edits on whole components: taking them out, placing, moving, resizing and grouping
 * them, and switching sync ids, property mode or automatic panels. An action keeps the handles it
 * acts on, and components it takes out stay alive in its list so that a later step can put the
 * same ones back. Link order is recorded while the links still stand and restored only once the
 * components are in again. Refresh and AfterDoUndo then bring links and wireless partners up to
 * date for the direction just taken. Where an edit is repeated in a synchronised copy, CloneFor
 * builds it with handles that belong to that copy.
 */
#include "editor/undo/ComponentActions.h"

#include "editor/handle/TypeIds.h"
#include "editor/undo/LinkOrder.h"
#include "editor/view/SchematicView.h"

namespace {

// The result has the length and order of the input, so an index means the same component in both
// lists. Whatever MapToCopy yields is kept, even an empty handle.
HandleList MapHandles(const HandleList& handles, const CInstHandle& from, const CInstHandle& to) {
  HandleList mapped;
  mapped.reserve(handles.size());
  for (const CInstHandle& h : handles) mapped.push_back(h.MapToCopy(from, to));
  return mapped;
}

// The selection without components that are out of the schematic (held by a done action).
HandleList PlacedSelection(const CSchematicView* view) {
  // A component that is out of the schematic already belongs to the action that took it out;
  // listing it here as well would give it two owners.
  HandleList placed;
  if (view)
    for (const CInstHandle& h : view->GetSelection())
      if (CSchematicView::IsInSchematic(h.inst)) placed.push_back(h);
  return placed;
}

void RefreshLinksHeld(const HandleList& handles) {
  for (const CInstHandle& h : handles) h.RefreshLinksQuietly();
}

// A wireless primitive finds its partners again under its label.
void ReregisterWireless(const CInstHandle& h) {
  if (h.IsWireless()) h.RelinkWireless(h.GetDisplayLabel());
}

// Components put back: modules resolve their wireless outputs again, wireless outputs (their own
// or a module's up-level ones) register again.
void ReresolveWireless(const HandleList& handles) {
  for (const CInstHandle& h : handles) {
    // The module's outputs are resolved first, so the check below is asked of the updated module.
    if (h.IsModule()) h.UpdateWirelessOutsRecursive();
    if (h.HasUpWirelessOut() || h.IsWirelessOutput()) h.RelinkWireless(h.GetDisplayLabel());
  }
}

// The wireless inputs of the module that the components' wireless outputs fed fire again, so
// that whatever follows them sees the source gone.
void RetriggerReceivers(const CInstHandle& module, const HandleList& handles) {
  if (!module.IsModule()) return;
  // All receivers are gathered before the first one fires, so the walk through the module is over
  // by then.
  std::vector<CInst*> receivers;
  CInstHandle::CollectWirelessReceivers(module, handles, receivers);
  for (CInst* receiver : receivers) CInstHandle(receiver).RetriggerWirelessInput();
}

// Wireless primitives at either end of the components' links register again.
void ReregisterLinkEnds(const HandleList& handles) {
  // Two passes: the input links of all components, then their output links. A link between two
  // listed components turns up in both, so its ends register twice. Ends outside the list are
  // reached too, which covers the neighbours that stayed in the schematic.
  for (bool inputs : {true, false})
    for (const CInstHandle& h : handles)
      for (CLink* link : h.CollectLinks(inputs, !inputs)) {
        CInstHandle source, target;
        CInstHandle::GetLinkEnds(link, source, target);
        ReregisterWireless(source);
        ReregisterWireless(target);
      }
}

}  // namespace

// --- Deleting the selection --------------------------------------------------------------------

CActionDeleteSelected::CActionDeleteSelected(CSchematicView* view)
    : CAction(view, false), m_handles(PlacedSelection(view)) {}

// Once done, the components are out of the schematic and this list is what is left to free them.
// After an undo they are back in their module, and deleting them here would destroy components in
// use.
CActionDeleteSelected::~CActionDeleteSelected() {
  if (!IsDone()) return;
  for (const CInstHandle& h : m_handles) h.Delete();
}

void CActionDeleteSelected::Do() {
  if (!m_pView) return;
  // The order has to be read before the removal, while the components' links still stand among the
  // others.
  m_linkOrder = TakeLinkOrder(m_handles);
  m_pView->RemoveComponents(m_handles);
}

void CActionDeleteSelected::Undo() {
  if (!m_pView) return;
  m_pView->RestoreComponents(m_handles);
  RestoreLinkOrder(m_pView, m_linkOrder);
}

CAction* CActionDeleteSelected::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  // The constructor fills the list from the view's current selection, so it is replaced by this
  // action's own handles, mapped into the copy.
  auto* clone = new CActionDeleteSelected(m_pView);
  clone->m_handles = MapHandles(m_handles, from, to);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

void CActionDeleteSelected::Refresh(bool, bool, bool undone) {
  if (undone) RefreshLinksHeld(m_handles);
}

// An undo makes the returned components known to their wireless partners again, while do and redo
// fire the inputs that have lost their source. The ends of the links register again in either
// direction.
bool CActionDeleteSelected::AfterDoUndo(bool done, bool redone, bool undone) {
  if (undone) ReresolveWireless(m_handles);
  if (done || redone) RetriggerReceivers(m_module, m_handles);
  ReregisterLinkEnds(m_handles);
  return true;
}

// --- Placing new components --------------------------------------------------------------------

CActionDropItems::CActionDropItems(CSchematicView* view, float x, float y, HandleList handles)
    : CAction(view, false), m_x(x), m_y(y), m_handles(std::move(handles)) {
  if (!m_pView) return;
  // The components arrive already placed. Their link order is noted and they are taken out, so
  // that Do can put them in by the same path as a redo.
  m_linkOrder = TakeLinkOrder(m_handles);
  m_pView->RemoveComponents(m_handles);
}

CActionDropItems::~CActionDropItems() {
  // Ownership is the reverse of a deletion: before Do and after Undo the components are out of the
  // schematic, so an action dropped unperformed has to free them.
  if (IsDone()) return;
  for (const CInstHandle& h : m_handles) h.Delete();
}

void CActionDropItems::Do() {
  Redo();
  if (!m_pView || m_handles.empty()) return;
  // The offset is applied here and not in Redo, because an undo takes the components out where
  // they stand. With m_x = 40, Do shifts them by 40 once; moving them in Redo as well would add
  // another 40 each time.
  if (m_x != 0.0f || m_y != 0.0f) m_pView->MoveHandlesBy(m_handles, Gdiplus::PointF(m_x, m_y));
  m_handles.front().GetParent().RefreshPropertyModules();
}

void CActionDropItems::Undo() {
  if (!m_pView) return;
  // This replaces the order read by the constructor, so that Redo brings back what stood just
  // before this undo.
  m_linkOrder = TakeLinkOrder(m_handles);
  m_pView->RemoveComponents(m_handles);
}

void CActionDropItems::Redo() {
  if (!m_pView) return;
  m_pView->RestoreComponents(m_handles);
  RestoreLinkOrder(m_pView, m_linkOrder);
}

CAction* CActionDropItems::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  // The components are new, so the copy has no counterparts to map to and gets clones of its own.
  // The constructor below takes these out again until the clone's Do. If the module has no mapped
  // copy, the list stays empty and Do places nothing.
  const CInstHandle module = m_module.MapToCopy(from, to);
  HandleList clones;
  if (!module.IsEmpty())
    for (const CInstHandle& h : m_handles) {
      CInstHandle clone = h.CloneInto(module);
      if (!clone.IsEmpty()) clones.push_back(clone);
    }
  auto* clone = new CActionDropItems(m_pView, m_x, m_y, std::move(clones));
  clone->m_module = module;
  return clone;
}

// One module among the components is enough to ask for stream code.
bool CActionDropItems::NeedsStreamRecompile() const {
  for (const CInstHandle& h : m_handles)
    if (h.IsModule()) return true;
  return false;
}

void CActionDropItems::Refresh(bool done, bool redone, bool) {
  if (done || redone) RefreshLinksHeld(m_handles);
}

bool CActionDropItems::AfterDoUndo(bool done, bool redone, bool undone) {
  if (done || redone)
    for (const CInstHandle& h : m_handles) {
      if (h.IsModule()) h.UpdateWirelessOutsRecursive();
      ReregisterWireless(h);
    }
  if (undone) RetriggerReceivers(m_module, m_handles);
  return true;
}

// --- Moving the selection ----------------------------------------------------------------------

CActionOffsetSelected::CActionOffsetSelected(CSchematicView* view, float dxUnits, float dyUnits)
    : CAction(view, false), m_dx(dxUnits), m_dy(dyUnits), m_handles(PlacedSelection(view)) {}

void CActionOffsetSelected::Do() {
  if (m_pView) m_taken = m_pView->MoveHandlesByUnits(m_handles, Gdiplus::PointF(m_dx, m_dy));
}

void CActionOffsetSelected::Undo() {
  if (!m_pView) return;
  // Each component goes back by what it took, not by what was asked. Asked to move by -5 and
  // stopped after -3, it has -3 in m_taken and returns by 3; using 5 would leave it 2 units past
  // its start.
  std::vector<Gdiplus::PointF> back;
  back.reserve(m_taken.size());
  for (const Gdiplus::PointF& p : m_taken) back.emplace_back(-p.X, -p.Y);
  m_pView->MoveHandlesEach(m_handles, back, Gdiplus::PointF(-m_dx, -m_dy));
}

CAction* CActionOffsetSelected::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionOffsetSelected(m_pView, m_dx, m_dy);
  clone->m_handles = MapHandles(m_handles, from, to);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- Making a module of the selection ------------------------------------------------------------

CActionMakeModule::CActionMakeModule(CSchematicView* view)
    : CAction(view, false), m_selected(PlacedSelection(view)) {}

CActionMakeModule::~CActionMakeModule() {
  for (const CInstHandle& h : IsDone() ? m_selected : m_made) h.Delete();
}

void CActionMakeModule::Do() {
  if (!m_pView) return;
  HandleList present;
  for (const CInstHandle& h : m_selected)
    if (!h.IsEmpty()) present.push_back(h);
  if (present.empty()) return;
  m_orderBefore = TakeLinkOrder(present);
  const CInstHandle made = m_pView->MakeModuleFromSelection(present);
  if (made.IsEmpty()) return;
  m_made.push_back(made);
  // The selection leaves only after the module has been made from it. The second order is read
  // once it is gone, so it describes the module's links without those of the selection.
  m_pView->RemoveComponents(m_selected);
  m_orderAfter = TakeLinkOrder(m_made);
}

void CActionMakeModule::Undo() {
  if (!m_pView || m_made.empty()) return;
  // The recorded order is applied last, when only the side it describes is still in the schematic.
  // Redo mirrors these steps.
  m_pView->RestoreComponents(m_selected);
  m_pView->RemoveComponents(m_made);
  RestoreLinkOrder(m_pView, m_orderBefore);
}

void CActionMakeModule::Redo() {
  // The module made by Do is put back rather than built anew, so handles to it that later actions
  // hold still mean the same component.
  if (!m_pView || m_made.empty()) return;
  m_pView->RestoreComponents(m_made);
  m_pView->RemoveComponents(m_selected);
  RestoreLinkOrder(m_pView, m_orderAfter);
}

CAction* CActionMakeModule::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionMakeModule(m_pView);
  clone->m_selected = MapHandles(m_selected, from, to);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

void CActionMakeModule::Refresh(bool done, bool redone, bool undone) {
  if (done || redone) RefreshLinksHeld(m_made);
  if (undone) RefreshLinksHeld(m_selected);
}

bool CActionMakeModule::AfterDoUndo(bool done, bool redone, bool undone) {
  if (done || redone) {
    for (const CInstHandle& h : m_made) {
      h.UpdateWirelessOutsRecursive();
      if (h.HasUpWirelessOut()) h.RelinkWireless(h.GetDisplayLabel());
    }
    // The original components are out now, so inputs fed by their wireless outputs must learn that
    // this source is gone. This waits until the new module's own outputs are resolved.
    RetriggerReceivers(m_module, m_selected);
  }
  if (undone)
    for (const CInstHandle& h : m_selected) {
      if (h.IsModule()) h.UpdateWirelessOutsRecursive();
      ReregisterWireless(h);
    }
  return true;
}

// --- Resizing ----------------------------------------------------------------------------------

CActionResizeSelected::CActionResizeSelected(CSchematicView* view, const SIntRect& oldRect, const SIntRect& newRect)
    : CAction(view, false), m_old(oldRect), m_new(newRect), m_handles(view ? view->GetSelection() : HandleList()) {}

void CActionResizeSelected::Do() {
  // Do and Undo both address the front entry, so the list must keep its order; MapHandles does so
  // for clones.
  if (!m_handles.empty()) m_handles.front().SetSize(m_new);
}

void CActionResizeSelected::Undo() {
  if (m_pView && !m_handles.empty()) m_handles.front().SetSize(m_old);
}

void CActionResizeSelected::Redo() {
  if (m_pView) Do();
}

CAction* CActionResizeSelected::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionResizeSelected(m_pView, m_old, m_new);
  clone->m_handles = MapHandles(m_handles, from, to);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- Sync ids ----------------------------------------------------------------------------------

CActionChangeSync::CActionChangeSync(CSchematicView* view, HandleList handles, int16_t newId, bool keepPainter)
    : CAction(view, false), m_handles(std::move(handles)), m_newId(newId), m_keepPainter(keepPainter ? 1 : 0) {
  // The loop reads m_handles because the parameter has been moved from. Old ids stand in handle
  // order: with ids 0 and 7 and a new id of 9, Do sets both to 9 and Undo gives back 0 and 7.
  for (const CInstHandle& h : m_handles) m_oldIds.push_back(h.GetSyncId());
}

void CActionChangeSync::Do() {
  for (const CInstHandle& h : m_handles) h.SetSyncId(m_newId);
}

void CActionChangeSync::Undo() {
  for (size_t i = 0; i < m_handles.size(); ++i) m_handles[i].SetSyncId(static_cast<int16_t>(m_oldIds[i]));
}

// --- Property mode -----------------------------------------------------------------------------

CActionMakeProperty::CActionMakeProperty(CSchematicView* view, const CInstHandle& component)
    : CAction(view, false), m_component(component) {}

CAction* CActionMakeProperty::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionMakeProperty(m_pView, m_component.MapToCopy(from, to));
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- Automatic panel sets ----------------------------------------------------------------------

CActionToggleAutoMGUI::CActionToggleAutoMGUI(CSchematicView* view, const CInstHandle& module, bool before, bool after)
    : CAction(view, false), m_target(module), m_before(before ? 1 : 0), m_after(after ? 1 : 0) {}

CAction* CActionToggleAutoMGUI::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionToggleAutoMGUI(m_pView, m_target.MapToCopy(from, to), m_before != 0, m_after != 0);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// Do and Undo are the same switch, so the same renewal follows in either direction and the flags
// are not needed.
bool CActionToggleAutoMGUI::AfterDoUndo(bool, bool, bool) {
  m_target.UpdateWirelessOutsRecursive();
  if (m_target.HasUpWirelessOut()) m_target.RelinkWireless(m_target.GetDisplayLabel());
  return true;
}

CActionToggleAutoPGUI::CActionToggleAutoPGUI(CSchematicView* view, const CInstHandle& module, bool before, bool after)
    : CAction(view, false), m_target(module), m_before(before ? 1 : 0), m_after(after ? 1 : 0) {}

// The "Properties" outputs let go of their receivers first: the set they fed may be gone, and
// the next relink finds them again.
void CActionToggleAutoPGUI::Do() {
  m_target.DetachPropertiesOutputs();
  m_target.ToggleAutoPropertiesPanel();
  // This is asked after the switch, which may change whether there is a panel to show. Undo
  // switches back without showing one.
  if (m_target.HasPropertiesPanel()) m_target.ShowPropertiesPanel();
}

CAction* CActionToggleAutoPGUI::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionToggleAutoPGUI(m_pView, m_target.MapToCopy(from, to), m_before != 0, m_after != 0);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

bool CActionToggleAutoPGUI::AfterDoUndo(bool, bool, bool) {
  m_target.UpdateWirelessOutsRecursive();
  return true;
}
