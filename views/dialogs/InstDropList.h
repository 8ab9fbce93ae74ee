#pragma once
// The drop-list component: on a trigger it pops up a menu of its items (nested sub-menus,
// separators, a check mark on the current choice, optional column breaks) at a point of the view
// that shows its View chain; the chosen item's text and index leave on outputs, a menu closed
// without a valid choice fires output 3. Stores the selected index.
#include <memory>

#include "engine/component/Inst.h"
#include "views/dialogs/DropListItems.h"

class Menu;

// 237 CInstGuiDropList
namespace DropListPins {
namespace In { enum : int { kView, kX, kY, kItems, kShow, kSelect, kLayout }; }
namespace Out { enum : int { kText, kIndex, kCount, kCancelled }; }
}  // namespace DropListPins

// Menu command ids are this plus the item's number.
inline constexpr unsigned kDropListFirstCommand = 64000;
// The height of one menu row (the platform's menu bar height) in pixels.
inline constexpr int kDropListRowHeight = 19;

// Items per column for a layout option and a screen height: 0 for no breaking ("Scroll", or the
// default when the items fit on the screen).
int DropListItemsPerColumn(const CString& option, int itemCount, int screenHeight);
// Fills root with the items: one sub-menu per header, a column break before every
// itemsPerColumn-th item of a menu (0: none), ids kDropListFirstCommand + number.
void BuildDropListMenu(const std::vector<DropListItem>& items, int itemsPerColumn, Menu& root);

class CInstGuiDropList : public CInst {
 public:
  CInstGuiDropList(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstGuiDropList() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  // Re-reads the items; with readIndex the selection follows input 5 (0 when that is no item).
  void RefreshItems(bool readIndex);
  void ShowMenu();
  // Ends a menu with the chosen number (negative or unknown: no valid choice).
  void SelectItem(int index);

  int GetSelected() const { return m_selected; }
  const CDropListItems* GetItems() const { return m_items.get(); }

 private:
  int m_selected = 0;
  std::unique_ptr<CDropListItems> m_items;
};
