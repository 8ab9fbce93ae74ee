#pragma once
// The script classes CustomLineCap and Pen.
#include "ruby/host/RubyTypes.h"

namespace Gdiplus { class CustomLineCap; class Pen; }

void DefineCustomLineCapClass();
void DefinePenClass();
// A new Pen object owning a clone of pen; nil for null.
VALUE RubyPenFromNative(const Gdiplus::Pen* pen);
// The pen of an object whose class name is exactly "Pen"; else null.
Gdiplus::Pen* RubyPenNative(VALUE value);
// The cap of an object whose class name is exactly "CustomLineCap" (null when it holds none).
Gdiplus::CustomLineCap* RubyCustomLineCapNative(VALUE value);
