#pragma once
// CActionRunner: the one road by which an edit enters the schematic. It performs a new action
// through the undo stack, repeats it in every synchronised copy of the module it acts in (the
// clones join the action's user step), tells the window, refreshes what the action changed, asks
// the engine once to recompile, and keeps the window's auto-save going. Stepping back and forth
// by user steps and entering just-created components go the same road. What the window does in
// these steps it does through the view's window interface; without a window nothing happens there.
#include "editor/handle/InstHandle.h"
#include "editor/undo/UndoStack.h"

class CAction;
class CSchematicView;
class ISchematicViewWindow;

class CActionRunner {
 public:
  // The view's window, when it has one, is given here too (null: window-less). The engine asked
  // to recompile is the one the view shows at the time.
  CActionRunner(CSchematicView* view, CUndoStack* stack, ISchematicViewWindow* window = nullptr)
      : m_pView(view), m_pStack(stack), m_pWnd(window) {}
  CActionRunner(const CActionRunner&) = delete;
  CActionRunner& operator=(const CActionRunner&) = delete;

  // Takes the action: it ends in the undo stack, or is deleted unperformed while the window's
  // auto-save writes. True when it was performed; a null action is ignored (false).
  bool Execute(CAction* action);
  // One user step back or forth, refused while an action runs or the auto-save writes; the
  // engine is asked once to recompile (stream code when any action of the step needs it), the
  // window hears the modified state and keeps its auto-save going.
  SUndoStep Undo() { return Step(false); }
  SUndoStep Redo() { return Step(true); }
  // Enters components just created in the shown module as one undoable placement and selects
  // exactly them: synchronised modules among them get sync ids of their own first. False when
  // nothing was entered (an empty list, or the placement was dropped).
  bool DropHandles(const HandleList& handles);

  bool IsBusy() const { return m_busy > 0; }
  CUndoStack* GetStack() const { return m_pStack; }

 private:
  CInstHandle FindAnchor(const CAction* action) const;
  SUndoStep Step(bool forward);
  void RequestRecompile(bool streamCode) const;
  void RefreshPreviews() const;

  CSchematicView* m_pView;
  CUndoStack* m_pStack;
  ISchematicViewWindow* m_pWnd;
  int m_busy = 0;
};
