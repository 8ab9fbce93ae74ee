#pragma once
// Fonts chosen by the role of a text: each role names a face, a style and a fall-back face.
#include <cstdint>

namespace Gdiplus {
class Font;
class FontFamily;
}  // namespace Gdiplus

using ThemeFontRole = int32_t;

// A new font of the role's face and style at sizePixels (GDI+ pixel units); the caller deletes it.
// Null only when the object cannot be allocated.
Gdiplus::Font* CreateThemeFont(ThemeFontRole role, float sizePixels);

// The family of face when it is installed (the face itself or the face the font rules map it to),
// else of fallback; without either the object holds no family. The family keeps the name asked
// for. The caller deletes it; null only when it cannot be allocated.
Gdiplus::FontFamily* CreateFontFamilyWithFallback(const char16_t* face, const char16_t* fallback);
