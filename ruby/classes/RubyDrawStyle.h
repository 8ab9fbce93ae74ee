#pragma once
// ScaledDrawStyle: what a pen or brush object becomes for one drawing call at one scale factor.
// Copies made for the call are deleted with the style; an object's own brush never is.
#include "ruby/host/RubyTypes.h"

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

  // Back to empty, deleting the copies.
  void Clear();
  bool IsEmpty() const { return !brush && !pen; }
};

// Fills style from value (by exact class name) for the factor; leaves it empty for anything else.
void MakeScaledDrawStyle(VALUE value, float factor, ScaledDrawStyle& style);

// The script classes a style can be made of.
enum class EDrawStyleSource { None, Pen, Brush, HatchBrush, LinearGradientBrush, PathGradientBrush, TextureBrush };
// The source kind of a class name (exact match).
EDrawStyleSource DrawStyleSourceOf(const char* className);
// The style of a native pen or brush of that kind: the rules of MakeScaledDrawStyle without the
// interpreter. pen is read for Pen, brush for the brush kinds; a null native gives an empty style.
void MakeScaledDrawStyleFrom(EDrawStyleSource source, const Gdiplus::Pen* pen, Gdiplus::Brush* brush, float factor,
                             ScaledDrawStyle& style);
