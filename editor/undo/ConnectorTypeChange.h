#pragma once
// Changing a connector's data type (global index: inputs first, then outputs). A wireless
// primitive's type is part of its key: retyping one finds its partners again, and the view's
// wireless default type follows it (the saved defaults come back on undo).
#include "editor/undo/Action.h"
#include "platform/mfc/CString.h"

class CActionChangeConnectorType : public CAction {
 public:
  CActionChangeConnectorType(CSchematicView* view, const CInstHandle& component, int index, int newType,
                             bool grouped = false);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  // Stream code is rebuilt when a stream type or Bus comes or goes.
  bool NeedsStreamRecompile() const override;
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;

 private:
  void SaveWirelessDefaults();

  CInstHandle m_component;
  int m_index;
  int m_oldType;
  int m_newType;
  // The view's wireless defaults when the action was made (wireless primitives only).
  CString m_savedWirelessLabel;
  int m_savedWirelessType = 0;
};
