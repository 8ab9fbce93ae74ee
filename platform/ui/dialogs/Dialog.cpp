/*
 * Runs template-based dialogs: each dialog handles one window and keeps its controls as items in
 * template order. The modal, modeless and page variants all look up the template, create a hidden
 * window, build the controls and only then send WM_INITDIALOG, so the initial data exchange finds
 * every control in place. Return, Escape, push button mnemonics and the close box go through
 * Command, which sends WM_COMMAND to the dialog's window; the default handler then leads to OnOK
 * or OnCancel, and these record a result with EndDialog. Handlers may end the dialog or destroy
 * its window while a message is being sent, which is why state is tested again after such calls.
 */
#include "platform/ui/dialogs/Dialog.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ui/controls/DialogButton.h"
#include "platform/ui/controls/DialogControls.h"
#include "platform/ui/controls/EditControl.h"
#include "platform/ui/dialogs/ModalDialog.h"
#include "platform/ui/window/Pointer.h"
#include "platform/ui/window/UiLoop.h"

namespace {

constexpr Gdiplus::ARGB kDialogFace = 0xFFF0F0F0, kEditFrame = 0xFF7A7A7A;
constexpr float kDialogTextSize = 13.0f;
constexpr int kEditFrameWidth = 2;  // the edit lies this far inside its template rectangle

// The order matters: IsWindow vets the pointer before IsEnabled and IsShown dereference it.
bool IsUsable(const Window* w) { return Window::IsWindow(w) && w->IsEnabled() && w->IsShown(); }

bool IsPushButton(DialogItemKind kind) { return kind == DialogItemKind::PushButton || kind == DialogItemKind::DefPushButton; }

// The kinds built as a DialogControl. CreateControls turns whatever is neither an Edit nor listed
// here into a DialogButton, labels included, so a new kind must be added here unless it is to be a
// button.
bool IsFurtherControl(DialogItemKind kind) {
  return kind == DialogItemKind::ComboBox || kind == DialogItemKind::TabControl || kind == DialogItemKind::Picture ||
         kind == DialogItemKind::ProgressBar;
}

}  // namespace

// One template entry and its live control. CreateControls fills exactly one of edit, button and
// control, chosen by spec.kind, so that kind must be checked before one of them is dereferenced.
// window is a plain pointer that can outlast the window itself; test it with IsWindow before use.
struct CDialog::Item {
  DialogItemTemplate spec;
  Window* window = nullptr;
  std::unique_ptr<EditControl> edit;
  std::unique_ptr<DialogButton> button;
  std::unique_ptr<DialogControl> control;
};

CDialog::CDialog(UINT templateId, Window* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
  // Pages and owner hold plain pointers to each other. A page takes itself out of the owner's list
  // here, and an owner nulls the back pointers of its pages, whichever of them goes first.
  if (m_owner) {
    auto& pages = m_owner->m_pages;
    pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
  }
  for (CDialog* page : m_pages) page->m_owner = nullptr;
  DestroyDialog();
}

Window* CDialog::GetSafeHwnd() const { return Window::IsWindow(m_window) ? m_window : nullptr; }

Window* CDialog::GetDlgItem(UINT id) const { return GetSafeHwnd() ? m_window->GetDlgItem(id) : nullptr; }

CString CDialog::GetWindowText(Window* window) { return Window::IsWindow(window) ? CString(window->GetTitle()) : CString(); }

void CDialog::SetWindowText(Window* window, const CString& text) {
  if (!Window::IsWindow(window)) return;
  // Edits take their text as a message (with its change notice); other controls show the title.
  if (window->SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.GetString())) != 0) return;
  // WM_SETTEXT can run handlers that destroy the window, so it is tested again before the title is
  // set.
  if (!Window::IsWindow(window)) return;
  window->SetTitle(text.str());
  window->Invalidate();
}

CString CDialog::GetDlgItemText(UINT id) const { return GetWindowText(GetDlgItem(id)); }

void CDialog::SetDlgItemText(UINT id, const CString& text) { SetWindowText(GetDlgItem(id), text); }

bool CDialog::IsDlgButtonChecked(UINT id) const {
  Window* control = GetDlgItem(id);
  // A missing control reads as unchecked.
  return control && control->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void CDialog::CheckDlgButton(UINT id, bool checked) {
  if (Window* control = GetDlgItem(id)) control->SendMessage(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CDialog::EnableDlgItem(UINT id, bool enable) {
  if (Window* control = GetDlgItem(id)) control->Enable(enable);
}

void CDialog::GotoDlgCtrl(Window* control) {
  if (!Window::IsWindow(control)) return;
  WindowSystem::Instance().SetFocus(control);
  // Controls on pages are not in m_items, so the pages are searched as well, one level deep. The
  // item is needed only to tell whether the control is an edit.
  const Item* item = ItemOf(control);
  for (size_t i = 0; !item && i < m_pages.size(); ++i) item = m_pages[i]->ItemOf(control);
  if (item && item->edit && Window::IsWindow(control)) item->edit->SetSel(0, -1);
}

// Only records the result. The window stays until the condition given to RunModal sees m_ended and
// DoModal destroys it; a modeless dialog or a page stays until it is destroyed explicitly.
void CDialog::EndDialog(int result) {
  m_result = result;
  m_ended = true;
}

// DoDataExchange reports a bad value by throwing DataExchangeFailure, which stops the exchange at
// that point; nothing here takes back members already transferred. When saving, the focus moves to
// the control the exchange recorded last, so that the user can correct it.
bool CDialog::UpdateData(bool saveAndValidate) {
  if (!GetSafeHwnd()) return false;
  CDataExchange dx(this, saveAndValidate);
  try {
    DoDataExchange(&dx);
  } catch (const DataExchangeFailure&) {
    if (saveAndValidate && Window::IsWindow(dx.m_lastControl)) GotoDlgCtrl(dx.m_lastControl);
    return false;
  }
  return true;
}

void CDialog::DoDataExchange(CDataExchange* dx) { (void)dx; }

// An override has to call this version or UpdateData(false) itself, otherwise the members do not
// reach the controls.
bool CDialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void CDialog::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnNotify(UINT id, UINT code) {
  (void)id;
  (void)code;
  return false;
}

// Ids other than the two, and codes other than BN_CLICKED, are left for an override. One that
// neither handles IDOK and IDCANCEL nor passes them on here leaves the dialog without its usual
// way to end.
bool CDialog::OnCommand(UINT id, UINT code) {
  if (code != BN_CLICKED) return false;
  if (id == IDOK) {
    OnOK();
    return true;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return true;
  }
  return false;
}

int CDialog::DoModal() {
  DialogTemplate spec;
  // An object holds one window at a time, so a second call while the first dialog is live gives -1
  // and leaves that dialog as it is.
  if (GetSafeHwnd() || !FindDialogTemplate(m_nIDTemplate, &spec)) return -1;
  UiLoop& loop = UiLoop::Instance();
  // The nested loop needs a UI loop that already runs, and the caller must be on its thread;
  // otherwise no window is made.
  if (!loop.IsRunning() || !loop.IsUiThread()) return -1;
  WindowSystem& system = WindowSystem::Instance();
  Window* owner = Window::IsWindow(m_pParentWnd) ? m_pParentWnd->GetTopLevel() : nullptr;
  // Read before the owner is disabled and the dialog takes the focus, as either step may change
  // it.
  Window* previousFocus = system.GetFocus();

  // Centred over the owner (else the work area), kept inside the work area; OnInitDialog may move it.
  const CPoint at = CentredInWorkArea(owner, spec.size);
  WindowCreateParams params;
  params.title = spec.caption;
  params.rect = CRect(at.x, at.y, at.x + spec.size.cx, at.y + spec.size.cy);
  params.transientFor = owner;
  params.visible = false;  // shown once initialised
  params.background = kDialogFace;
  m_ended = false;
  m_result = IDCANCEL;
  m_window = Window::Create(params, this);
  if (!m_window) return -1;
  if (!CreateControls(spec)) {
    DestroyDialog();
    return -1;
  }
  // Only an owner that was enabled is disabled, and only then enabled again at the end. With
  // nested dialogs an owner may already be disabled on behalf of another one, and has to stay so
  // when this one closes.
  const bool disableOwner = owner && owner->IsEnabled();
  if (disableOwner) owner->Enable(false);
  m_window->SendMessage(WM_INITDIALOG);
  // OnInitDialog may have called EndDialog or destroyed the window; then neither branch runs, and
  // the dialog is neither shown nor waited for.
  if (!m_ended && GetSafeHwnd() && AnswerDialogFromBackend(*this)) {
    // A test backend filled the controls and pressed the finishing button.
    if (!m_ended) EndDialog(IDCANCEL);
  } else if (!m_ended && GetSafeHwnd()) {
    m_window->Show(true);
    system.SetForegroundWindow(m_window);
    // Ends with EndDialog, with the dialog's window, or with the owner (the dialog has nothing left
    // to work on then).
    loop.RunModal([&] { return m_ended || !GetSafeHwnd() || (owner && !Window::IsWindow(owner)); });
  }
  // The owner comes back before the dialog goes, so that the focus can return to it.
  if (disableOwner && Window::IsWindow(owner)) owner->Enable(true);
  DestroyDialog();
  // The pointer dates from before the loop, and its window may have been destroyed since then.
  if (Window::IsWindow(previousFocus)) system.SetFocus(previousFocus);
  // The window system's keyboard goes back to the owner, else to the window that had the focus.
  if (Window::IsWindow(owner)) {
    system.SetForegroundWindow(owner);
  } else if (Window::IsWindow(previousFocus)) {
    system.SetForegroundWindow(previousFocus);
  }
  // m_ended is still false when the loop stopped because the dialog's window or its owner went
  // away; that counts as Cancel.
  return m_ended ? m_result : IDCANCEL;
}

// Builds the window as DoModal does, but leaves the owner enabled and runs no loop, so it returns
// as soon as the dialog is shown.
bool CDialog::Create() {
  DialogTemplate spec;
  if (GetSafeHwnd() || !FindDialogTemplate(m_nIDTemplate, &spec)) return false;
  Window* owner = Window::IsWindow(m_pParentWnd) ? m_pParentWnd->GetTopLevel() : nullptr;
  const CPoint at = CentredInWorkArea(owner, spec.size);
  WindowCreateParams params;
  params.title = spec.caption;
  params.rect = CRect(at.x, at.y, at.x + spec.size.cx, at.y + spec.size.cy);
  params.transientFor = owner;
  params.visible = false;
  params.background = kDialogFace;
  m_ended = false;
  m_modeless = true;
  m_window = Window::Create(params, this);
  if (!m_window) return false;
  if (!CreateControls(spec)) {
    DestroyDialog();
    return false;
  }
  m_window->SendMessage(WM_INITDIALOG);
  if (GetSafeHwnd()) m_window->Show(true);
  // OnInitDialog may have destroyed the window, which the caller sees as a failure.
  return GetSafeHwnd() != nullptr;
}

void CDialog::DestroyWindow() { DestroyDialog(); }

bool CDialog::CreateChild(CDialog& owner, const CRect& rect) {
  DialogTemplate spec;
  // The owner's window becomes the parent, so the owner must be created before its pages.
  if (GetSafeHwnd() || !owner.GetSafeHwnd() || !FindDialogTemplate(m_nIDTemplate, &spec)) return false;
  WindowCreateParams params;
  params.rect = rect;
  params.parent = owner.m_window;
  params.id = m_nIDTemplate;
  params.visible = false;
  params.background = kDialogFace;
  m_ended = false;
  m_window = Window::Create(params, this);
  if (!m_window) return false;
  if (!CreateControls(spec)) {
    DestroyDialog();
    return false;
  }
  // The link is made before WM_INITDIALOG because OnMessage tests m_owner to keep a page from
  // taking the focus while it is initialised.
  m_owner = &owner;
  owner.m_pages.push_back(this);
  m_window->SendMessage(WM_INITDIALOG);
  return GetSafeHwnd() != nullptr;
}

void CDialog::ShowPage(bool show) {
  if (GetSafeHwnd()) m_window->Show(show);
}

// This dialog's own items win over those of its pages. The search recurses, and *owner is written
// only on success, with the dialog that holds the item directly.
const CDialog::Item* CDialog::FindItem(UINT id, const CDialog** owner) const {
  for (const auto& item : m_items) {
    if (item->spec.id == id && Window::IsWindow(item->window)) {
      if (owner) *owner = this;
      return item.get();
    }
  }
  // Shown pages before hidden ones: pages may reuse ids.
  for (int pass = 0; pass < 2; ++pass) {
    for (const CDialog* page : m_pages) {
      const bool shown = page->GetSafeHwnd() && page->m_window->IsShown();
      // Pass 0 skips hidden pages and pass 1 skips shown ones, so each page is searched once.
      if (shown != (pass == 0)) continue;
      if (const Item* item = page->FindItem(id, owner)) return item;
    }
  }
  return nullptr;
}

DialogControl* CDialog::GetControl(UINT id) const {
  const Item* item = FindItem(id, nullptr);
  return item ? item->control.get() : nullptr;
}

std::vector<DialogControlState> CDialog::GetControlStates() const {
  std::vector<DialogControlState> states;
  auto add = [&](const CDialog& d) {
    for (const auto& item : d.m_items) {
      if (!Window::IsWindow(item->window)) continue;
      DialogControlState st;
      st.id = item->spec.id;
      st.kind = item->spec.kind;
      st.text = GetWindowText(item->window).str();
      st.enabled = item->window->IsEnabled();
      // A page's control counts as visible only while the page is shown too. This dialog's own
      // window is not tested, as DoModal calls AnswerDialogFromBackend while that window is still
      // hidden.
      st.visible = item->window->IsShown() && (&d == this || d.m_window->IsShown());
      if (item->button) st.checked = item->button->IsChecked();
      if (item->control) {
        st.index = item->control->Selection();
        st.items = item->control->Items();
        // For a progress bar, index carries the position and replaces the selection read above.
        if (item->spec.kind == DialogItemKind::ProgressBar) st.index = item->control->Position();
      }
      states.push_back(std::move(st));
    }
  };
  if (!GetSafeHwnd()) return states;
  add(*this);
  for (const CDialog* page : m_pages)
    if (page->GetSafeHwnd() && page->m_window->IsShown()) add(*page);
  return states;
}

bool CDialog::SetControlValue(UINT id, const std::string& value) {
  const CDialog* holder = nullptr;
  const Item* item = FindItem(id, &holder);
  // FindItem sets holder whenever it returns an item, so holder may be dereferenced only after the
  // item test.
  if (!item || !IsUsable(item->window) || (holder != this && !holder->m_window->IsShown())) return false;
  Window* control = item->window;
  switch (item->spec.kind) {
    case DialogItemKind::Edit: {
      WindowSystem::Instance().SetFocus(control);
      SetWindowText(control, CString(value.c_str()));
      // Leaving the field, as the next Tab would.
      if (Window::IsWindow(control) && Window::IsWindow(control->GetParent())) {
        WindowSystem::Instance().SetFocus(control->GetParent());
      }
      return true;
    }
    case DialogItemKind::CheckBox:
    case DialogItemKind::RadioButton: {
      // Any text other than "0" means on. A check box already in the wanted state is left alone,
      // while a radio button is clicked whatever the value is.
      const bool want = value != "0";
      if (item->button->IsChecked() != want || item->spec.kind == DialogItemKind::RadioButton) item->button->Click();
      return true;
    }
    case DialogItemKind::ComboBox:
    case DialogItemKind::TabControl: {
      char* end = nullptr;
      const long index = std::strtol(value.c_str(), &end, 10);
      // The whole text must be a number: "12" passes, but "2x" stops at the x and is refused, and
      // so is text without any digits.
      if (end == value.c_str() || *end) return false;
      return item->control->Choose(static_cast<int>(index));
    }
    default:
      return false;
  }
}

bool CDialog::PressButton(UINT id) {
  const CDialog* holder = nullptr;
  const Item* item = FindItem(id, &holder);
  if (!item) {
    // The dialog's own IDOK and IDCANCEL answer without a button.
    if (id != IDOK && id != IDCANCEL) return false;
    if (GetSafeHwnd()) m_window->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(id), BN_CLICKED), 0);
    return true;
  }
  if (!IsUsable(item->window) || (holder != this && !holder->m_window->IsShown())) return false;
  // The command goes to the dialog that holds the button, so a page's button reaches the page's
  // OnCommand and not the owner's. The cast is needed because FindItem is const; holder is this
  // dialog or a page kept by non-const pointer.
  const_cast<CDialog*>(holder)->Command(id);
  return true;
}

// Template order becomes the order of m_items, on which the Tab order, the radio groups and the
// target of a label's mnemonic depend. On false the controls made so far remain, and the caller
// must call DestroyDialog.
bool CDialog::CreateControls(const DialogTemplate& spec) {
  Gdiplus::Font font("Arial", kDialogTextSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  for (const DialogItemTemplate& itemSpec : spec.items) {
    auto item = std::make_unique<Item>();
    item->spec = itemSpec;
    if (itemSpec.kind == DialogItemKind::Edit) {
      item->edit = std::make_unique<EditControl>();
      CRect r = itemSpec.rect;
      // A template rectangle of 100 by 20 gives an edit of 96 by 16; OnPaint draws the frame along
      // the outer edge, in the margin left free here.
      r.DeflateRect(kEditFrameWidth, kEditFrameWidth);
      if (!item->edit->Create(ES_AUTOHSCROLL, r, m_window, itemSpec.id)) return false;
      item->edit->SetFont(&font, false);
      item->window = item->edit->GetWindow();
    } else if (IsFurtherControl(itemSpec.kind)) {
      item->control = std::make_unique<DialogControl>(itemSpec.kind);
      item->window = item->control->Create(m_window, itemSpec);
      if (!item->window) return false;
    } else {
      item->button = std::make_unique<DialogButton>(itemSpec.kind);
      item->window = item->button->Create(m_window, itemSpec);
      if (!item->window) return false;
    }
    m_items.push_back(std::move(item));
  }
  return true;
}

// The window goes first, while the control objects in m_items still exist. WM_DESTROY may already
// have cleared m_window on the way, and a second call finds nothing left to do.
void CDialog::DestroyDialog() {
  if (Window::IsWindow(m_window)) m_window->Destroy();
  m_window = nullptr;
  m_items.clear();
}

// Compares pointers without dereferencing control, and knows only this dialog's own items, not
// those of pages.
const CDialog::Item* CDialog::ItemOf(const Window* control) const {
  for (const auto& item : m_items) {
    if (item->window == control) return item.get();
  }
  return nullptr;
}

std::vector<Window*> CDialog::TabStops() const {
  std::vector<Window*> stops = OwnTabStops();
  // The shown pages' stops follow the tab control (else come last).
  size_t at = stops.size();
  for (const auto& item : m_items) {
    if (item->spec.kind != DialogItemKind::TabControl) continue;
    auto it = std::find(stops.begin(), stops.end(), item->window);
    // A disabled or hidden tab control is not among the stops and leaves at unchanged; with
    // several usable ones the last decides.
    if (it != stops.end()) at = static_cast<size_t>(it - stops.begin()) + 1;
  }
  // With own stops A, Tab, OK the insertion point is 2. A shown page with X and Y gives A, Tab, X,
  // Y, OK and moves the point to 4, where the next shown page goes on.
  for (const CDialog* page : m_pages) {
    if (!page->GetSafeHwnd() || !page->m_window->IsShown()) continue;
    const std::vector<Window*> more = page->OwnTabStops();
    stops.insert(stops.begin() + static_cast<long>(at), more.begin(), more.end());
    at += more.size();
  }
  return stops;
}

std::vector<Window*> CDialog::OwnTabStops() const {
  std::vector<Window*> stops;
  for (size_t i = 0; i < m_items.size(); ++i) {
    const Item& item = *m_items[i];
    if (item.spec.kind == DialogItemKind::Static || item.spec.kind == DialogItemKind::Picture ||
        item.spec.kind == DialogItemKind::ProgressBar)
      continue;
    if (item.spec.kind != DialogItemKind::RadioButton) {
      if (IsUsable(item.window)) stops.push_back(item.window);
      continue;
    }
    Window* first = nullptr;
    Window* checked = nullptr;
    // Collects one radio group from i up to the next item that is of another kind or starts a new
    // group; j == i lets the first button in although it may carry the group flag itself. With
    // radio buttons at 3, 4 and 5 and the flag on 3 and 5, j stops at 5, i becomes 4, and the
    // outer loop goes on with 5 as a new group.
    size_t j = i;
    for (; j < m_items.size() && m_items[j]->spec.kind == DialogItemKind::RadioButton && (j == i || !m_items[j]->spec.group); ++j) {
      const Item& radio = *m_items[j];
      // An unusable button cannot stand for its group even when it is checked; a group without a
      // usable button adds no stop.
      if (!IsUsable(radio.window)) continue;
      if (!first) first = radio.window;
      if (radio.button->IsChecked()) checked = radio.window;
    }
    if (checked || first) stops.push_back(checked ? checked : first);
    i = j - 1;
  }
  return stops;
}

void CDialog::MoveFocus(bool backwards) {
  const std::vector<Window*> stops = TabStops();
  if (stops.empty()) return;
  const int n = static_cast<int>(stops.size());
  auto at = std::find(stops.begin(), stops.end(), WindowSystem::Instance().GetFocus());
  // When the focus is on none of the stops, forward begins at the first and backwards at the last:
  // with n = 5, -1 + 1 gives 0, and (0 + 4) % 5 gives 4. Adding n - 1 instead of subtracting 1
  // keeps the left side of % from going negative.
  int index = at == stops.end() ? (backwards ? 0 : -1) : static_cast<int>(at - stops.begin());
  index = (index + (backwards ? n - 1 : 1)) % n;
  GotoDlgCtrl(stops[static_cast<size_t>(index)]);
}

void CDialog::MoveInGroup(bool backwards) {
  Window* focus = WindowSystem::Instance().GetFocus();
  // The group around the focused radio button.
  size_t at = m_items.size();
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (m_items[i]->window == focus) at = i;
  }
  if (at == m_items.size()) return;
  // The group flag marks the first button of a group, so the backward walk stops on a button that
  // has it and the forward walk stops before one.
  size_t first = at, last = at;
  while (first > 0 && !m_items[first]->spec.group && m_items[first - 1]->spec.kind == DialogItemKind::RadioButton) --first;
  while (last + 1 < m_items.size() && m_items[last + 1]->spec.kind == DialogItemKind::RadioButton && !m_items[last + 1]->spec.group)
    ++last;
  const size_t count = last - first + 1;
  for (size_t step = 1; step < count; ++step) {
    // Wraps within the group: with first = 2, count = 3 and the focus on 2, one step backwards
    // gives 2 + (0 + 2) % 3 = 4, the last button. step stays below count, so the focused button
    // itself is not tried.
    const size_t k = first + (at - first + (backwards ? count - step : step)) % count;
    if (!IsUsable(m_items[k]->window)) continue;
    GotoDlgCtrl(m_items[k]->window);
    m_items[k]->button->Click();
    return;
  }
}

bool CDialog::PressMnemonic(char key) {
  for (size_t i = 0; i < m_items.size(); ++i) {
    const Item& item = *m_items[i];
    // The comparison is exact. PreTranslateMessage passes upper-case letters and digits, so
    // CaptionMnemonic has to yield the same case for a match.
    if (CaptionMnemonic(item.spec.text) != key || !IsUsable(item.window)) continue;
    switch (item.spec.kind) {
      case DialogItemKind::Static: {
        // A label's mnemonic goes to the next control that takes the focus (its edit).
        const std::vector<Window*> stops = TabStops();
        for (size_t j = i + 1; j < m_items.size(); ++j) {
          if (std::find(stops.begin(), stops.end(), m_items[j]->window) != stops.end()) {
            GotoDlgCtrl(m_items[j]->window);
            return true;
          }
        }
        // A label with no tab stop after it ends the search, even if a later caption has the same
        // letter.
        return false;
      }
      case DialogItemKind::PushButton:
      case DialogItemKind::DefPushButton:
        Command(item.spec.id);
        return true;
      case DialogItemKind::CheckBox:
      case DialogItemKind::RadioButton:
        GotoDlgCtrl(item.window);
        item.button->Click();
        return true;
      case DialogItemKind::Edit:
        // Leaves only the switch: an edit does not answer to a mnemonic in its template text, and
        // the loop goes on to the next item.
        break;
      default:
        GotoDlgCtrl(item.window);
        return true;
    }
  }
  return false;
}

UINT CDialog::DefaultCommand() const {
  if (const Item* focused = ItemOf(WindowSystem::Instance().GetFocus()); focused && IsPushButton(focused->spec.kind))
    return focused->spec.id;
  // The first default button counts even when it is disabled. Command then refuses it, so Return
  // does nothing rather than fall back to IDOK.
  for (const auto& item : m_items) {
    if (item->spec.kind == DialogItemKind::DefPushButton) return item->spec.id;
  }
  return IDOK;
}

void CDialog::Command(UINT id) {
  // A missing control does not stop the command, so Escape and the close box work without a Cancel
  // button; a disabled Cancel button blocks both. The id goes in the low word and BN_CLICKED in
  // the high word, as OnMessage takes them apart.
  Window* control = GetDlgItem(id);
  if (control && !control->IsEnabled()) return;  // a disabled button cannot be pressed by key either
  if (GetSafeHwnd())
    m_window->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<int>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

bool CDialog::OnMessage(Window& window, const Message& m, LRESULT* result) {
  if (&window != m_window) return false;
  *result = 0;
  switch (m.message) {
    case WM_INITDIALOG: {
      const bool focusFirst = OnInitDialog();
      // A page leaves the focus to its owner, and OnInitDialog may already have ended the dialog
      // or destroyed its window.
      if (focusFirst && !m_owner && !m_ended && GetSafeHwnd()) {
        const std::vector<Window*> stops = TabStops();
        if (!stops.empty()) GotoDlgCtrl(stops.front());
      }
      *result = focusFirst ? 1 : 0;
      return true;
    }
    case WM_COMMAND:
      // The message counts as handled whatever OnCommand returns.
      OnCommand(LOWORD(m.wParam), HIWORD(m.wParam));
      return true;
    case WM_NOTIFY:
      if (const NMHDR* header = reinterpret_cast<const NMHDR*>(m.lParam))
        OnNotify(static_cast<UINT>(header->idFrom), header->code);
      return true;
    case WM_CLOSE:
      // The window system's close box is Cancel.
      Command(IDCANCEL);
      return true;
    case WM_DESTROY:
      // From here on GetSafeHwnd gives null, which also ends the loop in DoModal. The items stay
      // until DestroyDialog, with window pointers that must be tested.
      m_window = nullptr;
      return true;
    default:
      return false;
  }
}

// True means the dialog has taken the key, false leaves it to the control it was sent to.
bool CDialog::PreTranslateMessage(Window& window, const Message& m) {
  if (&window != m_window || !Window::IsWindow(m.hwnd)) return false;
  WindowSystem& system = WindowSystem::Instance();
  // Asks the receiving control which keys it keeps for itself: DLGC_WANTALLKEYS covers them all,
  // DLGC_WANTARROWS only the arrows. Other messages are not asked about and get 0.
  const UINT code = m.message == WM_KEYDOWN || m.message == WM_CHAR
                        ? static_cast<UINT>(m.hwnd->SendMessage(WM_GETDLGCODE, m.wParam))
                        : 0;
  // A page leaves Tab, Escape and mnemonics to its owner; Return presses its own default button.
  if (m_owner) {
    // Return is taken only when the page has a default button or the focus is on one of its push
    // buttons, so the IDOK fallback of DefaultCommand is not reached from a page. Otherwise the
    // key is left to go on.
    if (m.message == WM_KEYDOWN && m.wParam == VK_RETURN && !(code & DLGC_WANTALLKEYS)) {
      for (const auto& item : m_items) {
        if (item->spec.kind == DialogItemKind::DefPushButton || item->window == system.GetFocus()) {
          if (!IsPushButton(item->spec.kind)) continue;
          Command(DefaultCommand());
          return true;
        }
      }
    }
    return false;
  }
  switch (m.message) {
    case WM_KEYDOWN:
      if (code & DLGC_WANTALLKEYS) return false;
      switch (m.wParam) {
        case VK_TAB:
          // Ctrl+Tab does not move between the stops and stays with the control.
          if (system.IsKeyDown(VK_CONTROL)) return false;
          MoveFocus(system.IsKeyDown(VK_SHIFT));
          return true;
        case VK_RETURN:
          Command(DefaultCommand());
          return true;
        case VK_ESCAPE:
          Command(IDCANCEL);
          return true;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
          if (code & DLGC_WANTARROWS) return false;
          const Item* item = ItemOf(m.hwnd);
          if (!item || item->spec.kind != DialogItemKind::RadioButton) return false;  // others: the control's own
          MoveInGroup(m.wParam == VK_LEFT || m.wParam == VK_UP);
          return true;
        }
        default:
          return false;
      }
    // Makes the same DLGC_WANTALLKEYS test as WM_KEYDOWN, so that a control that kept a key also
    // gets its character; 0x1B is Escape.
    case WM_CHAR:
      // The characters of the keys the dialog took are not typed.
      if (code & DLGC_WANTALLKEYS) return false;
      return m.wParam == '\t' || m.wParam == '\r' || m.wParam == '\n' || m.wParam == 0x1B;
    case WM_SYSKEYDOWN: {
      const UINT key = static_cast<UINT>(m.wParam);
      // The key codes of letters and digits equal their upper-case ASCII characters, so the cast
      // below yields the mnemonic. F4 is 0x73 and lies outside both ranges, so Alt+F4 passes
      // through. A letter or digit is taken even when no caption matches.
      if (!((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))) return false;
      PressMnemonic(static_cast<char>(key));
      return true;
    }
    case WM_SYSCHAR:
      return true;  // Alt+letter is a mnemonic, never text
    default:
      return false;
  }
}

void CDialog::OnPaint(Window& window, Gdiplus::Graphics& g, const CRect&) {
  (void)window;
  Gdiplus::Pen frame(Gdiplus::Color(kEditFrame), 1.0f);
  for (const auto& item : m_items) {
    if (item->spec.kind != DialogItemKind::Edit) continue;
    // DrawRectangle includes the far edge, hence the - 1: a rectangle from 10 to 110 is drawn from
    // 10 with width 99, and its right line falls on 109, still inside.
    const CRect& r = item->spec.rect;
    g.DrawRectangle(&frame, static_cast<Gdiplus::REAL>(r.left), static_cast<Gdiplus::REAL>(r.top),
                    static_cast<Gdiplus::REAL>(r.Width() - 1), static_cast<Gdiplus::REAL>(r.Height() - 1));
  }
}
