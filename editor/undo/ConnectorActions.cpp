/*
 * Adds, deletes, renames and moves a single connector of a component as undoable steps. A
 * connector is addressed by its pin index, which runs through the inputs first and then the
 * outputs, so IsInputPin decides which kind a step touches. A removed connector is not destroyed:
 * the action keeps the object itself and hands it back on the opposite step.
 */
#include "editor/undo/ConnectorActions.h"

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"

// --- Adding ------------------------------------------------------------------------------------

CActionAddConnector::CActionAddConnector(CSchematicView* view, const CInstHandle& component, int index)
    : CAction(view, false), m_component(component), m_index(index) {}

CActionAddConnector::~CActionAddConnector() {
  // A connector is held only between an undo and the next redo; while the action is done, it
  // belongs to the component.
  if (IsDone()) return;
  delete m_heldIn;
  delete m_heldOut;
}

// Redone, the connector taken out comes back: links that later actions hold point to it.
void CActionAddConnector::Do() {
  if (m_heldIn || m_heldOut) {
    m_component.RestoreInput(m_heldIn);
    m_component.RestoreOutput(m_heldOut);
    // The component owns the connector again, so the pointers are cleared; left set, they would
    // make a later Do restore it a second time.
    m_heldIn = nullptr;
    m_heldOut = nullptr;
    return;
  }
  // An index of -1 asks for an input ahead of all others. The new connector lands just behind
  // m_index, at pin 0 for -1 and at pin 3 for 2, which is where Undo looks for it.
  if (m_index == -1 || m_component.IsInputPin(m_index)) m_component.InsertInput(m_index);
  else m_component.InsertOutput(m_index);
}

void CActionAddConnector::Undo() {
  if (m_component.IsInputPin(m_index + 1)) m_heldIn = m_component.RemoveInput(m_index + 1);
  else m_heldOut = m_component.RemoveOutput(m_index + 1);
}

CAction* CActionAddConnector::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionAddConnector(m_pView, m_component.MapToCopy(from, to), m_index);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- Deleting ----------------------------------------------------------------------------------

CActionDeleteConnector::CActionDeleteConnector(CSchematicView* view, const CInstHandle& component, int index)
    : CAction(view, false), m_component(component), m_index(index) {}

CActionDeleteConnector::~CActionDeleteConnector() {
  if (!IsDone()) return;
  delete m_heldIn;
  delete m_heldOut;
}

void CActionDeleteConnector::Do() {
  // The order is read before the connector goes, while its links still stand; Undo applies it once
  // the connector is back.
  m_order = TakeLinkOrder({m_component});
  if (m_component.IsInputPin(m_index)) m_heldIn = m_component.RemoveInput(m_index);
  else m_heldOut = m_component.RemoveOutput(m_index);
}

void CActionDeleteConnector::Undo() {
  // With nothing held there is nothing to put back, and the link order is left alone.
  if (!m_heldIn && !m_heldOut) return;
  m_component.RestoreInput(m_heldIn);
  m_component.RestoreOutput(m_heldOut);
  m_heldIn = nullptr;
  m_heldOut = nullptr;
  RestoreLinkOrder(m_pView, m_order);
}

CAction* CActionDeleteConnector::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionDeleteConnector(m_pView, m_component.MapToCopy(from, to), m_index);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- Renaming ----------------------------------------------------------------------------------

CActionRenameConnector::CActionRenameConnector(CSchematicView* view, const CInstHandle& component, int index,
                                               const CString& name)
    : CAction(view, false), m_component(component), m_index(index), m_new(name), m_old(component.GetPinName(index)) {}

CAction* CActionRenameConnector::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionRenameConnector(m_pView, m_component.MapToCopy(from, to), m_index, m_new);
  clone->m_old = m_old;
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- Moving ------------------------------------------------------------------------------------

CActionMoveConnector::CActionMoveConnector(CSchematicView* view, const CInstHandle& component, int index, bool up)
    : CAction(view, false), m_component(component), m_index(index), m_up(up ? 1 : 0) {}

void CActionMoveConnector::Do() {
  if (!m_component.CanMoveConnector(m_index, m_up != 0)) return;
  m_component.MoveConnector(m_index, m_up != 0);
  // The index follows the connector, so Undo starts from where it now is: pin 3 moved up becomes
  // 2, and Undo moves pin 2 down to 3 again.
  m_index += m_up ? -1 : 1;
}

void CActionMoveConnector::Undo() {
  if (!m_component.CanMoveConnector(m_index, m_up == 0)) return;
  m_component.MoveConnector(m_index, m_up == 0);
  m_index += m_up ? 1 : -1;
}

CAction* CActionMoveConnector::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionMoveConnector(m_pView, m_component.MapToCopy(from, to), m_index, m_up != 0);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}
