#pragma once
// SGuiItemRef: one item of a front panel being edited, that is the panel of a sub-module placed on
// it, with the frame changes of the View chain between the item and the edited panel. Areas are in
// grid units of the edited panel.
#include <cstdint>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/mfc/CString.h"

class CInstModuleGui;
class IGuiItemTransform;

struct SGuiItemRef {
  CInstModuleGui* panel = nullptr;
  // Innermost first: the first maps the item's own frame into the next one out.
  std::vector<IGuiItemTransform*> transforms;

  bool operator==(const SGuiItemRef& other) const { return panel == other.panel; }

  // The panel's own rectangle carried out through every transform; all zero without a panel.
  Gdiplus::RectF GetArea() const;
  // Carried back in through the transforms, last first, and given to the panel as its place.
  void SetArea(const Gdiplus::RectF& area) const;
  // The label of the module that owns the panel ("" without).
  CString GetLabel() const;
  // Edges: 1 left, 2 top, 4 right, 8 bottom.
  bool GetEdgeAlignment(int edge) const;
  void SetEdgeAlignment(int edge, bool on) const;

  // Moves each item's area by (dx, dy) grid units.
  static void OffsetItems(const std::vector<SGuiItemRef>& items, float dx, float dy);
  // The position of the item with this panel in the list, or -1.
  static int Find(const std::vector<SGuiItemRef>& items, const CInstModuleGui* panel);
};
