/*
 * Bitmap hooks that define nothing; conversions yield nil or null.
 */
#include "ruby/RubyBitmap.h"

void DefineBitmapClasses() {}
VALUE RubyBitmapFromNative(Gdiplus::Bitmap*) { return Qnil; }
Gdiplus::Bitmap* RubyBitmapNative(VALUE) { return nullptr; }
