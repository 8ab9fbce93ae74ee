/*
 * Path hooks that define nothing; the lookup yields null.
 */
#include "ruby/RubyGraphicsPath.h"

void DefineGraphicsPathClass() {}
Gdiplus::GraphicsPath* RubyPathNative(VALUE) { return nullptr; }
