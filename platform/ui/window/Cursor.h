#pragma once
// Cursors as ids: the platform's standard cursor numbers, or a resource id of the library's own.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"

using CursorId = uint32_t;

enum : CursorId {
  IDC_ARROW = 32512, IDC_IBEAM = 32513, IDC_WAIT = 32514, IDC_CROSS = 32515, IDC_UPARROW = 32516,
  IDC_SIZENWSE = 32642, IDC_SIZENESW = 32643, IDC_SIZEWE = 32644, IDC_SIZENS = 32645, IDC_SIZEALL = 32646,
  IDC_NO = 32648, IDC_HAND = 32649, IDC_APPSTARTING = 32650,
};

// Shows the cursor over the window under the mouse; returns the previous one.
CursorId SetCursor(CursorId cursor);
CursorId GetCursor();
// Shows the wait cursor while it lives, then the cursor shown before.
class CWaitCursor {
 public:
  CWaitCursor() : m_previous(SetCursor(IDC_WAIT)) {}
  ~CWaitCursor() { SetCursor(m_previous); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  CursorId m_previous;
};
// A cursor resource of the application: a picture drawn as text rows of equal length ('#' black,
// '.' white, anything else clear) with its hot spot, or the shape of a standard cursor (an IDC_
// number) that window systems show in their own drawing. Window systems show it for its id; ids
// without a picture show as the arrow.
struct CursorPicture {
  std::vector<std::string> rows;
  int hotX = 0, hotY = 0;
  CursorId standard = 0;  // non-zero: shown as this standard cursor; rows are not read
};
void RegisterCursorResource(CursorId id, CursorPicture picture);
// The picture of a registered id (a copy), false when there is none.
bool FindCursorResource(CursorId id, CursorPicture* picture);

// The display counter of the cursor: shown while it is 0 or more. Returns the new counter.
int ShowCursor(bool show);
int GetCursorShowCount();

// The text caret of the focused editor: one per process, as on the platform.
struct CaretState {
  void* owner = nullptr;  // the window that created it
  int width = 0, height = 0;
  int x = 0, y = 0;
  int hideCount = 1;  // visible when 0; a new caret starts hidden
  bool exists = false;
};
bool CreateCaret(void* window, int width, int height);
bool DestroyCaret();
bool SetCaretPos(int x, int y);
bool ShowCaret(void* window);
bool HideCaret(void* window);
CaretState GetCaretState();
// The caret is drawn over its window's pixels after the window painted (its pixels inverted);
// every change of it repaints the area it covered and the area it covers now. The window layer
// calls this for each painted area (surface coordinates) with the window's offset in the surface.
class Window;
namespace Gdiplus { class Bitmap; }
void PaintCaretOver(const Window* window, Gdiplus::Bitmap& surface, const CRect& areaInSurface, CPoint windowOffset);
