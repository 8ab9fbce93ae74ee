/*
 * Brush hooks that define nothing; the lookup yields null.
 */
#include "ruby/RubyBrushes.h"

void DefineBrushClasses() {}
Gdiplus::Brush* RubyBrushNative(VALUE) { return nullptr; }
