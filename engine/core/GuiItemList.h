#pragma once
// The GUI items collected along View chains (L2R_GetGuiItems): each front panel reached adds
// itself once per request, in the order of the links.
#include <vector>

class CInstModuleGui;

struct CGuiItem {
  CInstModuleGui* item = nullptr;
  std::vector<CGuiItem> subItems;
};

class CGuiItemList {
 public:
  void Add(CInstModuleGui* item) { m_items.push_back(CGuiItem{item, {}}); }
  bool IsEmpty() const { return m_items.empty(); }
  size_t GetCount() const { return m_items.size(); }
  const std::vector<CGuiItem>& Items() const { return m_items; }

 private:
  std::vector<CGuiItem> m_items;
};
