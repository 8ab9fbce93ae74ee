#pragma once
// Pop-up menus as windows of the window layer: each level is a small top-level window, run modally
// on the UI loop; a click on an item chooses it, a click elsewhere or Escape dismisses the menu, the
// arrow keys and Enter work as on the platform. The release of the right press that opened the menu,
// where it opened, chooses nothing. Off the UI thread, or while no loop runs, the menu
// goes to the back end that was installed before.
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/menus/Menu.h"

class Window;

class WindowMenuBackend : public IMenuBackend {
 public:
  // Installs itself as the menu back end; the destructor restores the previous one.
  WindowMenuBackend();
  ~WindowMenuBackend() override;
  WindowMenuBackend(const WindowMenuBackend&) = delete;
  WindowMenuBackend& operator=(const WindowMenuBackend&) = delete;

  UINT Track(const Menu& menu, CPoint screen, HWND owner) override;

  // The windows of the open menu levels, outermost first (empty when no menu is open), and the
  // client rectangle of an item of a level, for tests that click items.
  static std::vector<Window*> OpenLevels();
  static bool ItemRect(size_t level, size_t item, CRect* rect);
  // The menu a level shows (null: no such level).
  static const Menu* OpenMenu(size_t level);

 private:
  IMenuBackend* m_previous;
};
