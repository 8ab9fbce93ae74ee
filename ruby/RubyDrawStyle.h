#pragma once
// ScaledDrawStyle: what a pen or brush object becomes for one drawing call at one scale factor.
// Copies made for the call are deleted with the style; an object's own brush never is.
#include "ruby/RubyTypes.h"

namespace Gdiplus { class Brush; class Pen; }

struct ScaledDrawStyle {
  Gdiplus::Brush* brush = nullptr;
  Gdiplus::Pen* pen = nullptr;
  Gdiplus::Brush* penFill = nullptr;
  bool owned = false;

  ScaledDrawStyle() = default;
  ScaledDrawStyle(const ScaledDrawStyle&) = delete;
  ScaledDrawStyle& operator=(const ScaledDrawStyle&) = delete;
  ~ScaledDrawStyle();
};

// Fills style from value (by exact class name) for the factor; leaves it empty for anything else.
void MakeScaledDrawStyle(VALUE value, float factor, ScaledDrawStyle& style);
