#pragma once
// What the find, replace and go-to dialogs use of the view that opened them: its text search, the
// selection of a match, its line count and its window (for placement).
#include "platform/base/Geometry.h"

class Window;

// Search flags.
enum : unsigned {
  FIND_MATCH_CASE = 0x0001,
  FIND_WHOLE_WORD = 0x0002,
  FIND_DIRECTION_UP = 0x0010,
};

class ITextSearchTarget {
 public:
  virtual ~ITextSearchTarget() = default;
  // Finds what from start (wrapping when asked); the match's start in *found.
  virtual bool FindText(const char* what, const CPoint& start, unsigned flags, bool wrap, CPoint* found) = 0;
  // The same inside [blockBegin, blockEnd).
  virtual bool FindTextInRange(const char* what, const CPoint& start, const CPoint& blockBegin,
                               const CPoint& blockEnd, unsigned flags, bool wrap, CPoint* found) = 0;
  // Selects length characters from pos and shows them.
  virtual void SelectFound(const CPoint& pos, int length) = 0;
  virtual int GetLineCount() = 0;
  // The view's window (null while it has none).
  virtual Window* GetSearchWindow() = 0;
};
