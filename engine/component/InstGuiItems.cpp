// The GUI items (front panels) reached from a component: collected afresh along the View chain
// behind its first output with a new trigger id, so a panel reached over two links is listed once.
#include <algorithm>

#include "engine/support/GuiItemList.h"
#include "engine/component/Inst.h"
#include "engine/component/ConnectorOut.h"

namespace {

CGuiItemList CollectGuiItems(CInst* inst) {
  CGuiItemList list;
  if (CConnectorOut* out = inst->GetOutputAt(0)) out->L2R_GetGuiItems(inst->NewTriggerId(), &list);
  return list;
}

}  // namespace

void CInst::GetGuiItemAreas(std::vector<Gdiplus::RectF>& areas) {
  const CGuiItemList list = CollectGuiItems(this);
  for (const CGuiItem& entry : list.Items()) areas.push_back(entry.item ? entry.area : Gdiplus::RectF());
}

Gdiplus::RectF CInst::GetGuiItemBounds() {
  std::vector<Gdiplus::RectF> areas;
  GetGuiItemAreas(areas);
  if (areas.empty()) return Gdiplus::RectF(0.0f, 0.0f, 0.0f, 0.0f);
  Gdiplus::RectF bounds = areas.front();
  for (size_t i = 1; i < areas.size(); ++i) {
    const Gdiplus::RectF& r = areas[i];
    const float right = std::max(bounds.X + bounds.Width, r.X + r.Width);
    const float bottom = std::max(bounds.Y + bounds.Height, r.Y + r.Height);
    bounds.X = std::min(bounds.X, r.X);
    bounds.Y = std::min(bounds.Y, r.Y);
    bounds.Width = right - bounds.X;
    bounds.Height = bottom - bounds.Y;
  }
  return bounds;
}

bool CInst::ReachesGuiItem(CInstModuleGui* item) {
  const CGuiItemList list = CollectGuiItems(this);
  return std::any_of(list.Items().begin(), list.Items().end(), [item](const CGuiItem& e) { return e.item == item; });
}
