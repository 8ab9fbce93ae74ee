// Fonts by text role: face, style and fall-back of each role group, sizes in pixels.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdiplus/Font.h"
#include "tests/platform/gdiplus/support/DrawingTestSupport.h"
#include "theme/ThemeFont.h"

namespace {

TEST(ThemeFont, RolesChooseFaceAndStyle) {
  twtest::UseTestFonts();
  const struct {
    ThemeFontRole role;
    const char* family;
    int style;
  } cases[] = {
      {0, "Segoe UI", Gdiplus::FontStyleRegular},   {3, "Segoe UI", Gdiplus::FontStyleBold},
      {8, "Arial", Gdiplus::FontStyleRegular},      {17, "Arial", Gdiplus::FontStyleBold},
      {27, "Segoe UI Black", Gdiplus::FontStyleRegular}, {42, "Consolas", Gdiplus::FontStyleRegular},
      {44, "Consolas", Gdiplus::FontStyleBold},     {58, "Segoe UI", Gdiplus::FontStyleRegular},
      {59, "Arial", Gdiplus::FontStyleRegular},     {-1, "Arial", Gdiplus::FontStyleRegular},
  };
  for (const auto& c : cases) {
    std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(c.role, 13.5f));
    ASSERT_TRUE(font && font->IsAvailable()) << c.role;
    EXPECT_EQ(font->GetFamilyName(), c.family) << c.role;
    EXPECT_EQ(font->GetStyle(), c.style) << c.role;
    EXPECT_EQ(font->GetUnit(), Gdiplus::UnitPixel) << c.role;
    EXPECT_FLOAT_EQ(font->GetSize(), 13.5f) << c.role;
  }
}

TEST(ThemeFont, FaceThatIsNotInstalledKeepsItsName) {
  twtest::UseTestFonts();
  // fontconfig substitutes the face; the name asked for is what a stored font keeps.
  std::unique_ptr<Gdiplus::FontFamily> family(CreateFontFamilyWithFallback(u"No Such Face Anywhere", u"Arial"));
  ASSERT_TRUE(family && family->IsAvailable());
  EXPECT_EQ(family->GetName(), "No Such Face Anywhere");
  EXPECT_FALSE(family->GetActualName().empty());
}

}  // namespace
