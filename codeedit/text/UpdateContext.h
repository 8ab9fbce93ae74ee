#pragma once
// How a change of the text buffer reaches the views that show it: the flag word saying what may
// have changed, and the change context that moves a view's positions (caret, selection ends, top
// row) across an inserted or deleted range.
#include <cstdint>

#include "platform/base/Geometry.h"

// The flag word handed to a view with each change.
enum ViewUpdateFlags : uint32_t {
  UpdateHorzExtent = 0x0001,  // line lengths may have changed
  UpdateVertExtent = 0x0002,  // the line count may have changed
  UpdateOneLine = 0x0100,     // only the given line changed
  UpdateLineFlags = 0x0200,   // only the given line's flag word changed
  UpdateReset = 0x1000,       // the whole text was replaced
};

// A change in progress; lives on the stack of the changing operation while views are told.
class CUpdateContext {
 public:
  virtual ~CUpdateContext() = default;
  // Moves a (character, line) position across the change.
  virtual void AdjustPoint(CPoint& point) = 0;

  bool bKeepTopRow = false;
};

// Text went in at ptStart; ptEnd is just behind it. A position at the insertion point stays in
// front of the new text.
class CInsertContext : public CUpdateContext {
 public:
  void AdjustPoint(CPoint& point) override;

  CPoint ptStart;
  CPoint ptEnd;
};

// The range ptStart .. ptEnd was removed; positions inside it collapse onto its start.
class CDeleteContext : public CUpdateContext {
 public:
  void AdjustPoint(CPoint& point) override;

  CPoint ptStart;
  CPoint ptEnd;
};
