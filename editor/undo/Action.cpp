/*
 * Gives schematic edits their shared start state, taking the module from the view if there is one,
 * and hooks that do nothing by default.
 */
#include "editor/undo/Action.h"

#include "editor/view/SchematicView.h"

CAction::CAction(CSchematicView* view, bool groupedWithPrevious)
    : m_pView(view), m_grouped(groupedWithPrevious ? 1 : 0), m_module(view ? view->GetShownModule() : CInstHandle()) {}

CAction* CAction::CloneFor(const CInstHandle&, const CInstHandle&) const { return nullptr; }

void CAction::Refresh(bool, bool, bool) {}

bool CAction::AfterDoUndo(bool, bool, bool) { return false; }
