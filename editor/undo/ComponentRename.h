#pragma once
// Renaming a component. A wireless primitive's label is its key: renaming one finds its partners
// again, and the view's wireless defaults follow the new label (taken back on undo).
#include "editor/undo/Action.h"
#include "platform/mfc/CString.h"

class CActionRenameComponent : public CAction {
 public:
  CActionRenameComponent(CSchematicView* view, const CInstHandle& component, const CString& label,
                         bool grouped = false);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;

 private:
  CInstHandle m_component;
  CString m_new;
  CString m_old;
  // The view's wireless defaults when the action was made (wireless primitives only).
  CString m_savedWirelessLabel;
  int m_savedWirelessType = 0;
};
