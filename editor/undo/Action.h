#pragma once
// CAction: one edit of the schematic that can be applied, taken back and applied again, and
// repeated in synchronised copies of the module it acts in. The undo stack owns pushed actions;
// an action owns the objects it holds out of the schematic, as its done flag says.
#include "editor/handle/InstHandle.h"

class CSchematicView;

class CAction {
 public:
  CAction(CSchematicView* view, bool groupedWithPrevious);
  virtual ~CAction() = default;
  CAction(const CAction&) = delete;
  CAction& operator=(const CAction&) = delete;

  virtual void Do() = 0;
  virtual void Undo() = 0;
  virtual void Redo() { Do(); }
  virtual void SetGroupedWithPrevious(bool grouped) { m_grouped = grouped; }
  virtual bool IsGroupedWithPrevious() const { return m_grouped; }
  // The same edit in the copy module (components mapped by their paths below the modules), or
  // null when the edit has no counterpart there.
  virtual CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const;
  virtual bool ActsOnModuleGui() const { return false; }
  virtual bool KeepsSyncPainter() const { return false; }
  virtual bool PropagatesToSyncCopies() const { return true; }
  virtual bool NeedsStreamRecompile() const { return false; }
  virtual void Refresh(bool done, bool redone, bool undone);
  virtual bool ActsOnGuiSelection() const { return false; }
  virtual bool AfterDoUndo(bool done, bool redone, bool undone);

  // Clones made for synchronised copies are marked as part of the step before them.
  void SetUserFlag(bool on) { SetGroupedWithPrevious(on); }
  bool IsDone() const { return m_done != 0; }
  void SetDone(bool done) { m_done = done ? 1 : 0; }
  CSchematicView* GetView() const { return m_pView; }
  const CInstHandle& GetModule() const { return m_module; }

 protected:
  CSchematicView* m_pView;
  uint8_t m_done = 0;
  uint8_t m_grouped;
  CInstHandle m_module;  // the module shown when the action was made
};
