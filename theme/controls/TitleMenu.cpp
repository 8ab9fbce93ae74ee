/*
 * Builds a menu whose first entry is a painted caption, and does the measuring and painting when
 * the menu asks for it. CreateWithTitle registers this object as the menu's owner-draw handler;
 * the menu then calls MeasureMenuItem and DrawMenuItem, which pack their arguments into the item
 * structs and pass them on. Both ends test the item id, so entries added by the caller pass
 * through untouched.
 */
#include "theme/controls/TitleMenu.h"

#include <cmath>

#include "platform/ui/controls/EditControl.h"
#include "theme/drawing/DrawingText.h"

using namespace Gdiplus;

namespace {
constexpr int kTitleFontHeight = 13;
}

CTitleMenu::CTitleMenu(const CString& title)
    : m_titleFont(CreateFontForCellHeight("Tahoma", kTitleFontHeight, FontStyleBold)),
      m_title(title),
      m_titleColour(kSystemMenuText) {}

CTitleMenu::~CTitleMenu() = default;

bool CTitleMenu::CreateWithTitle() {
  m_menu = std::make_unique<Menu>();
  m_menu->AppendItem(MF_OWNERDRAW | MF_DISABLED, kTitleMenuItemId, m_title.str());
  // The menu is given this object's address, which stays right because the class cannot be copied
  // or moved.
  m_menu->SetOwnerDraw(this);
  return true;
}

// Width and height go in as the menu's own values and come back unchanged when MeasureItem returns
// early for another id.
void CTitleMenu::MeasureMenuItem(UINT id, const std::string& data, UINT* width, UINT* height) {
  MenuMeasureItem item{id, data.c_str(), *width, *height};
  MeasureItem(&item);
  *width = item.itemWidth;
  *height = item.itemHeight;
}

void CTitleMenu::DrawMenuItem(UINT id, const std::string& data, Graphics& graphics, const CRect& rect) {
  DrawItem(MenuDrawItem{id, data.c_str(), &graphics, rect});
}

void CTitleMenu::MeasureItem(MenuMeasureItem* item) {
  if (!item || item->itemId != kTitleMenuItemId || !item->itemData) return;
  // Measuring needs a Graphics but no visible surface, so a one-pixel bitmap is enough.
  Bitmap screen(1, 1, PixelFormat32bppARGB);
  Graphics g(&screen);
  std::unique_ptr<StringFormat> format(StringFormat::GenericTypographic());
  const std::u16string wide = AnsiToWide(item->itemData);
  RectF box;
  // The very wide layout box keeps a long title on one line, so its full width is measured.
  g.MeasureString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<INT>(wide.size()), m_titleFont.get(),
                  RectF(0, 0, 100000, 1000), format.get(), &box);
  item->itemWidth = static_cast<UINT>(std::ceil(box.Width));
  // The text height of the platform's font is its cell height.
  item->itemHeight = static_cast<UINT>(kTitleFontHeight + 10);
}

void CTitleMenu::DrawItem(const MenuDrawItem& item) {
  if (item.itemId != kTitleMenuItemId || !item.itemData || !item.graphics) return;
  Graphics* g = item.graphics;
  CRect r = item.rcItem;
  r.bottom -= 4;
  SolidBrush face{Color(ColorRefToArgb(kSystemButtonFace))};
  g->FillRectangle(&face, RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.Width()),
                                static_cast<REAL>(r.Height())));
  DrawTextInRect(g, RectF(static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.Width()), static_cast<REAL>(r.Height())),
                 item.itemData, m_titleFont.get(), ColorRefToArgb(m_titleColour), 1, 1, false);
  // The device context's default pen: black, one pixel.
  Pen pen(Color(0xFF000000), 1.0f);
  // For a 23-pixel item at top 0, r.bottom is now 19: the fill covers 0 to 19 and the line lies at
  // 19.5, just under it.
  const REAL y = static_cast<REAL>(r.bottom) + 0.5f;
  g->DrawLine(&pen, static_cast<REAL>(r.left), y, static_cast<REAL>(r.right), y);
}
