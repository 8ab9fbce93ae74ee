// Fonts by text role: face, style and fall-back of each role group, sizes in pixels.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gdiplus/classes/Font.h"
#include "platform/gdiplus/base/FontConfig.h"
#include "tests/support/ChildTest.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/TestSupport.h"
#include "theme/themes/ThemeFont.h"
#include "theme/themes/ThemeFontCache.h"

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

TEST(ThemeFont, InstalledMeansTheFaceOrItsMappedFace) {
  twtest::UseTestFonts();
  // Consolas is present through its mapped face and keeps its name; a face fontconfig merely
  // substitutes counts as missing, so the fall-back face is used.
  std::unique_ptr<Gdiplus::FontFamily> mapped(CreateFontFamilyWithFallback(u"Consolas", u"Times New Roman"));
  ASSERT_TRUE(mapped && mapped->IsAvailable());
  EXPECT_EQ(mapped->GetName(), "Consolas");
  EXPECT_EQ(mapped->GetActualName(), "DejaVu Sans Mono");
  std::unique_ptr<Gdiplus::FontFamily> missing(CreateFontFamilyWithFallback(u"No Such Face Anywhere", u"Arial"));
  ASSERT_TRUE(missing && missing->IsAvailable());
  EXPECT_EQ(missing->GetName(), "Arial");
  std::unique_ptr<Gdiplus::FontFamily> neither(CreateFontFamilyWithFallback(u"No Such Face", u"Nor This One"));
  ASSERT_TRUE(neither);
  EXPECT_FALSE(neither->IsAvailable());
  std::unique_ptr<Gdiplus::Font> font(new Gdiplus::Font(neither.get(), 10.0f, 0, Gdiplus::UnitPixel));
  EXPECT_FALSE(font->IsAvailable());
}

TEST(ThemeFont, SegoeUiBlackIsDrawnBold) {
  twtest::UseTestFonts();
  std::unique_ptr<Gdiplus::FontFamily> black(CreateFontFamilyWithFallback(u"Segoe UI Black", u"Arial"));
  ASSERT_TRUE(black && black->IsAvailable());
  EXPECT_EQ(black->GetName(), "Segoe UI Black");
  EXPECT_EQ(black->GetActualName(), "DejaVu Sans");
}

TEST(ThemeFont, SharedFontsOnePerFaceSizeAndStyle) {
  twtest::UseTestFonts();
  ReleaseThemeFonts();
  const std::shared_ptr<Gdiplus::Font> a = GetThemeFont(8, 8.8f);
  ASSERT_TRUE(a && a->IsAvailable());
  EXPECT_EQ(GetThemeFont(8, 8.8f), a);
  EXPECT_EQ(GetCachedFont(u"Arial", u"Arial", 8.8f, Gdiplus::FontStyleRegular), a);  // role 8 is Arial regular
  EXPECT_NE(GetThemeFont(8, 17.6f), a);
  const std::shared_ptr<Gdiplus::Font> bold = GetThemeFont(17, 8.8f);
  EXPECT_NE(bold, a);
  EXPECT_EQ(bold->GetStyle(), Gdiplus::FontStyleBold);
  // The face chosen for a missing face is the fall-back's, as for a font made afresh.
  const std::shared_ptr<Gdiplus::Font> fallback = GetCachedFont(u"No Such Face", u"Times New Roman", 10.0f, 0);
  EXPECT_EQ(fallback->GetFamilyName(), "Times New Roman");
  EXPECT_EQ(GetCachedThemeFontCount(), 4u);

  // Released fonts stay usable by whoever still holds them; the next request makes a new one.
  ReleaseThemeFonts();
  EXPECT_EQ(GetCachedThemeFontCount(), 0u);
  EXPECT_FLOAT_EQ(a->GetSize(), 8.8f);
  EXPECT_NE(GetThemeFont(8, 8.8f), a);

  // Zooming through many sizes does not grow the cache without bound.
  for (int i = 0; i < 1000; ++i) GetThemeFont(8, 1.0f + 0.01f * i);
  EXPECT_LE(GetCachedThemeFontCount(), 256u);
  ReleaseThemeFonts();
}

// A fresh process with a font set that lacks DejaVu Sans Mono.
TW_CHILD_TEST(ThemeFontChild, ConsolasFallsBackToTimesNewRoman) {
  ASSERT_TRUE(Gdiplus::UseFontConfigFile(twtest::FixturePath("fonts/no-mono.conf")));
  for (int role : {38, 39, 42, 43, 44, 45, 46, 47}) {
    std::unique_ptr<Gdiplus::Font> font(CreateThemeFont(role, 12.0f));
    ASSERT_TRUE(font && font->IsAvailable()) << role;
    EXPECT_EQ(font->GetFamilyName(), "Times New Roman") << role;
    const bool bold = role == 39 || role == 44 || role == 45;
    EXPECT_EQ(font->GetStyle(), bold ? Gdiplus::FontStyleBold : Gdiplus::FontStyleRegular) << role;
  }
}

TEST(ThemeFont, ConsolasRolesWithoutTheirFace) { twtest::RunChildTest("ThemeFontChild", "ConsolasFallsBackToTimesNewRoman"); }

}  // namespace
