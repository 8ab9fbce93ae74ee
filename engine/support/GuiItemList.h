#pragma once
// The GUI items collected along View chains (L2R_GetGuiItems): each front panel reached adds
// itself once per request, in the order of the links.
#include <utility>
#include <vector>

#include "platform/base/Geometry.h"

class CInstModuleGui;

// A frame change between a GUI item and the panel that collects it (view scale, view section):
// maps a rectangle in grid units from the frame behind the component to the one in front of it
// and back.
class IGuiItemTransform {
 public:
  virtual ~IGuiItemTransform() = default;
  virtual Gdiplus::RectF InnerToOuter(const Gdiplus::RectF& rect) = 0;
  virtual Gdiplus::RectF OuterToInner(const Gdiplus::RectF& rect) = 0;
};

struct CGuiItem {
  CInstModuleGui* item = nullptr;
  std::vector<CGuiItem> subItems;
  // The frame changes between the item and the collecting panel, innermost first.
  std::vector<IGuiItemTransform*> transforms;
  // The item's view rectangle in its own frame when it was collected.
  Gdiplus::RectF area;
};

class CGuiItemList {
 public:
  void Add(CInstModuleGui* item, const Gdiplus::RectF& area) { m_items.push_back(CGuiItem{item, {}, {}, area}); }
  void Add(CGuiItem item) { m_items.push_back(std::move(item)); }
  bool IsEmpty() const { return m_items.empty(); }
  size_t GetCount() const { return m_items.size(); }
  const std::vector<CGuiItem>& Items() const { return m_items; }

 private:
  std::vector<CGuiItem> m_items;
};
