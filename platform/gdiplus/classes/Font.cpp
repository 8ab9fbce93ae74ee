/*
 * Wraps native GDI+ font families, fonts and the list of installed families, and keeps the family
 * name that was asked for next to the native handle. A Font takes that name over from its
 * FontFamily and gives it back through GetFamily, so callers see the requested name even when the
 * native family reports another. Objects whose creation failed remain usable: most getters test
 * the handle first and return zero, an empty string or a default.
 */
#include "platform/gdiplus/classes/Font.h"

#include <algorithm>

#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/base/WideText.h"

namespace Gdiplus {

namespace {
// A null pointer would be undefined behaviour in the string constructor, so it becomes an empty
// name.
std::u16string FromWchar(const WCHAR* name) { return name ? std::u16string(name) : std::u16string(); }

// Uses the generic family only to learn its name, releases it, and creates an ordinary family by
// that name, which owns its own handle. If the getter fails, the result is a family without name
// or handle, never a null pointer.
std::unique_ptr<FontFamily> MakeGeneric(Status (*get)(GpFontFamily**), const char* call) {
  GdiplusStartupOnce();
  GpFontFamily* native = nullptr;
  if (CheckStatus(get(&native), call) != Ok) return std::make_unique<FontFamily>();
  WCHAR name[32] = {};
  CheckStatus(GdipGetFamilyName(native, name, 0), "GdipGetFamilyName");
  CheckStatus(GdipDeleteFontFamily(native), "GdipDeleteFontFamily");
  return std::make_unique<FontFamily>(name);
}
}  // namespace

// Holds neither name nor handle; such an object can serve as the target of Font::GetFamily.
FontFamily::FontFamily() { GdiplusStartupOnce(); }

FontFamily::FontFamily(const WCHAR* name) { Create(FromWchar(name)); }

FontFamily::FontFamily(const std::string& utf8Name) { Create(Utf8ToWide(utf8Name)); }

// The name is stored before the native call, so it survives even if no such family can be created.
void FontFamily::Create(const std::u16string& name) {
  GdiplusStartupOnce();
  m_requested = name;
  TW_GDIP(GdipCreateFontFamilyFromName, name.c_str(), nullptr, &m_native);
}

FontFamily::~FontFamily() {
  if (m_native) CheckReleaseStatus(GdipDeleteFontFamily(m_native), "GdipDeleteFontFamily");
}

std::unique_ptr<FontFamily> FontFamily::GenericSansSerif() {
  return MakeGeneric(GdipGetGenericFontFamilySansSerif, "GdipGetGenericFontFamilySansSerif");
}
std::unique_ptr<FontFamily> FontFamily::GenericSerif() {
  return MakeGeneric(GdipGetGenericFontFamilySerif, "GdipGetGenericFontFamilySerif");
}
std::unique_ptr<FontFamily> FontFamily::GenericMonospace() {
  return MakeGeneric(GdipGetGenericFontFamilyMonospace, "GdipGetGenericFontFamilyMonospace");
}

// The caller owns the result. Null means the native clone failed; a family without a handle gives
// an empty one instead.
FontFamily* FontFamily::Clone() const {
  if (!m_native) return new FontFamily();
  GpFontFamily* clone = nullptr;
  if (TW_GDIP(GdipCloneFontFamily, m_native, &clone) != Ok) return nullptr;
  return new FontFamily(clone, m_requested);
}

// Prefers the requested name and asks GDI+ only when there is none, so language matters only in
// that second case. The buffer must hold 32 units.
Status FontFamily::GetFamilyName(WCHAR name[32], LANGID language) const {
  if (!m_requested.empty()) {
    // Leaves room for the terminator: of a 40-unit name 31 are copied, and name[31] becomes 0.
    size_t n = std::min<size_t>(m_requested.size(), 31);
    m_requested.copy(name, n);
    name[n] = 0;
    return Ok;
  }
  if (!m_native) {
    name[0] = 0;
    return SetStatus(InvalidParameter, "GdipGetFamilyName");
  }
  return TW_GDIP(GdipGetFamilyName, m_native, name, language);
}

// The zeroed buffer makes a failed lookup come out as an empty string.
std::string FontFamily::GetName() const {
  WCHAR name[32] = {};
  GetFamilyName(name);
  return WideToUtf8(name);
}

// Skips the requested name and reads the native family's own, which shows what is really in use.
std::string FontFamily::GetActualName() const {
  if (!m_native) return std::string();
  WCHAR name[32] = {};
  TW_GDIP(GdipGetFamilyName, m_native, name, 0);
  return WideToUtf8(name);
}

bool FontFamily::IsStyleAvailable(INT style) const {
  BOOL r = 0;
  if (m_native) TW_GDIP(GdipIsStyleAvailable, m_native, style, &r);
  return r != 0;
}
// This and the three metrics below are in font design units. To scale one, multiply by the font
// size and divide by the em height: 2355 of 2048 at 16 pixels is about 18.4 pixels.
uint16_t FontFamily::GetEmHeight(INT style) const {
  uint16_t v = 0;
  if (m_native) TW_GDIP(GdipGetEmHeight, m_native, style, &v);
  return v;
}
uint16_t FontFamily::GetCellAscent(INT style) const {
  uint16_t v = 0;
  if (m_native) TW_GDIP(GdipGetCellAscent, m_native, style, &v);
  return v;
}
uint16_t FontFamily::GetCellDescent(INT style) const {
  uint16_t v = 0;
  if (m_native) TW_GDIP(GdipGetCellDescent, m_native, style, &v);
  return v;
}
uint16_t FontFamily::GetLineSpacing(INT style) const {
  uint16_t v = 0;
  if (m_native) TW_GDIP(GdipGetLineSpacing, m_native, style, &v);
  return v;
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit) { Create(family, emSize, style, unit); }

// The family is a local that ends with the constructor; the font keeps a copy of its name and its
// own native handle.
Font::Font(const WCHAR* familyName, REAL emSize, INT style, Unit unit) {
  FontFamily family(familyName);
  Create(&family, emSize, style, unit);
}

Font::Font(const std::string& utf8FamilyName, REAL emSize, INT style, Unit unit) {
  FontFamily family(utf8FamilyName);
  Create(&family, emSize, style, unit);
}

void Font::Create(const FontFamily* family, REAL emSize, INT style, Unit unit) {
  GdiplusStartupOnce();
  // Without a usable family the font gets no handle, but still keeps the requested name for
  // GetFamilyName.
  if (!family || !family->Native()) {
    SetStatus(FontFamilyNotFound, "GdipCreateFont");
    if (family) m_familyName = family->m_requested;
    return;
  }
  m_familyName = family->m_requested;
  TW_GDIP(GdipCreateFont, family->Native(), emSize, style, unit, &m_native);
}

Font::~Font() {
  if (m_native) CheckReleaseStatus(GdipDeleteFont(m_native), "GdipDeleteFont");
}

// Unlike FontFamily::Clone this never returns null: if the native clone fails, the copy has the
// name but no handle.
Font* Font::Clone() const {
  Font* font = new Font();
  font->m_familyName = m_familyName;
  if (m_native && TW_GDIP(GdipCloneFont, m_native, &font->m_native) != Ok) font->m_native = nullptr;
  return font;
}

Status Font::GetFamily(FontFamily* family) const {
  if (!family) return SetStatus(InvalidParameter, "GdipGetFamily");
  // The target's old handle is released first, as the final call overwrites the field and would
  // leak it.
  if (family->m_native) {
    CheckStatus(GdipDeleteFontFamily(family->m_native), "GdipDeleteFontFamily");
    family->m_native = nullptr;
  }
  // Set before the font's own handle is tested, so the name is passed on even when the call then
  // fails.
  family->m_requested = m_familyName;
  if (!m_native) return SetStatus(InvalidParameter, "GdipGetFamily");
  return TW_GDIP(GdipGetFamily, m_native, &family->m_native);
}

std::string Font::GetFamilyName() const { return WideToUtf8(m_familyName); }

REAL Font::GetSize() const {
  REAL v = 0;
  if (m_native) TW_GDIP(GdipGetFontSize, m_native, &v);
  return v;
}
INT Font::GetStyle() const {
  INT v = 0;
  if (m_native) TW_GDIP(GdipGetFontStyle, m_native, &v);
  return v;
}
// Pixel is the answer for a font without a handle.
Unit Font::GetUnit() const {
  Unit v = UnitPixel;
  if (m_native) TW_GDIP(GdipGetFontUnit, m_native, &v);
  return v;
}
// A null graphics is passed on as null; the overload below takes the resolution directly instead.
REAL Font::GetHeight(const Graphics* graphics) const {
  REAL v = 0;
  if (m_native) TW_GDIP(GdipGetFontHeight, m_native, graphics ? graphics->Native() : nullptr, &v);
  return v;
}
REAL Font::GetHeight(REAL dpi) const {
  REAL v = 0;
  if (m_native) TW_GDIP(GdipGetFontHeightGivenDPI, m_native, dpi, &v);
  return v;
}

InstalledFontCollection::InstalledFontCollection() {
  GdiplusStartupOnce();
  TW_GDIP(GdipNewInstalledFontCollection, &m_native);
}

INT InstalledFontCollection::GetFamilyCount() const {
  INT n = 0;
  if (m_native) TW_GDIP(GdipGetFontCollectionFamilyCount, m_native, &n);
  return n;
}

// Asks for the count first to size the array, then walks only the number of entries actually
// found. A failure at either step gives an empty list.
std::vector<std::string> InstalledFontCollection::GetFamilyNames() const {
  std::vector<std::string> names;
  INT count = GetFamilyCount();
  if (count <= 0) return names;
  std::vector<GpFontFamily*> families(static_cast<size_t>(count), nullptr);
  INT found = 0;
  if (TW_GDIP(GdipGetFontCollectionFamilyList, m_native, count, families.data(), &found) != Ok) return names;
  for (INT i = 0; i < found; ++i) {
    WCHAR name[32] = {};
    // A family whose name cannot be read is left out of the list, yet the next line still releases
    // it.
    if (families[i] && TW_GDIP(GdipGetFamilyName, families[i], name, 0) == Ok) names.push_back(WideToUtf8(name));
    if (families[i]) CheckStatus(GdipDeleteFontFamily(families[i]), "GdipDeleteFontFamily");  // the list hands out families of our own
  }
  return names;
}

}  // namespace Gdiplus
