/*
 * Hooks for line format, font and string format that define nothing; conversions to script yield
 * nil and lookups yield null.
 */
#include "ruby/RubyFontClasses.h"

void DefineLineFormatClass() {}
void DefineFontClass() {}
void DefineStringFormatClass() {}
VALUE RubyFontFromNative(const Gdiplus::Font*) { return Qnil; }
VALUE RubyStringFormatFromNative(const Gdiplus::StringFormat*) { return Qnil; }
Gdiplus::Font* RubyFontNative(VALUE) { return nullptr; }
Gdiplus::StringFormat* RubyStringFormatNative(VALUE) { return nullptr; }
