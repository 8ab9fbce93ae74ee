/*
 * Builds the text view's key table and its margin cursor in memory and registers both under their
 * resource ids. The two builder functions only return data; RegisterCodeEditResources hands it on.
 * The key table binds keys to command ids, which the view classes carry out, so a new shortcut
 * needs an entry here and a handler there.
 */
#include "codeedit/view/CodeEditResources.h"

#include <mutex>
#include <vector>

#include "codeedit/view/CrystalEditView.h"
#include "codeedit/view/CrystalTextView.h"
#include "platform/ui/window/Accelerators.h"
#include "platform/ui/window/Cursor.h"

namespace {

enum : UINT { VK_F2 = 0x71, VK_F3 = 0x72, VK_DIGIT0 = 0x30 };
// Every combination carries FVIRTKEY, so the key field is read as a virtual key code and not as a
// character. That is why the letters in the table are capitals: 'C' is the code of the C key,
// whatever the Shift state.
constexpr uint8_t kPlain = FVIRTKEY, kShift = FVIRTKEY | FSHIFT, kCtrl = FVIRTKEY | FCONTROL,
                  kCtrlShift = FVIRTKEY | FCONTROL | FSHIFT;

std::vector<ACCEL> TextViewKeys() {
  std::vector<ACCEL> keys = {
      // Moves; Shift extends the selection, Ctrl moves by words, to the text's ends or scrolls.
      {kPlain, VK_LEFT, ID_EDIT_CHAR_LEFT},
      {kShift, VK_LEFT, ID_EDIT_EXT_CHAR_LEFT},
      {kPlain, VK_RIGHT, ID_EDIT_CHAR_RIGHT},
      {kShift, VK_RIGHT, ID_EDIT_EXT_CHAR_RIGHT},
      {kCtrl, VK_LEFT, ID_EDIT_WORD_LEFT},
      {kCtrlShift, VK_LEFT, ID_EDIT_EXT_WORD_LEFT},
      {kCtrl, VK_RIGHT, ID_EDIT_WORD_RIGHT},
      {kCtrlShift, VK_RIGHT, ID_EDIT_EXT_WORD_RIGHT},
      {kPlain, VK_UP, ID_EDIT_LINE_UP},
      {kShift, VK_UP, ID_EDIT_EXT_LINE_UP},
      {kPlain, VK_DOWN, ID_EDIT_LINE_DOWN},
      {kShift, VK_DOWN, ID_EDIT_EXT_LINE_DOWN},
      {kCtrl, VK_UP, ID_EDIT_SCROLL_UP},
      {kCtrl, VK_DOWN, ID_EDIT_SCROLL_DOWN},
      {kPlain, VK_PRIOR, ID_EDIT_PAGE_UP},
      {kShift, VK_PRIOR, ID_EDIT_EXT_PAGE_UP},
      {kPlain, VK_NEXT, ID_EDIT_PAGE_DOWN},
      {kShift, VK_NEXT, ID_EDIT_EXT_PAGE_DOWN},
      {kPlain, VK_HOME, ID_EDIT_HOME},
      {kShift, VK_HOME, ID_EDIT_EXT_HOME},
      {kPlain, VK_END, ID_EDIT_LINE_END},
      {kShift, VK_END, ID_EDIT_EXT_LINE_END},
      {kCtrl, VK_HOME, ID_EDIT_TEXT_BEGIN},
      {kCtrlShift, VK_HOME, ID_EDIT_EXT_TEXT_BEGIN},
      {kCtrl, VK_END, ID_EDIT_TEXT_END},
      {kCtrlShift, VK_END, ID_EDIT_EXT_TEXT_END},
      // Copy, select all, find, find next and previous, go to a line.
      {kCtrl, 'C', ID_EDIT_COPY},
      {kCtrl, 'A', ID_EDIT_SELECT_ALL},
      {kCtrl, 'F', ID_EDIT_FIND},
      {kPlain, VK_F3, ID_EDIT_REPEAT},
      {kShift, VK_F3, ID_EDIT_FIND_PREVIOUS},
      {kCtrl, 'G', ID_EDIT_GOTO},
      // Editing: undo and redo, cut and paste, replace, deleting lines, words and characters,
      // duplicating, tab and untab, overwrite mode.
      {kCtrl, 'Z', ID_EDIT_UNDO},
      {kCtrl, 'Y', ID_EDIT_REDO},
      {kCtrl, 'X', ID_EDIT_CUT},
      {kCtrl, 'V', ID_EDIT_PASTE},
      {kCtrl, 'H', ID_EDIT_REPLACE},
      {kCtrl, 'L', ID_EDIT_DELETE_LINE},
      {kCtrl, 'D', ID_EDIT_DUPLICATE},
      {kPlain, VK_DELETE, ID_EDIT_DELETE},
      {kPlain, VK_BACK, ID_EDIT_DELETE_BACK},
      {kCtrl, VK_DELETE, ID_EDIT_DELETE_WORD_RIGHT},
      {kCtrl, VK_BACK, ID_EDIT_DELETE_WORD_LEFT},
      {kPlain, VK_TAB, ID_EDIT_TAB},
      {kShift, VK_TAB, ID_EDIT_UNTAB},
      {kPlain, VK_INSERT, ID_EDIT_SWITCH_OVRMODE},
      // Bookmarks.
      {kCtrl, VK_F2, ID_EDIT_TOGGLE_BOOKMARK},
      {kPlain, VK_F2, ID_EDIT_GOTO_NEXT_BOOKMARK},
      {kShift, VK_F2, ID_EDIT_GOTO_PREV_BOOKMARK},
      {kCtrlShift, VK_F2, ID_EDIT_CLEAR_ALL_BOOKMARKS},
  };
  // Ctrl+Shift with a digit toggles that numbered bookmark and Ctrl with the digit goes to it. The
  // ids are computed, so the ten toggle ids and the ten go ids must each be consecutive and in
  // digit order: for n = 3 the key is 0x33 and the commands are ID_EDIT_TOGGLE_BOOKMARK0 + 3 and
  // ID_EDIT_GO_BOOKMARK0 + 3.
  for (UINT n = 0; n < 10; ++n) {
    keys.push_back({kCtrlShift, static_cast<uint16_t>(VK_DIGIT0 + n), static_cast<uint16_t>(ID_EDIT_TOGGLE_BOOKMARK0 + n)});
    keys.push_back({kCtrl, static_cast<uint16_t>(VK_DIGIT0 + n), static_cast<uint16_t>(ID_EDIT_GO_BOOKMARK0 + n)});
  }
  return keys;
}

// Over the margin, where a click selects whole lines: the arrow turned to point up and right,
// at the text.
CursorPicture MarginCursor() {
  CursorPicture picture;
  picture.rows = {
      "          #",
      "         ##",
      "        #.#",
      "       #..#",
      "      #...#",
      "     #....#",
      "    #.....#",
      "   #......#",
      "  #.......#",
      " #........#",
      "#####.....#",
      "    #..#..#",
      "    #.# #.#",
      "    ##   ##",
      "    #     #",
  };
  // The hot spot is the arrow's tip, the single mark in row 0 after ten blanks, so it sits at
  // column 10. It must move with the tip if the picture is redrawn.
  picture.hotX = 10;
  picture.hotY = 0;
  return picture;
}

}  // namespace

void RegisterCodeEditResources() {
  static std::once_flag once;
  // Further calls do nothing, and a call from a second thread waits until the first has finished
  // registering.
  std::call_once(once, [] {
    RegisterAcceleratorResource(IDR_TEXTVIEW_ACCEL, TextViewKeys());
    RegisterCursorResource(IDC_TEXTVIEW_MARGIN, MarginCursor());
  });
}
