// Shapes of the symbols of ids 1..295 that are not standard: the directly made parts with their
// kinds, texts and rectangles, and the round operator symbols, which keep no name.
#include <gtest/gtest.h>

#include <vector>

#include "SymbolTestSupport.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"

using cattest::SymbolTest;

// Directly made parts exist in every run mode; in the editor the button of 17 follows the
// standard background and title.
TEST_F(SymbolTest, DirectlyMadePartsOfLowerSymbols) {
  // The parts of a case are listed in the order the symbol holds them, since they are compared
  // index by index.
  struct Part {
    int partId, kind;  // kind -1: a part without kind
    const char* text;  // null: a part without text
    Gdiplus::RectF rect;
  };
  struct Case {
    int id;
    std::vector<Part> parts;
  };
  const Case cases[] = {
      {17, {{GOID_TriggerPrimitiveButton, -1, nullptr, {1, 2, 2, 2}}}},
      {22,
       {{GOID_EditPrimitiveBackground, 2, nullptr, {0, -0.4f, 22, 18.8f}},
        {GOID_EditPrimitiveEditArea, 2, nullptr, {1, 0, 20, 16}}}},
      {154,
       {{GOID_EditPrimitiveBackground, 3, nullptr, {0, -0.4f, 22, 18.8f}},
        {GOID_EditPrimitiveEditArea, 2, nullptr, {1, 0, 20, 16}}}},
      {236,
       {{GOID_EditPrimitiveBackground, 1, nullptr, {0, -0.4f, 12, 14.8f}},
        {GOID_EditPrimitiveEditArea, 1, nullptr, {1, 0, 10, 14}}}},
      {244, {{GOID_InlinePrimitiveBackground, 2, "real", {0, 0, 5, 2}}}},
      {248, {{GOID_RoundPrimitiveBackground, 2, "Star", {1, 0, 2, 2}}}},
      {250, {{GOID_InlinePrimitiveBackground, 2, "Action", {0, 0, 7, 2}}}},
      {265, {{GOID_InlinePrimitiveBackground, 2, "rng", {0, 0, 5, 2}}}},
  };
  for (bool editor : {false, true}) {
    // Symbols are kept once built, so the table is dropped before each pass; otherwise the second
    // pass would look at symbols made in the first mode.
    FreePrimitiveSymbols();
    if (editor) {
      UseEditorMode();
    } else {
      SetSymbolLabelsDrawn(false);
    }
    for (const Case& c : cases) {
      CPrimitiveSymbol* s = GetPrimitiveSymbol(c.id);
      ASSERT_NE(s, nullptr) << c.id;
      // In the editor the button of 17 comes after two standard parts, so it sits at index 2 and
      // the symbol has 2 + 1 = 3 parts. Outside the editor it is the only part, at index 0.
      const size_t first = editor && c.id == 17 ? 2 : 0;
      // This must stop the test on a mismatch, because the loop below indexes m_parts without a
      // further check.
      ASSERT_EQ(s->m_parts.size(), first + c.parts.size()) << c.id << " editor " << editor;
      for (size_t i = 0; i < c.parts.size(); ++i) {
        const Part& want = c.parts[i];
        CGraphicsObj* part = s->m_parts[first + i];
        EXPECT_EQ(part->GetId(), want.partId) << c.id << " part " << i;
        EXPECT_TRUE(part->GetRect().Equals(want.rect)) << c.id << " part " << i;
        if (want.kind >= 0) {
          // The cast is checked at run time: a part of another class gives null and ends the test
          // here instead of being read as something it is not.
          auto* kindPart = dynamic_cast<CGOKindPart*>(part);
          ASSERT_NE(kindPart, nullptr) << c.id;
          EXPECT_EQ(kindPart->GetKind(), want.kind) << c.id << " part " << i;
        }
        if (want.text) {
          auto* textPart = dynamic_cast<CGOTextKindPart*>(part);
          ASSERT_NE(textPart, nullptr) << c.id;
          EXPECT_EQ(textPart->GetText(), CString(want.text)) << c.id;
        }
      }
    }
  }
}

TEST_F(SymbolTest, LowerRoundSymbolsShowTheirGlyphAndKeepNoName) {
  UseEditorMode();
  struct Case {
    int id, kind;
    const char* glyph;
  };
  // Kind and glyph vary independently: 231 and 294 both show "Div", but with kinds 0 and 1, so
  // both have to be compared.
  const Case cases[] = {
      {15, 1, "Add"}, {20, 1, "Mul"},  {85, 1, "M"},    {86, 1, "m"},    {99, 0, "Pow"},
      {133, 0, "U"},  {231, 0, "Div"}, {294, 1, "Div"}, {295, 1, "Sub"},
  };
  for (const Case& c : cases) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(c.id);
    ASSERT_NE(s, nullptr) << c.id;
    EXPECT_TRUE(s->m_name.IsEmpty()) << c.id;
    EXPECT_TRUE(s->m_bounds.Equals(Gdiplus::RectF(-1, 0, 6, 4))) << c.id;
    ASSERT_EQ(s->m_parts.size(), 1u) << c.id;
    // The part id has to be confirmed before the static_cast below, which does no check of its
    // own. The size check before it likewise guards the access to m_parts[0].
    ASSERT_EQ(s->m_parts[0]->GetId(), GOID_RoundPrimitiveBackground) << c.id;
    auto* part = static_cast<CGOTextKindPart*>(s->m_parts[0]);
    EXPECT_EQ(part->GetKind(), c.kind) << c.id;
    EXPECT_EQ(part->GetText(), CString(c.glyph)) << c.id;
  }
}
