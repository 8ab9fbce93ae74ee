/*
 * Colour hooks that define nothing; conversions yield nil or null.
 */
#include "ruby/RubyColor.h"

void DefineColorClass() {}
VALUE RubyColorFromArgb(uint32_t) { return Qnil; }
const uint32_t* RubyColorNative(VALUE) { return nullptr; }
