/*
 * Supplies the layouts, placement and messages that the text dialogs have in common. The dialog
 * constructors call the registration, so the templates exist before a dialog is opened. Placement
 * works on screen rectangles and needs both windows to exist. Messages are built from string table
 * entries by a small substitution of their own and then shown in a message box.
 */
#include "codeedit/view/TextDialogSupport.h"

#include <algorithm>
#include <mutex>

#include "platform/base/StringTable.h"
#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/dialogs/MessageBox.h"

void RegisterTextDialogTemplates() {
  // Each dialog constructor calls this, so the flag lets repeated or concurrent calls register the
  // templates just once.
  static std::once_flag once;
  std::call_once(once, [] {
    DialogTemplate find;
    find.caption = "Find";
    find.size = CSize(372, 100);
    // The literal ids must equal the IDC_ constants the dialogs use for data exchange. Up stands
    // before Down because the radio value is a position in the group: 0 is up, 1 is down.
    find.items = {
        {DialogItemKind::Static, IDC_STATIC, "Fi&nd what:", CRect(10, 12, 80, 32)},
        {DialogItemKind::Edit, 3202, "", CRect(82, 10, 272, 34)},
        {DialogItemKind::CheckBox, 3200, "Match &whole word only", CRect(10, 44, 180, 64), true},
        {DialogItemKind::CheckBox, 3201, "Match &case", CRect(10, 68, 180, 88)},
        {DialogItemKind::RadioButton, 3207, "&Up", CRect(190, 44, 272, 64), true},
        {DialogItemKind::RadioButton, 3208, "&Down", CRect(190, 68, 272, 88)},
        {DialogItemKind::DefPushButton, IDOK, "&Find Next", CRect(284, 10, 362, 36), true},
        {DialogItemKind::PushButton, IDCANCEL, "Cancel", CRect(284, 42, 362, 68)},
    };
    RegisterDialogTemplate(IDD_FIND_TEXT, find);
    DialogTemplate go;
    go.caption = "Go To Line";
    go.size = CSize(260, 84);
    go.items = {
        {DialogItemKind::Static, IDC_STATIC, "&Line number:", CRect(10, 12, 96, 32)},
        {DialogItemKind::Edit, 3212, "", CRect(98, 10, 250, 34)},
        {DialogItemKind::DefPushButton, IDOK, "OK", CRect(92, 48, 166, 74), true},
        {DialogItemKind::PushButton, IDCANCEL, "Cancel", CRect(176, 48, 250, 74)},
    };
    RegisterDialogTemplate(IDD_GOTO_LINE, go);
    // The search text first; Tab goes on to the replacement, then the options and buttons.
    DialogTemplate replace;
    replace.caption = "Replace";
    replace.size = CSize(400, 150);
    // The ids 3200, 3201 and 3202 are those of the find dialog, so the same constants address the
    // shared fields in both.
    replace.items = {
        {DialogItemKind::Static, IDC_STATIC, "Fi&nd what:", CRect(10, 12, 96, 32)},
        {DialogItemKind::Edit, 3202, "", CRect(98, 10, 300, 34)},
        {DialogItemKind::Static, IDC_STATIC, "Re&place with:", CRect(10, 42, 96, 62)},
        {DialogItemKind::Edit, 3205, "", CRect(98, 40, 300, 64)},
        {DialogItemKind::CheckBox, 3200, "Match &whole word only", CRect(10, 74, 180, 94), true},
        {DialogItemKind::CheckBox, 3201, "Match &case", CRect(10, 98, 180, 118)},
        {DialogItemKind::RadioButton, 3209, "In &selection", CRect(190, 74, 300, 94), true},
        {DialogItemKind::RadioButton, 3210, "Whole &text", CRect(190, 98, 300, 118)},
        {DialogItemKind::DefPushButton, 3206, "Find &Next", CRect(312, 10, 390, 36), true},
        {DialogItemKind::PushButton, 3203, "&Replace", CRect(312, 42, 390, 68)},
        {DialogItemKind::PushButton, 3204, "Replace &All", CRect(312, 74, 390, 100)},
        {DialogItemKind::PushButton, IDCANCEL, "Cancel", CRect(312, 110, 390, 136)},
    };
    RegisterDialogTemplate(IDD_EDIT_REPLACE, replace);
  });
}

void PlaceBesideView(CDialog& dialog, ITextSearchTarget* view) {
  Window* dialogWindow = dialog.GetSafeHwnd();
  Window* viewWindow = view ? view->GetSearchWindow() : nullptr;
  if (!dialogWindow || !Window::IsWindow(viewWindow)) return;
  const CRect viewRect = viewWindow->GetWindowRect();  // the client area in screen pixels
  const CRect dialogRect = dialogWindow->GetWindowRect();
  const int w = dialogRect.Width(), h = dialogRect.Height();
  const CSize desktop = WindowSystem::Instance().GetScreenSize();
  // The limit is the largest position that still shows the whole dialog. It is negative when the
  // dialog is larger than the screen, and the result is then 0, which keeps the top left corner
  // visible.
  auto clamp = [](int v, int limit) {
    if (std::min(v, limit) <= 0) return 0;
    return v >= limit ? limit : v;
  };
  // With the view's left edge at 500 and a dialog 372 wide, x is 83. With the edge at 300 it would
  // be -117, so the dialog goes to 0 and may cover part of the view.
  const int x = clamp(viewRect.left - w - 45, desktop.cx - w);
  const int y = clamp(viewRect.top, desktop.cy - h);
  dialogWindow->Move(CRect(x, y, x + w, y + h));
}

void ShowTextMessage(unsigned textId, const std::vector<std::string>& arguments, unsigned type) {
  // Only "%s" (the next argument, empty when none is left) and "%%" are replaced: a loaded string
  // table cannot make the text a format with further arguments.
  const std::string pattern = LoadResString(textId);
  std::string text;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // With the argument "abc", "%s: 100%%" becomes "abc: 100%". A percent sign at the end or
    // before another character is copied as it stands.
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == '%')) {
      if (pattern[i + 1] == '%') {
        text += '%';
      } else if (next < arguments.size()) {
        // Arguments are appended without being scanned, so a "%s" typed by the user appears
        // literally.
        text += arguments[next++];
      }
      // Steps over the second character of the pair, also when no argument was left for it.
      ++i;
    } else {
      text += pattern[i];
    }
  }
  AfxMessageBox(CString(text), type);
}
