#pragma once
// The dialog's further controls: a drop-down list (combo box), a row of tabs (tab control), a
// picture and a progress bar, each a child window driven by the platform's messages. The combo box
// changes its choice with the arrow keys, Home, End or a click (the next item), and tells its
// parent with WM_COMMAND and CBN_SELCHANGE; the tab control changes its tab with a click or the
// left and right arrows and tells its parent with WM_NOTIFY and TCN_SELCHANGE. A choice made by
// message sends no notice.
#include <string>
#include <vector>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/ui/controls/DialogTemplate.h"
#include "platform/ui/window/Window.h"

enum : UINT {
  CB_ADDSTRING = 0x0143, CB_GETCOUNT = 0x0146, CB_GETCURSEL = 0x0147, CB_GETLBTEXT = 0x0148,
  CB_RESETCONTENT = 0x014B, CB_SETCURSEL = 0x014E,
  TCM_GETITEMCOUNT = 0x1304, TCM_INSERTITEMA = 0x1307, TCM_GETCURSEL = 0x130B, TCM_SETCURSEL = 0x130C,
  TCM_ADJUSTRECT = 0x1328,
  STM_SETIMAGE = 0x0172, STM_GETIMAGE = 0x0173,
  PBM_SETRANGE = 0x0401, PBM_SETPOS = 0x0402, PBM_SETRANGE32 = 0x0406, PBM_GETPOS = 0x0408, PBM_GETRANGE = 0x0407,
};
enum : UINT { CBN_SELCHANGE = 1 };
enum : UINT { TCN_SELCHANGE = static_cast<UINT>(-551) };
enum : int { CB_ERR = -1 };

// One control of the four kinds; the dialog makes it from its template row.
class DialogControl : public IWindowHandler {
 public:
  explicit DialogControl(DialogItemKind kind) : m_kind(kind) {}
  Window* Create(Window* parent, const DialogItemTemplate& item);
  Window* GetWindow() const { return Window::IsWindow(m_window) ? m_window : nullptr; }
  DialogItemKind Kind() const { return m_kind; }

  // Combo box items and tab captions; the chosen index (-1: none).
  const std::vector<std::string>& Items() const { return m_items; }
  int Selection() const { return m_selection; }
  // Chooses an item as the user would (with the notice to the parent); false outside the items.
  bool Choose(int index);
  // The tab control's page area in the dialog's client coordinates: below the tabs.
  CRect DisplayRect() const;
  // Progress bar range and position; the picture's image (not owned).
  int Position() const { return m_position; }
  Gdiplus::Image* Image() const { return m_image; }

  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  CRect TabRect(int index) const;
  void Select(int index, bool notify);

  DialogItemKind m_kind;
  Window* m_window = nullptr;
  std::vector<std::string> m_items;
  int m_selection = -1;
  int m_low = 0, m_high = 100, m_position = 0;
  Gdiplus::Image* m_image = nullptr;
};

// The control handler of a dialog control window of these kinds (null for other windows).
DialogControl* DialogControlOf(const Window* window);
