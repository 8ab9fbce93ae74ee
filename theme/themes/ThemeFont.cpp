#include "theme/themes/ThemeFont.h"

#include <new>

#include "platform/gdiplus/classes/Font.h"
#include "theme/themes/FontRules.h"
#include "theme/themes/ThemeFontCache.h"

namespace {

struct RoleFace {
  const char16_t* face;
  int style;
  const char16_t* fallback;
};

const RoleFace kArialRegular{u"Arial", Gdiplus::FontStyleRegular, u"Arial"};

// The face of each role 0..58; every other role is Arial regular.
RoleFace FaceOfRole(ThemeFontRole role) {
  using namespace Gdiplus;
  const RoleFace segoe{u"Segoe UI", FontStyleRegular, u"Arial"};
  const RoleFace segoeBold{u"Segoe UI", FontStyleBold, u"Arial"};
  const RoleFace arialBold{u"Arial", FontStyleBold, u"Arial"};
  const RoleFace segoeBlack{u"Segoe UI Black", FontStyleRegular, u"Arial"};
  const RoleFace consolas{u"Consolas", FontStyleRegular, u"Times New Roman"};
  const RoleFace consolasBold{u"Consolas", FontStyleBold, u"Times New Roman"};
  switch (role) {
    case 0: case 4: case 5: case 22: case 23: case 24: case 25: case 28: case 30: case 32: case 33: case 35:
    case 36: case 40: case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 58:
      return segoe;
    case 1: case 2: case 3: case 34: case 56: case 57:
      return segoeBold;
    case 16: case 17: case 18: case 20: case 41:
      return arialBold;
    case 26: case 27: case 29:
      return segoeBlack;
    case 38: case 42: case 43: case 46: case 47:
      return consolas;
    case 39: case 44: case 45:
      return consolasBold;
    default:
      return kArialRegular;
  }
}

}  // namespace

// fontconfig answers every face with some face, so a face counts as installed only when the face
// it chose is that face or the face the font rules map it to.
Gdiplus::FontFamily* CreateFontFamilyWithFallback(const char16_t* face, const char16_t* fallback) {
  for (const char16_t* name : {face, fallback}) {
    auto* family = new (std::nothrow) Gdiplus::FontFamily(name);
    if (!family) return nullptr;
    if (family->IsAvailable() && IsFaceInstalled(name, family->GetActualName())) return family;
    delete family;
  }
  return new (std::nothrow) Gdiplus::FontFamily();  // holds no family; making a font from it fails
}

Gdiplus::Font* CreateThemeFont(ThemeFontRole role, float sizePixels) {
  const RoleFace face = FaceOfRole(role);
  return CreateFontOfCachedFace(face.face, face.fallback, sizePixels, face.style);
}

std::shared_ptr<Gdiplus::Font> GetThemeFont(ThemeFontRole role, float sizePixels) {
  const RoleFace face = FaceOfRole(role);
  return GetCachedFont(face.face, face.fallback, sizePixels, face.style);
}
