#pragma once
// Actions on the items of a front panel being edited and on the panel itself: moving the selected
// items, giving one item a new area, switching one of its edges' alignment, and resizing the
// panel's client area. Each needs the view; without one it does nothing.
#include <cstdint>
#include <utility>
#include <vector>

#include "editor/guiedit/GuiItemRef.h"
#include "editor/undo/Action.h"

// The stored records of panels as they were before an action changed them. Placing a panel also
// settles its anchors, edge flags and box, which moving it back does not undo: the records are put
// back after the move back, so that undo gives back exactly what was there.
class CGuiPanelRecords {
 public:
  void Take(const std::vector<CInstModuleGui*>& panels);
  void Restore() const;

 private:
  std::vector<std::pair<CInstModuleGui*, std::vector<uint8_t>>> m_records;
};

// Moves items by an offset in pixels of the shown module (divided by its grid size).
class CActionOffsetGuiSelection : public CAction {
 public:
  // Marks the property module that encloses each item to be kept: its layout is the user's now.
  CActionOffsetGuiSelection(CSchematicView* view, std::vector<SGuiItemRef> items, Gdiplus::PointF offset);
  void Do() override;
  void Undo() override;
  // The same offset on the items' counterparts in the copy, without transforms.
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool ActsOnGuiSelection() const override { return true; }

 private:
  struct SCloneTag {};
  CActionOffsetGuiSelection(CSchematicView* view, std::vector<SGuiItemRef> items, Gdiplus::PointF offset, SCloneTag);
  void Move(float sign) const;
  float m_dx, m_dy;
  std::vector<SGuiItemRef> m_items;
  CGuiPanelRecords m_before;
};

// Gives an item a new area in grid units of the edited panel; the area before is taken now.
class CActionChangeGuiItemArea : public CAction {
 public:
  CActionChangeGuiItemArea(CSchematicView* view, const SGuiItemRef& item, const Gdiplus::RectF& newArea);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool ActsOnGuiSelection() const override { return true; }

 private:
  SGuiItemRef m_item;
  Gdiplus::RectF m_new, m_old;
  CGuiPanelRecords m_before;
};

// Switches the alignment of one edge of an item (1 left, 2 top, 4 right, 8 bottom).
class CActionToggleGuiItemEdgeAlignement : public CAction {
 public:
  CActionToggleGuiItemEdgeAlignement(CSchematicView* view, const SGuiItemRef& item, int edge, bool newValue);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;
  bool ActsOnGuiSelection() const override { return true; }

 private:
  SGuiItemRef m_item;
  int m_edge;
  uint8_t m_new, m_old;
};

// Resizes the client area of a module's current panel: areas in pixels of the shown module
// (divided by its grid size), the area before kept by the window when the resize began.
class CActionResizeGuiClientArea : public CAction {
 public:
  CActionResizeGuiClientArea(CSchematicView* view, const CInstHandle& module, const Gdiplus::RectF& oldArea,
                             const Gdiplus::RectF& newArea);
  void Do() override;
  void Undo() override;
  CAction* CloneFor(const CInstHandle& from, const CInstHandle& to) const override;

 private:
  void Apply(const Gdiplus::RectF& area) const;
  CInstHandle m_panelModule;
  Gdiplus::RectF m_old, m_new;
  CGuiPanelRecords m_before;
};
