#include "theme/themes/GdiplusStart.h"

#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/classes/Image.h"
#include "theme/themes/FontRules.h"

Gdiplus::Status StartGdiplus() {
  InstallThemeFontRules();
  return Gdiplus::GdiplusStartupOnce();
}

void StartGdiplusOnFirstDrawing() { Gdiplus::SetGdiplusBeforeStart(&InstallThemeFontRules); }

int GetEncoderClsid(const CString& mimeType, Gdiplus::CLSID* clsid) {
  return Gdiplus::FindImageEncoder(mimeType.str(), clsid);
}

std::vector<CString> GetInstalledFontNames() {
  std::vector<CString> names;
  Gdiplus::InstalledFontCollection fonts;
  for (const std::string& name : fonts.GetFamilyNames()) names.push_back(CString(Utf8ToCp1252(name)));
  return names;
}
