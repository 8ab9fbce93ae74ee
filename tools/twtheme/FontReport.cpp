/*
 * Creates a role's font at size 12 and prints, tab-separated, the family name held by the font,
 * its style and the actual name its family reports. A role without a usable font gives a message
 * on stderr and status 1.
 */
#include "tools/twtheme/FontReport.h"

#include <cstdio>
#include <memory>

#include "platform/gdiplus/classes/Font.h"
#include "theme/themes/ThemeFont.h"

int PrintRoleFont(int role) {
  std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(role, 12.0f));
  if (!font || !font->IsAvailable()) {
    std::fprintf(stderr, "twtheme: no font for role %d\n", role);
    return 1;
  }
  Gdiplus::FontFamily family;
  font->GetFamily(&family);
  const int style = font->GetStyle();
  const char* styleName = style == Gdiplus::FontStyleBold ? "bold" : style == Gdiplus::FontStyleRegular ? "regular" : "other";
  std::printf("%s\t%s\t%s\n", font->GetFamilyName().c_str(), styleName, family.GetActualName().c_str());
  return 0;
}
