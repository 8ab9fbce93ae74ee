/*
 * Each question goes to the owner afresh on every call, so the answers follow the owner's present
 * state; nothing is cached here, and head plays no part in them.
 */
#include "editor/guiedit/GuiItemGroup.h"

#include <algorithm>

#include "engine/component/Inst.h"
#include "engine/support/GuiItemList.h"

namespace {

// Without an owner the list is empty, which makes Hit and IsGroup false.
std::vector<Gdiplus::RectF> AreasOf(CInst* owner) {
  std::vector<Gdiplus::RectF> areas;
  if (owner) owner->GetGuiItemAreas(areas);
  return areas;
}

}  // namespace

bool SGuiItemGroup::Hit(const Gdiplus::PointF& point) const {
  const std::vector<Gdiplus::RectF> areas = AreasOf(owner);
  return std::any_of(areas.begin(), areas.end(), [&](const Gdiplus::RectF& r) { return r.Contains(point); });
}

Gdiplus::RectF SGuiItemGroup::GetBounds() const { return owner ? owner->GetGuiItemBounds() : Gdiplus::RectF(); }

bool SGuiItemGroup::Contains(const CInstModuleGui* panel) const {
  return owner && panel && owner->ReachesGuiItem(const_cast<CInstModuleGui*>(panel));
}

bool SGuiItemGroup::IsGroup() const { return AreasOf(owner).size() >= 2; }
