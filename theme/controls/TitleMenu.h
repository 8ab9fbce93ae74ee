#pragma once
// A pop-up menu whose first item is a bold, owner-drawn title that cannot be chosen.
#include <memory>
#include <string>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CString.h"
#include "platform/ui/menus/Menu.h"
#include "theme/controls/ControlColours.h"

constexpr UINT kTitleMenuItemId = 33666;

// What the menu asks of an owner-drawn item: its size, and drawing it into a rectangle.
struct MenuMeasureItem {
  UINT itemId = 0;
  const char* itemData = nullptr;
  UINT itemWidth = 0, itemHeight = 0;
};
struct MenuDrawItem {
  UINT itemId = 0;
  const char* itemData = nullptr;
  Gdiplus::Graphics* graphics = nullptr;
  CRect rcItem;
};

class CTitleMenu : public IMenuOwnerDraw {
 public:
  explicit CTitleMenu(const CString& title);
  ~CTitleMenu() override;
  CTitleMenu(const CTitleMenu&) = delete;
  CTitleMenu& operator=(const CTitleMenu&) = delete;

  // A new, empty menu holding the title item (owner-drawn, disabled); the caller appends the real
  // items. False when the menu cannot be made.
  bool CreateWithTitle();
  Menu* GetMenu() const { return m_menu.get(); }
  const CString& GetTitle() const { return m_title; }

  // The title item is as wide as its text and 10 pixels taller; other items are left alone.
  void MeasureItem(MenuMeasureItem* item);
  // Button-face fill down to 4 pixels above the bottom, the title centred, a line along that edge.
  void DrawItem(const MenuDrawItem& item);

  // How the menu windows reach the two above.
  void MeasureMenuItem(UINT id, const std::string& data, UINT* width, UINT* height) override;
  void DrawMenuItem(UINT id, const std::string& data, Gdiplus::Graphics& graphics, const CRect& rect) override;

 private:
  std::unique_ptr<Gdiplus::Font> m_titleFont;
  CString m_title;
  COLORREF m_titleColour;
  std::unique_ptr<Menu> m_menu;
};
