/*
 * Changes a component's state in both directions by handing it a state record through
 * SetStateData. The edit action keeps two texts and builds a short-lived record for each step,
 * while the state action keeps two heap records and deletes them with itself. Cloning maps the
 * component and module handles into a copy and duplicates the records, so two actions do not end
 * up deleting the same one.
 */
#include "editor/undo/StateActions.h"

#include "engine/component/Inst.h"
#include "engine/core/EditStateData.h"

// --- Edit texts --------------------------------------------------------------------------------

CActionChangeEdit::CActionChangeEdit(CSchematicView* view, const CInstHandle& component, const CString& oldText,
                                     const CString& newText)
    : CAction(view, false), m_component(component), m_old(oldText), m_new(newText) {}

// The component copies what it needs from the record.
void CActionChangeEdit::Apply(const CString& text) const {
  // CloneFor passes on the mapped handle unchecked, so a clone whose component has no counterpart
  // ends here and changes nothing.
  if (m_component.IsEmpty()) return;
  CEditStateData record(text);
  m_component.inst->SetStateData(&record);
}

void CActionChangeEdit::Do() { Apply(m_new); }

void CActionChangeEdit::Undo() { Apply(m_old); }

CAction* CActionChangeEdit::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionChangeEdit(m_pView, m_component.MapToCopy(from, to), m_old, m_new);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// --- State records -----------------------------------------------------------------------------

CActionStateChange::CActionStateChange(CSchematicView* view, const CInstHandle& component, CStateData* newState)
    : CAction(view, false),
      m_component(component),
      m_old(component.IsEmpty() ? nullptr : component.inst->GetStateData()),
      m_new(newState) {}

// Serves callers that already hold the earlier state, such as CloneFor. Either record may be null,
// and the matching direction then does nothing.
CActionStateChange::CActionStateChange(CSchematicView* view, const CInstHandle& component, CStateData* oldState,
                                       CStateData* newState)
    : CAction(view, false), m_component(component), m_old(oldState), m_new(newState) {}

CActionStateChange::~CActionStateChange() {
  delete m_old;
  delete m_new;
}

void CActionStateChange::Do() {
  if (!m_component.IsEmpty() && m_new) m_component.inst->SetStateData(m_new);
}

void CActionStateChange::Undo() {
  if (!m_component.IsEmpty() && m_old) m_component.inst->SetStateData(m_old);
}

CAction* CActionStateChange::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  const CInstHandle mapped = m_component.MapToCopy(from, to);
  if (mapped.IsEmpty() || mapped.GetTypeId() != m_component.GetTypeId()) return nullptr;
  auto* clone = new CActionStateChange(m_pView, mapped, m_old ? m_old->Clone() : nullptr, m_new ? m_new->Clone() : nullptr);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}

// Overridden so that the clone is a CActionChangeCode too and still asks for the stream recompile;
// the base version would create a plain state change.
CAction* CActionChangeCode::CloneFor(const CInstHandle& from, const CInstHandle& to) const {
  auto* clone = new CActionChangeCode(m_pView, m_component.MapToCopy(from, to), m_old ? m_old->Clone() : nullptr,
                                      m_new ? m_new->Clone() : nullptr);
  clone->m_module = m_module.MapToCopy(from, to);
  return clone;
}
