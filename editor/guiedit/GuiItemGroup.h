#pragma once
// SGuiItemGroup: a component of a panel's View chain whose first output reaches several items of
// the panel, collected through the one component the panel's first output feeds (the head). The
// window frames a group and selects its items together.
#include <vector>

#include "platform/base/Geometry.h"

class CInst;
class CInstModuleGui;

struct SGuiItemGroup {
  CInst* owner = nullptr;
  CInst* head = nullptr;

  bool IsEmpty() const { return owner == nullptr; }
  bool operator==(const SGuiItemGroup& other) const { return owner == other.owner && head == other.head; }

  // Whether a point (grid units) lies in one of the owner's item areas.
  bool Hit(const Gdiplus::PointF& point) const;
  // The union of the owner's item areas (grid units); all zero without owner.
  Gdiplus::RectF GetBounds() const;
  // Whether the owner reaches the panel.
  bool Contains(const CInstModuleGui* panel) const;
  // Whether the owner reaches at least two item areas.
  bool IsGroup() const;
};
