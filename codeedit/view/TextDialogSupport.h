#pragma once
// What the find, replace and go-to dialogs share: their templates (registered once), the placement beside
// the view that opened them, and their messages.
#include <string>
#include <vector>

#include "codeedit/text/TextSearchTarget.h"

class CDialog;

enum : unsigned { IDD_FIND_TEXT = 3103, IDD_EDIT_REPLACE = 3104, IDD_GOTO_LINE = 3105 };
// Control ids of the dialogs.
enum : unsigned {
  IDC_WHOLE_WORD = 3200, IDC_MATCH_CASE = 3201, IDC_FIND_TEXT = 3202, IDC_REPLACE = 3203, IDC_REPLACE_ALL = 3204,
  IDC_REPLACE_TEXT = 3205, IDC_FIND_NEXT = 3206, IDC_DIRECTION_UP = 3207, IDC_SCOPE_BLOCK = 3209,
};

// Registers the templates of the find, replace and go-to dialogs (once per process).
void RegisterTextDialogTemplates();
// Moves the dialog to the left of the view's client area, 45 pixels apart, its top level with the
// view's; kept on the screen. Nothing when the view has no window.
void PlaceBesideView(CDialog& dialog, ITextSearchTarget* view);
// Shows the message of a text id with the arguments in place of its "%s", in order.
void ShowTextMessage(unsigned textId, const std::vector<std::string>& arguments, unsigned type);
