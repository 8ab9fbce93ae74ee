#pragma once
// Actions on whole components of the shown module: deleting the selection, placing new
// components, and moving the selection.
#include <vector>

#include "editor/undo/Action.h"
#include "editor/undo/LinkOrder.h"

// Takes the selection out of its module. Done, it owns the components it took out.
class CActionDeleteSelected : public CAction {
 public:
  explicit CActionDeleteSelected(CSchematicView* view);
  ~CActionDeleteSelected() override;
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override { return true; }
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;
  const HandleList& GetHandles() const { return m_handles; }

 private:
  HandleList m_handles;
  std::vector<SLinkOrder> m_linkOrder;
};

// Components just created in a module: made, it takes them out again, and holds them until Do
// puts them in. Not done, it owns them.
class CActionDropItems : public CAction {
 public:
  // x, y: where to move the components once placed, in pixels of the shown module.
  CActionDropItems(CSchematicView* view, float x, float y, HandleList handles);
  ~CActionDropItems() override;
  void Do() override;
  void Undo() override;
  void Redo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override;
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;
  const HandleList& GetHandles() const { return m_handles; }

 private:
  float m_x, m_y;
  HandleList m_handles;
  std::vector<SLinkOrder> m_linkOrder;
};

// Moves the selection by whole grid units, whatever the zoom; links between the moved components
// bring their bend points along. Undo takes back from each component the move it took (an edge
// of the module may have stopped it short).
class CActionOffsetSelected : public CAction {
 public:
  CActionOffsetSelected(CSchematicView* view, float dxUnits, float dyUnits);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  float m_dx, m_dy;
  HandleList m_handles;
  std::vector<Gdiplus::PointF> m_taken;  // per handle, grid units
};

// Replaces the selection by a new module holding copies of it, linked where the selection was.
// Done, it owns the selected components; not done, the module it made.
class CActionMakeModule : public CAction {
 public:
  explicit CActionMakeModule(CSchematicView* view);
  ~CActionMakeModule() override;
  void Do() override;
  void Undo() override;
  void Redo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool NeedsStreamRecompile() const override { return true; }
  void Refresh(bool done, bool redone, bool undone) override;
  bool AfterDoUndo(bool done, bool redone, bool undone) override;
  const HandleList& GetMade() const { return m_made; }

 private:
  HandleList m_selected;
  HandleList m_made;
  std::vector<SLinkOrder> m_orderBefore;
  std::vector<SLinkOrder> m_orderAfter;
};

// Resizes the first selected component (grid units; a side below 2 becomes 2).
class CActionResizeSelected : public CAction {
 public:
  CActionResizeSelected(CSchematicView* view, const SIntRect& oldRect, const SIntRect& newRect);
  void Do() override;
  void Undo() override;
  void Redo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  SIntRect m_old, m_new;
  HandleList m_handles;
};

// Gives modules a sync id (0: out of sync). It is not repeated in synchronised copies.
class CActionChangeSync : public CAction {
 public:
  CActionChangeSync(CSchematicView* view, HandleList handles, int16_t newId, bool keepPainter);
  void Do() override;
  void Undo() override;
  bool KeepsSyncPainter() const override { return m_keepPainter != 0; }
  bool PropagatesToSyncCopies() const override { return false; }

 private:
  HandleList m_handles;
  std::vector<int32_t> m_oldIds;
  int16_t m_newId;
  uint8_t m_keepPainter;
};

// Switches a component's property mode; taking it back switches again.
class CActionMakeProperty : public CAction {
 public:
  CActionMakeProperty(CSchematicView* view, const CInstHandle& component);
  void Do() override { m_component.TogglePropertyMode(); }
  void Undo() override { m_component.TogglePropertyMode(); }
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  CInstHandle m_component;
};

// Switches a module's automatic front panel set (only for a module without a panel of its own);
// taking it back switches again.
class CActionToggleAutoMGUI : public CAction {
 public:
  CActionToggleAutoMGUI(CSchematicView* view, const CInstHandle& module, bool before, bool after);
  void Do() override { m_target.ToggleAutoFrontPanel(); }
  void Undo() override { m_target.ToggleAutoFrontPanel(); }
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool ActsOnModuleGui() const override { return true; }
  bool AfterDoUndo(bool done, bool redone, bool undone) override;

 private:
  CInstHandle m_target;
  uint8_t m_before, m_after;
};

// Switches a module's automatic properties set and shows its properties panel.
class CActionToggleAutoPGUI : public CAction {
 public:
  CActionToggleAutoPGUI(CSchematicView* view, const CInstHandle& module, bool before, bool after);
  void Do() override;
  void Undo() override { m_target.ToggleAutoPropertiesPanel(); }
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool ActsOnModuleGui() const override { return true; }
  bool AfterDoUndo(bool done, bool redone, bool undone) override;

 private:
  CInstHandle m_target;
  uint8_t m_before, m_after;
};
