/*
 * Keeps menus as trees of items, finds and changes items by command id, and passes a menu to the
 * installed back end to be shown. TrackPopupMenu checks the id that comes back against the menu
 * before it reports or sends it. Plain copies of a Menu share their sub-menus, so the resource
 * table and the recorder take deep copies with Clone.
 */
#include "platform/ui/menus/Menu.h"

#include <atomic>
#include <map>

#include "platform/ui/window/Window.h"

namespace {
std::atomic<IMenuBackend*> g_backend{nullptr};

// A sub-menu's item is excluded because it opens a level and carries no command.
bool Choosable(const Menu::Item& item) { return (item.flags & (MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP)) == 0; }
}  // namespace

void Menu::AppendItem(UINT flags, UINT id, const std::string& text) { m_items.push_back(Item{flags, id, text, nullptr}); }

Menu& Menu::AppendPopup(const std::string& text, UINT flags) {
  m_items.push_back(Item{flags | MF_POPUP, 0, text, std::make_shared<Menu>()});
  // The sub-menu is allocated on its own, so this reference stays good when m_items grows.
  return *m_items.back().popup;
}

// Searches depth first and changes only the first item with this id. True means it was found, even
// if its state was already the one asked for.
bool Menu::CheckItem(UINT id, bool checked) {
  for (Item& item : m_items) {
    if (item.popup && item.popup->CheckItem(id, checked)) return true;
    if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id) {
      item.flags = checked ? (item.flags | MF_CHECKED) : (item.flags & ~MF_CHECKED);
      return true;
    }
  }
  return false;
}

bool Menu::EnableItem(UINT id, bool enabled) {
  for (Item& item : m_items) {
    if (item.popup && item.popup->EnableItem(id, enabled)) return true;
    if (!(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == id) {
      // Enabling clears both flags, since either one alone blocks the item; disabling sets only
      // MF_GRAYED.
      item.flags = enabled ? (item.flags & ~(MF_GRAYED | MF_DISABLED)) : (item.flags | MF_GRAYED);
      return true;
    }
  }
  return false;
}

// The pointer refers into the menu's own item list, so adding or removing items can invalidate it.
const Menu::Item* Menu::FindItem(UINT id) const {
  for (const Item& item : m_items) {
    if (item.popup) {
      if (const Item* found = item.popup->FindItem(id)) return found;
    } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
      return &item;
    }
  }
  return nullptr;
}

UINT Menu::FindCommand(const std::string& text) const {
  for (const Item& item : m_items) {
    if (item.popup) {
      // A 0 from a sub-menu means no match there, so the search goes on with the next item.
      if (UINT id = item.popup->FindCommand(text)) return id;
    } else if (Choosable(item) && item.text == text) {
      return item.id;
    }
  }
  return 0;
}

Menu Menu::Clone() const {
  Menu copy;
  copy.m_ownerDraw = m_ownerDraw;
  for (const Item& item : m_items) {
    copy.m_items.push_back(item);
    // The copied item still shares its sub-menu; without this, checking an item in the copy would
    // check it in the original too.
    if (item.popup) copy.m_items.back().popup = std::make_shared<Menu>(item.popup->Clone());
  }
  return copy;
}

Menu* Menu::GetSubMenu(size_t position) const {
  return position < m_items.size() ? m_items[position].popup.get() : nullptr;
}

bool Menu::RemoveItemAt(size_t position) {
  if (position >= m_items.size()) return false;
  m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
  return true;
}

namespace {
std::mutex g_resourcesMutex;
// Built on first use, so registering also works during static initialisation.
std::map<UINT, Menu>& Resources() {
  static std::map<UINT, Menu> resources;
  return resources;
}
}  // namespace

void RegisterMenuResource(UINT id, const Menu& menu) {
  std::lock_guard<std::mutex> lock(g_resourcesMutex);
  // Replaces an earlier menu with this id; later changes to the caller's menu do not reach the
  // table.
  Resources()[id] = menu.Clone();
}

bool LoadMenuResource(UINT id, Menu* out) {
  std::lock_guard<std::mutex> lock(g_resourcesMutex);
  auto found = Resources().find(id);
  if (found == Resources().end()) return false;
  // A null out only asks whether the id is registered.
  if (out) *out = found->second.Clone();
  return true;
}

IMenuBackend* SetMenuBackend(IMenuBackend* backend) { return g_backend.exchange(backend); }

UINT TrackPopupMenu(const Menu& menu, UINT flags, CPoint screen, HWND owner) {
  IMenuBackend* backend = g_backend.load();
  UINT chosen = backend ? backend->Track(menu, screen, owner) : 0;
  if (chosen != 0) {
    const Menu::Item* item = menu.FindItem(chosen);
    // An id that is absent from the menu or belongs to a grayed item counts as a dismissal,
    // whatever the back end says.
    if (!item || !Choosable(*item)) chosen = 0;
  }
  if (flags & TPM_RETURNCMD) return chosen;
  // The owner is checked after Track, because it may have been destroyed while the menu was open.
  if (chosen != 0 && !(flags & TPM_NONOTIFY) && Window::IsWindow(owner)) owner->SendMessage(WM_COMMAND, chosen, 0);
  return chosen != 0 ? 1 : 0;
}

MenuRecorder::MenuRecorder() : m_previous(SetMenuBackend(this)) {}

MenuRecorder::~MenuRecorder() { SetMenuBackend(m_previous); }

UINT MenuRecorder::Track(const Menu& menu, CPoint screen, HWND) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Shown shown;
  shown.at = screen;
  shown.menu = menu.Clone();
  for (const Menu::Item& item : menu.Items()) shown.texts.push_back(item.flags & MF_SEPARATOR ? "-" : item.text);
  m_shown.push_back(shown);
  // The menu is already recorded here, so a dismissed one shows up in Menus() too.
  if (m_answers.empty()) return 0;
  Answer a = m_answers.front();
  m_answers.pop_front();
  // A text that matches no choosable item gives 0, and its queue entry is used up all the same.
  return a.text.empty() ? a.id : menu.FindCommand(a.text);
}

void MenuRecorder::QueueCommand(UINT id) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_answers.push_back(Answer{id, std::string()});
}

void MenuRecorder::QueueItemText(const std::string& text) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_answers.push_back(Answer{0, text});
}

std::vector<MenuRecorder::Shown> MenuRecorder::Menus() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_shown;
}
