#pragma once
// The schematic window's right button: context menus for empty space, components and links, the
// connector-list popup's place, accepting automatic links during a move, right clicks for the
// components' own GUI and leaving the module. The menus are the application's templates, loaded by
// resource id; this header names what the window fills into them.
#include <vector>

#include "editor/handle/LinkHandle.h"
#include "platform/mfc/CString.h"
#include "platform/ui/window/WindowMessages.h"

class Menu;

// What the empty-space menu shows of an attached toolbox: the names of its recent items and of
// the items that pass its flag test, in order.
class IToolboxMenuItems {
 public:
  virtual ~IToolboxMenuItems() = default;
  virtual std::vector<CString> GetRecentItemNames() = 0;
  virtual std::vector<CString> GetFlaggedItemNames() = 0;
};

namespace RightButtonMenus {

// The link menu's commands.
constexpr UINT kInsertBendPoint = 17013, kToggleStraight = 17014, kDeleteLink = 17015, kRemoveBendPoint = 17016,
               kRemoveAllBendPoints = 17017;
// The empty-space menu's generated items: recent toolbox items, then flagged ones, 99 of each.
constexpr UINT kFirstRecentItem = 18000, kFirstFlaggedItem = 18100, kMaxToolboxItems = 99;

// Greys and checks the link menu's items for a link, with or without a bend point under the mouse.
void SetLinkMenuStates(Menu& menu, const CLinkHandle& link, bool bendPointUnderMouse);
// Replaces the placeholder first item of a sub-menu with up to 99 items named, ids from firstId;
// an empty list leaves the placeholder.
void FillToolboxSubMenu(Menu* subMenu, const std::vector<CString>& names, UINT firstId);

}  // namespace RightButtonMenus
