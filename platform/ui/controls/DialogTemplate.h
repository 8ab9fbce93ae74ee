#pragma once
// Dialog templates registered by resource id: the caption, the client size and the controls in
// tab order (static text, edit, check box, radio button, push button, default push button, combo
// box, tab control, picture, progress bar), each
// with its id, caption ("&" marks the mnemonic letter) and rectangle in client pixels.
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/window/WindowMessages.h"

enum class DialogItemKind {
  Static, Edit, CheckBox, RadioButton, PushButton, DefPushButton,
  // Further controls (DialogControls.h): a drop-down list, a row of tabs, a picture, a progress bar.
  ComboBox, TabControl, Picture, ProgressBar,
};

// The id of controls nobody asks for by id (labels).
constexpr UINT IDC_STATIC = 0xFFFF;

struct DialogItemTemplate {
  DialogItemKind kind = DialogItemKind::Static;
  UINT id = IDC_STATIC;
  std::string text;
  CRect rect;
  // Starts a group: the radio buttons from here to the next group start form one radio group.
  bool group = false;
};

struct DialogTemplate {
  std::string caption;
  CSize size;  // client size in pixels
  std::vector<DialogItemTemplate> items;
};

// A control of a dialog as it stands (what a test recorder sees and answers): its text (an edit's
// text, a caption), check state, chosen index and items (combo boxes, tab controls).
struct DialogControlState {
  UINT id = 0;
  DialogItemKind kind = DialogItemKind::Static;
  std::string text;
  bool checked = false;
  int index = -1;
  std::vector<std::string> items;
  bool enabled = true;
  bool visible = true;
};

// Registers (or replaces) the template of a resource id.
void RegisterDialogTemplate(UINT resourceId, const DialogTemplate& dialogTemplate);
// The template of a resource id; false when none is registered.
bool FindDialogTemplate(UINT resourceId, DialogTemplate* dialogTemplate);

// The mnemonic of a caption: the upper-case letter or digit after a single "&", else 0.
char CaptionMnemonic(const std::string& caption);
