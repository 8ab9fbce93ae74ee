#pragma once
// Actions that hand a component a state record: an edit box's text, a code component's text and
// view, and any state a component records for undo.
#include "editor/undo/Action.h"
#include "platform/mfc/CString.h"

class CStateData;

// A single-line edit finished with a new text.
class CActionChangeEdit : public CAction {
 public:
  CActionChangeEdit(CSchematicView* view, const CInstHandle& component, const CString& oldText, const CString& newText);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  void Apply(const CString& text) const;
  CInstHandle m_component;
  CString m_old, m_new;
};

// A component's state before and after a change; it owns both records.
class CActionStateChange : public CAction {
 public:
  // The state before is taken from the component now; the new state is handed over.
  CActionStateChange(CSchematicView* view, const CInstHandle& component, CStateData* newState);
  ~CActionStateChange() override;
  void Do() override;
  void Undo() override;
  // No clone where the copy's component is of another type.
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 protected:
  CActionStateChange(CSchematicView* view, const CInstHandle& component, CStateData* oldState, CStateData* newState);
  CInstHandle m_component;
  CStateData* m_old;
  CStateData* m_new;
};

// A code edit; the stream code is rebuilt after it.
class CActionChangeCode : public CActionStateChange {
 public:
  // Takes both records.
  CActionChangeCode(CSchematicView* view, const CInstHandle& component, CStateData* oldState, CStateData* newState)
      : CActionStateChange(view, component, oldState, newState) {}
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override { return true; }
};
