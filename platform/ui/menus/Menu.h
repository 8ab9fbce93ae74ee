#pragma once
// Pop-up menus. A menu is a list of items that a back end shows; the choice comes back as the item's
// command id. Tests install a MenuRecorder that records each menu and answers from a script.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/window/WindowMessages.h"

enum : UINT {
  MF_STRING = 0x0, MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10,
  MF_MENUBARBREAK = 0x20, MF_MENUBREAK = 0x40, MF_OWNERDRAW = 0x100, MF_SEPARATOR = 0x800,
};
namespace Gdiplus {
class Graphics;
}

// The owner of a menu's MF_OWNERDRAW items sizes and draws them (the platform's measure-item and
// draw-item messages); data is the item's text.
class IMenuOwnerDraw {
 public:
  virtual ~IMenuOwnerDraw() = default;
  virtual void MeasureMenuItem(UINT id, const std::string& data, UINT* width, UINT* height) = 0;
  virtual void DrawMenuItem(UINT id, const std::string& data, Gdiplus::Graphics& graphics, const CRect& rect) = 0;
};

enum : UINT { TPM_LEFTALIGN = 0x0, TPM_RIGHTBUTTON = 0x2, TPM_NONOTIFY = 0x80, TPM_RETURNCMD = 0x100 };

class Menu {
 public:
  struct Item {
    UINT flags = MF_STRING;
    UINT id = 0;
    std::string text;
    std::shared_ptr<Menu> popup;  // the sub-menu of an MF_POPUP item
  };

  void AppendItem(UINT flags, UINT id, const std::string& text);
  void AppendSeparator() { AppendItem(MF_SEPARATOR, 0, std::string()); }
  // Adds a sub-menu and returns it for filling.
  Menu& AppendPopup(const std::string& text, UINT flags = 0);
  bool CheckItem(UINT id, bool checked);
  bool EnableItem(UINT id, bool enabled);
  const std::vector<Item>& Items() const { return m_items; }
  size_t GetItemCount() const { return m_items.size(); }
  // The item with this command id, searched through the sub-menus; null when none.
  const Item* FindItem(UINT id) const;
  // The command id of the enabled item with exactly this text (sub-menus included), or 0.
  UINT FindCommand(const std::string& text) const;
  // Who sizes and draws this menu's owner-drawn items (not owned; none: drawn as text).
  void SetOwnerDraw(IMenuOwnerDraw* ownerDraw) { m_ownerDraw = ownerDraw; }
  IMenuOwnerDraw* GetOwnerDraw() const { return m_ownerDraw; }
  // A copy whose sub-menus are copies too, so that changing it leaves this menu as it is.
  Menu Clone() const;
  // The sub-menu of the item at a position (null: none there); removes the item at a position.
  Menu* GetSubMenu(size_t position) const;
  bool RemoveItemAt(size_t position);

 private:
  std::vector<Item> m_items;
  IMenuOwnerDraw* m_ownerDraw = nullptr;
};

class IMenuBackend {
 public:
  virtual ~IMenuBackend() = default;
  // Shows the menu at the screen point and returns the chosen command id, 0 when dismissed.
  virtual UINT Track(const Menu& menu, CPoint screen, HWND owner) = 0;
};

// Installs a back end (null: menus are dismissed at once) and returns the previous one.
IMenuBackend* SetMenuBackend(IMenuBackend* backend);

// Shows the menu. With TPM_RETURNCMD returns the chosen id; otherwise sends WM_COMMAND with the
// id to the owner (unless TPM_NONOTIFY) and returns nonzero when something was chosen. Disabled,
// grayed and separator items cannot be chosen.
UINT TrackPopupMenu(const Menu& menu, UINT flags, CPoint screen, HWND owner);

// Menu templates by resource id, which the application registers (its resources) and windows load
// as copies of their own to change and show.
void RegisterMenuResource(UINT id, const Menu& menu);
// False when no menu of that id was registered.
bool LoadMenuResource(UINT id, Menu* out);

// Test back end: records each menu shown and answers from a queue of command ids or item texts;
// an empty queue dismisses the menu.
class MenuRecorder : public IMenuBackend {
 public:
  MenuRecorder();
  ~MenuRecorder() override;
  UINT Track(const Menu& menu, CPoint screen, HWND owner) override;
  void QueueCommand(UINT id);
  void QueueItemText(const std::string& text);
  struct Shown {
    std::vector<std::string> texts;  // item texts of the top level ("-" for separators)
    CPoint at;
    Menu menu;  // the menu as shown, with its items' states
  };
  std::vector<Shown> Menus() const;

 private:
  struct Answer {
    UINT id;
    std::string text;
  };
  mutable std::mutex m_mutex;
  std::deque<Answer> m_answers;
  std::vector<Shown> m_shown;
  IMenuBackend* m_previous;
};
