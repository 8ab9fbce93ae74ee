/*
 * Carries an item's rectangle between its own frame and that of the edited panel by running it
 * through the transforms. OffsetItems moves items by reading the outer area, shifting it and
 * writing it back. Without a panel the setters do nothing and the getters give empty values.
 */
#include "editor/guiedit/GuiItemRef.h"

#include "engine/support/GuiItemList.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"

Gdiplus::RectF SGuiItemRef::GetArea() const {
  if (!panel) return Gdiplus::RectF();
  Gdiplus::RectF area = panel->GetViewRect();
  for (IGuiItemTransform* transform : transforms)
    if (transform) area = transform->InnerToOuter(area);
  return area;
}

void SGuiItemRef::SetArea(const Gdiplus::RectF& area) const {
  if (!panel) return;
  Gdiplus::RectF own = area;
  // Undoes GetArea's steps from the outermost in, and skips null entries just as GetArea does, so
  // both directions use the same steps.
  for (auto it = transforms.rbegin(); it != transforms.rend(); ++it)
    if (*it) own = (*it)->OuterToInner(own);
  panel->SetViewRect(true, own);
}

CString SGuiItemRef::GetLabel() const {
  CInstCustom* module = panel ? panel->GetParent() : nullptr;
  return module ? module->GetLabel() : CString();
}

bool SGuiItemRef::GetEdgeAlignment(int edge) const {
  return panel && panel->HasFlag(static_cast<uint8_t>(edge));
}

// The anchors stay as they are: the edge follows the parent's size from the place it was anchored.
void SGuiItemRef::SetEdgeAlignment(int edge, bool on) const {
  if (panel) panel->SetPanelFlags(false, static_cast<uint8_t>(edge), on);
}

void SGuiItemRef::OffsetItems(const std::vector<SGuiItemRef>& items, float dx, float dy) {
  for (const SGuiItemRef& item : items) {
    if (!item.panel) continue;
    Gdiplus::RectF area = item.GetArea();
    // Shifted in the outer frame, so dx and dy stay grid units of the edited panel.
    area.Offset(dx, dy);
    item.SetArea(area);
  }
}

int SGuiItemRef::Find(const std::vector<SGuiItemRef>& items, const CInstModuleGui* panel) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].panel == panel) return static_cast<int>(i);
  return -1;
}
