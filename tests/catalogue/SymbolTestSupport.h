#pragma once
// Helpers for the primitive symbol tests: a text measurer that makes every character one grid
// unit wide, and a fixture that restores the run mode, the measurer, the string table and the
// symbol table after each test.
#include <gtest/gtest.h>

#include "catalogue/PrimitiveSymbol.h"
#include "catalogue/TextMeasurer.h"

namespace cattest {

class GridMeasurer : public ITextMeasurer {
 public:
  Gdiplus::Graphics* CreateMeasureGraphics() override {
    ++created;
    return reinterpret_cast<Gdiplus::Graphics*>(&m_surface);
  }
  void DeleteMeasureGraphics(Gdiplus::Graphics* g) override {
    EXPECT_EQ(g, reinterpret_cast<Gdiplus::Graphics*>(&m_surface));
    ++deleted;
  }
  Gdiplus::SizeF MeasureText(Gdiplus::Graphics*, const CString& text, int fontRole, float fontPixels,
                             float maxWidth) override {
    lastRole = fontRole;
    lastPixels = fontPixels;
    lastMaxWidth = maxWidth;
    return Gdiplus::SizeF(8.0f * text.GetLength(), 12.0f);
  }
  int created = 0, deleted = 0, lastRole = 0;
  float lastPixels = 0, lastMaxWidth = 0;

 private:
  char m_surface = 0;
};

class SymbolTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Editor run mode with the grid measurer installed.
  void UseEditorMode();
  // Every string id from 19000 to 27000 reads "T<id>".
  void LoadNumberedTexts();
  GridMeasurer measurer;

 private:
};

}  // namespace cattest
