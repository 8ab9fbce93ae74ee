#pragma once
// Shared theme fonts: one font object per face, size and style, made on first use and kept with
// the theme, so that drawing code that runs for every control of every paint does not make a font
// (and look up its face) each time. Faces are looked up once per face and fall-back pair.
#include <memory>

#include "theme/themes/ThemeFont.h"

// The shared font of face (else fallback, as CreateFontFamilyWithFallback chooses) at sizePixels
// (GDI+ pixel units) and style. Holding the pointer keeps the font alive even when the cache lets
// it go. Null only when the object cannot be allocated; a font without any face is not available.
std::shared_ptr<Gdiplus::Font> GetCachedFont(const char16_t* face, const char16_t* fallback, float sizePixels,
                                             int style);
// A new font of face (else fallback) that the caller deletes, made from the face the cache looked up.
Gdiplus::Font* CreateFontOfCachedFace(const char16_t* face, const char16_t* fallback, float sizePixels, int style);
// The shared font of the role's face and style at sizePixels.
std::shared_ptr<Gdiplus::Font> GetThemeFont(ThemeFontRole role, float sizePixels);

// Lets every cached font and face go (fonts still held by callers live on until released). The
// theme's fonts go at process end in any case.
void ReleaseThemeFonts();
// How many fonts the cache holds now.
size_t GetCachedThemeFontCount();
