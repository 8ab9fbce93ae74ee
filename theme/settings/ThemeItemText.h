#pragma once
// The literal forms of theme values in setting files: "yes"/"no", decimal numbers read in the
// C locale, text in double quotes, and "#" with 6 or 8 hex digits.
#include "theme/settings/ThemeItem.h"

// The literal read as the type; an unset item when the text is no literal of that type.
CThemeItem ParseThemeItem(ThemeItemType type, const CString& text);

// The literal of a value; empty for Alias and unknown types.
CString FormatThemeItem(ThemeItemType type, const CThemeItem& item);

// Decimal scanners of setting files: leading white space, optional sign, digits (and for floats a
// fraction and an exponent); reading stops at the first character that does not fit, text without
// a number reads 0. No hexadecimal, infinity or NaN forms. Integers saturate at the int32 range.
float ScanThemeFloat(const char* text);
int32_t ScanThemeInt(const char* text);
