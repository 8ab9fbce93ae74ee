/*
 * Pen and line-cap hooks that define nothing; conversions yield nil or null.
 */
#include "ruby/RubyPen.h"

void DefineCustomLineCapClass() {}
void DefinePenClass() {}
VALUE RubyPenFromNative(const Gdiplus::Pen*) { return Qnil; }
Gdiplus::Pen* RubyPenNative(VALUE) { return nullptr; }
