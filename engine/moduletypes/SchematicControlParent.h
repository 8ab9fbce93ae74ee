#pragma once
// The part of a window that hosts the pop-up windows and menus of controls placed over a view
// (drop lists, popup lists, edit boxes): the schematic window, or a view window.
#include "platform/base/Geometry.h"

class Menu;
class Window;

class ISchematicControlParent {
 public:
  virtual ~ISchematicControlParent() = default;
  // Releases the mouse capture, shows the menu at the point (client pixels of GetWnd) and answers
  // the chosen command id, 0 when none.
  virtual unsigned TrackPopupMenu(CPoint clientPoint, const Menu& menu) = 0;
  // The window that owns the controls; null when there is none.
  virtual Window* GetWnd() = 0;
};
