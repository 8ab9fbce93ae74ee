#include "editor/undo/ActionRunner.h"

#include <vector>

#include "editor/undo/Action.h"
#include "editor/undo/ComponentActions.h"
#include "editor/view/SchematicView.h"
#include "editor/view/SchematicViewWindow.h"
#include "engine/synth/Synth.h"

namespace {

// Counts the runner busy for the length of a scope (an action may execute another inside it).
class NestingScope {
 public:
  explicit NestingScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~NestingScope() { --m_depth; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

 private:
  int& m_depth;
};

}  // namespace

// The module whose synchronised copies repeat the action: the one whose front-panel items are
// edited, a module-panel switch's one selected component as it stands, or the shown module; the
// first and the last are widened to their nearest synchronised ancestor (or themselves).
CInstHandle CActionRunner::FindAnchor(const CAction* action) const {
  if (action->ActsOnGuiSelection())
    return m_pWnd ? m_pWnd->GetGuiEditModule().FindSyncedAncestor() : CInstHandle();
  if (action->ActsOnModuleGui() && m_pView && m_pView->GetSelection().size() == 1)
    return CInstHandle(m_pView->GetSelection().front().inst);
  return m_pView ? m_pView->GetShownModule().FindSyncedAncestor() : CInstHandle();
}

bool CActionRunner::Execute(CAction* action) {
  if (!action) return false;
  // The schematic must not change while its recovery copy is written.
  if (m_pWnd && m_pWnd->IsAutoSaving()) {
    delete action;
    return false;
  }
  {
    NestingScope busy(m_busy);
    if (m_pWnd) {
      m_pWnd->SetActionBusy(true);
      if (!action->KeepsSyncPainter()) m_pWnd->LeaveSyncPainter();
    }
    std::vector<CAction*> clones;
    if (action->PropagatesToSyncCopies() && m_pView) {
      const CInstHandle anchor = FindAnchor(action);
      if (!anchor.IsEmpty()) clones = m_pView->CloneActionForSyncCopies(action, anchor);
    }
    // Each push performs that action; the clones belong to the stack from here on.
    m_pStack->Push(action);
    for (CAction* clone : clones) m_pStack->Push(clone);
    if (m_pWnd) m_pWnd->NotifyModified(m_pStack->IsModified());
    action->AfterDoUndo(true, false, false);
    for (CAction* clone : clones) clone->AfterDoUndo(true, false, false);
    action->Refresh(true, false, false);
    for (CAction* clone : clones) clone->Refresh(true, false, false);
    // Once for the whole step: the clones repeat the action and need what it needs.
    RequestRecompile(action->NeedsStreamRecompile());
    RefreshPreviews();
    if (m_pWnd) {
      if (m_pWnd->RedrawsAfterAction()) m_pWnd->RedrawAll();
      if (m_busy == 1) m_pWnd->SetActionBusy(false);
    }
  }
  if (m_pWnd) m_pWnd->ArmAutoSave();
  return true;
}

// A step changes the schematic as an action does: the window is busy meanwhile, and the
// auto-save is kept going so that the recovery copy takes the step in.
SUndoStep CActionRunner::Step(bool forward) {
  if (m_busy > 0 || (m_pWnd && m_pWnd->IsAutoSaving())) return {};
  if ((forward && !m_pStack->CanRedo()) || (!forward && !m_pStack->CanUndo())) return {};
  SUndoStep step;
  {
    NestingScope busy(m_busy);
    if (m_pWnd) m_pWnd->SetActionBusy(true);
    step = forward ? m_pStack->Redo() : m_pStack->Undo();
    if (step.actions > 0) {
      RequestRecompile(step.streamRecompile);
      RefreshPreviews();
      if (m_pWnd) m_pWnd->NotifyModified(m_pStack->IsModified());
    }
    if (m_pWnd) m_pWnd->SetActionBusy(false);
  }
  if (m_pWnd && step.actions > 0) m_pWnd->ArmAutoSave();
  return step;
}

bool CActionRunner::DropHandles(const HandleList& handles) {
  if (handles.empty() || !m_pView) return false;
  CInstHandle::RenumberPastedSyncIds(handles);
  // Not performed, the placement deleted the components it had taken: none may be selected.
  if (!Execute(new CActionDropItems(m_pView, 0.0f, 0.0f, handles))) return false;
  m_pView->ClearSelection(true);
  for (const CInstHandle& h : handles) m_pView->SetSelected(h, true);
  return true;
}

// No wireless outputs resolve again; the shown module's components and the preset managers hear
// that the schematic changed.
void CActionRunner::RequestRecompile(bool streamCode) const {
  if (CSynth* engine = m_pView ? m_pView->GetEngine() : nullptr) engine->RequestRecompile(streamCode, false, true);
}

// The navigation panel's pictures of the modules follow the change.
void CActionRunner::RefreshPreviews() const {
  if (m_pView) m_pView->RefreshNavigationPanel(false, true);
}
