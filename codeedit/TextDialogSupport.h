#pragma once
// What the find and go-to dialogs share: their templates (registered once), the placement beside
// the view that opened them, and their messages.
#include <string>

#include "codeedit/TextSearchTarget.h"

class CDialog;

enum : unsigned { IDD_FIND_TEXT = 3103, IDD_GOTO_LINE = 3105 };

// Registers the templates of the find and go-to dialogs (once per process).
void RegisterTextDialogTemplates();
// Moves the dialog to the left of the view's client area, 45 pixels apart, its top level with the
// view's; kept on the screen. Nothing when the view has no window.
void PlaceBesideView(CDialog& dialog, ITextSearchTarget* view);
// Shows the message of a text id with the argument in place of its "%s".
void ShowTextMessage(unsigned textId, const std::string& argument, unsigned type);
