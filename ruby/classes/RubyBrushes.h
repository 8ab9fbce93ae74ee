#pragma once
// The script brush classes: Brush, LinearGradientBrush, PathGradientBrush, TextureBrush and
// HatchBrush.
#include "ruby/host/RubyTypes.h"

namespace Gdiplus { class Brush; }

void DefineBrushClasses();
// The brush of an object of one of the five brush classes (class name exact); else null.
Gdiplus::Brush* RubyBrushNative(VALUE value);

// Which of the five brush classes an object is (exact class name, and an object of ours).
enum class ERubyBrushKind { None, Solid, LinearGradient, PathGradient, Texture, Hatch };
ERubyBrushKind RubyBrushKind(VALUE value);
