#pragma once
// The script brush classes: Brush, LinearGradientBrush, PathGradientBrush, TextureBrush and
// HatchBrush.
#include "ruby/RubyTypes.h"

namespace Gdiplus { class Brush; }

void DefineBrushClasses();
// The brush of an object of one of the five brush classes (class name exact); else null.
Gdiplus::Brush* RubyBrushNative(VALUE value);
