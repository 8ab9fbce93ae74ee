#pragma once
// The script classes LineFormat, Font and StringFormat.
#include "codeedit/text/ColorSpanList.h"
#include "ruby/host/RubyTypes.h"

namespace Gdiplus { class Font; class StringFormat; }

void DefineLineFormatClass();
void DefineFontClass();
void DefineStringFormatClass();
// New objects owning a clone of the native object; nil for null.
VALUE RubyFontFromNative(const Gdiplus::Font* font);
VALUE RubyStringFormatFromNative(const Gdiplus::StringFormat* format);
// The native object of an object whose class name is exactly "Font" / "StringFormat"; else null.
Gdiplus::Font* RubyFontNative(VALUE value);
Gdiplus::StringFormat* RubyStringFormatNative(VALUE value);

// A LineFormat object over lines, which stay the caller's: the object reaches them only until
// DetachLineFormat, after which its methods do nothing (a script may keep the object longer).
VALUE NewLineFormatObject(ColorSpanLines* lines);
void DetachLineFormat(VALUE lineFormat);
