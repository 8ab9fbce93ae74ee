#pragma once
// CUndoStack: the actions done (oldest first) and those taken back (the latest undone last), and
// the clean marker that tells whether the schematic differs from when the stack was made or
// last cleared. Stepping back and forth goes by user steps: an action with the actions grouped
// with it.
#include <vector>

class CAction;
class CSynth;

// What one step back or forth did: how many actions ran and whether stream code must be rebuilt.
struct SUndoStep {
  int actions = 0;
  bool streamRecompile = false;
};

class CUndoStack {
 public:
  // The engine, when given, is held still (audio lock, teardown flag) while actions are deleted.
  explicit CUndoStack(CSynth* engine = nullptr) : m_pEngine(engine) {}
  virtual ~CUndoStack() = default;
  CUndoStack(const CUndoStack&) = delete;
  CUndoStack& operator=(const CUndoStack&) = delete;

  // Takes the action, runs its Do and forgets what was undone.
  void Push(CAction* action);
  void Clear();
  void ClearDone();
  void ClearUndone();
  bool IsModified() const;

  bool CanUndo() const { return !m_done.empty() && !m_busy; }
  bool CanRedo() const { return !m_undone.empty() && !m_busy; }
  // One user step back or forth; nothing happens while an action runs.
  SUndoStep Undo();
  SUndoStep Redo();

  const std::vector<CAction*>& GetDone() const { return m_done; }
  const std::vector<CAction*>& GetUndone() const { return m_undone; }
  const CAction* GetCleanMarker() const { return m_pClean; }

 private:
  void DeleteList(std::vector<CAction*>& list, bool latestLast);

  CSynth* m_pEngine;
  std::vector<CAction*> m_done;
  std::vector<CAction*> m_undone;
  CAction* m_pClean = nullptr;
  bool m_busy = false;
};
