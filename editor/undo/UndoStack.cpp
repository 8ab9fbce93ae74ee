#include "editor/undo/UndoStack.h"

#include <algorithm>

#include "editor/undo/Action.h"
#include "engine/synth/Synth.h"

namespace {

// Marks the stack busy for the length of a scope, so that no step starts inside an action.
class BusyScope {
 public:
  explicit BusyScope(bool& flag) : m_flag(flag) { m_flag = true; }
  ~BusyScope() { m_flag = false; }

 private:
  bool& m_flag;
};

}  // namespace

void CUndoStack::Push(CAction* action) {
  if (!action) return;
  {
    BusyScope busy(m_busy);
    m_done.push_back(action);
    action->Do();
    action->SetDone(true);
  }
  ClearUndone();
  if (!m_pClean) m_pClean = action;
}

// Everything undone came after everything done: it goes first.
void CUndoStack::Clear() {
  ClearUndone();
  ClearDone();
}

// The done list holds the latest action last, the undone list first.
void CUndoStack::ClearDone() { DeleteList(m_done, true); }

void CUndoStack::ClearUndone() { DeleteList(m_undone, false); }

// Later actions may hold objects that earlier ones put in place, so they go first. Deleting
// removed components detaches them from the engine: the audio thread must not run meanwhile, and
// the components tear down as on closing.
void CUndoStack::DeleteList(std::vector<CAction*>& list, bool latestLast) {
  if (list.empty()) return;
  bool wasClosing = false;
  if (m_pEngine) {
    m_pEngine->LockAudio();
    wasClosing = m_pEngine->SetClosing(true);
  }
  std::vector<CAction*> taken;
  taken.swap(list);
  if (latestLast) std::reverse(taken.begin(), taken.end());
  for (CAction* action : taken) {
    if (!action) continue;
    if (action == m_pClean) m_pClean = nullptr;
    delete action;
  }
  if (m_pEngine) {
    m_pEngine->SetClosing(wasClosing);
    m_pEngine->UnlockAudio();
  }
}

bool CUndoStack::IsModified() const {
  if (!m_pClean) return !m_undone.empty();
  return m_undone.empty() || m_undone.back() != m_pClean;
}

SUndoStep CUndoStack::Undo() {
  SUndoStep step;
  if (!CanUndo()) return step;
  std::vector<CAction*> stepped;
  {
    BusyScope busy(m_busy);
    while (!m_done.empty()) {
      CAction* action = m_done.back();
      m_done.pop_back();
      if (action) {
        action->Undo();
        action->SetDone(false);
        stepped.push_back(action);
      }
      m_undone.push_back(action);
      if (!action || !action->IsGroupedWithPrevious()) break;
    }
    for (CAction* action : stepped) action->AfterDoUndo(false, false, true);
    for (CAction* action : stepped) action->Refresh(false, false, true);
  }
  step.actions = static_cast<int>(stepped.size());
  for (CAction* action : stepped) step.streamRecompile = step.streamRecompile || action->NeedsStreamRecompile();
  return step;
}

SUndoStep CUndoStack::Redo() {
  SUndoStep step;
  if (!CanRedo()) return step;
  std::vector<CAction*> stepped;
  {
    BusyScope busy(m_busy);
    while (!m_undone.empty()) {
      CAction* action = m_undone.back();
      m_undone.pop_back();
      if (action) {
        action->Redo();
        action->SetDone(true);
        stepped.push_back(action);
      }
      m_done.push_back(action);
      // The step goes on while the next action to redo belongs to it.
      if (m_undone.empty() || !m_undone.back() || !m_undone.back()->IsGroupedWithPrevious()) break;
    }
    for (CAction* action : stepped) action->AfterDoUndo(false, true, false);
    for (CAction* action : stepped) action->Refresh(false, true, false);
  }
  step.actions = static_cast<int>(stepped.size());
  for (CAction* action : stepped) step.streamRecompile = step.streamRecompile || action->NeedsStreamRecompile();
  return step;
}
