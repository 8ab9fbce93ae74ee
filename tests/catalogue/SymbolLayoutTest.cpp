// The builder operations and the standard layout, on symbols made in the test.
#include <gtest/gtest.h>

#include "SymbolTestSupport.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"

using cattest::SymbolTest;

namespace {

// The pointer is only a token from the measurer, the address of a char member. It may be handed to
// the layout but not drawn on.
Gdiplus::Graphics* Surface(cattest::GridMeasurer& m) { return m.CreateMeasureGraphics(); }

// A standard symbol of the test: title, then pins given as (type, t1, t2).
struct Pin {
  int type;
  // With t2 given, t1 is the label and t2 the name: "abc", "in". With t2 null, t1 becomes the
  // name, the label stays empty and no label part is made.
  const char* t1;
  const char* t2;
  // Additional width in grid units that the layout reserves for this pin's row.
  float extra = 0;
};

CPrimitiveSymbol* MakeStd(CPrimitiveSymbol* s, Gdiplus::Graphics* g, const char* title, std::vector<Pin> ins,
                          std::vector<Pin> outs) {
  // Must come before the pins: the tests rely on the background being part 0, the title part 1 and
  // the labels following from part 2.
  AddStdBackgroundAndTitle(s, title, 1);
  // The layout is done when this object goes out of scope, so the pins have to be added during its
  // lifetime.
  CSymbolLayoutScope layout(g, s);
  int n = 1;
  for (const Pin& p : ins) AddInputLabel(s, n++, p.type, p.t1, p.t2, p.extra);
  // Inputs and outputs are numbered separately, each from 1.
  n = 1;
  for (const Pin& p : outs) AddOutputLabel(s, n++, p.type, p.t1, p.t2, p.extra);
  return s;
}

}  // namespace

TEST_F(SymbolTest, StdSymbolWithoutLabelsTakesTitleWidthAndRowsFromPins) {
  UseEditorMode();
  CPrimitiveSymbol s;
  s.m_id = 5;
  // Names only: no label parts; title "T" measures 1 + 1.
  MakeStd(&s, Surface(measurer), "T", {{CT_Float, "a", nullptr}, {CT_Int, "b", nullptr}, {CT_View, nullptr, nullptr}},
          {{CT_Float, "c", nullptr}, {CT_String, nullptr, nullptr}});
  ASSERT_EQ(s.m_parts.size(), 2u);
  EXPECT_EQ(s.m_name, "T");
  // The body is 2 wide and the bounds add one unit on each side, hence x -1 and width 4. The
  // height is the lowest pin's y plus 2: 7 + 2 = 9.
  EXPECT_TRUE(s.m_bounds.Equals(Gdiplus::RectF(-1, 0, 4, 9)));  // maxY 7, three rows
  EXPECT_TRUE(s.m_parts[0]->GetRect().Equals(Gdiplus::RectF(0, 0, 2, 9)));
  EXPECT_TRUE(s.m_parts[1]->GetRect().Equals(Gdiplus::RectF(0, 0, 2, 1.5f)));  // a title is always 1.5 high
  ASSERT_EQ(s.m_outputs.size(), 2u);
  // Bounds width minus the two margins is the body's right edge, here 4 - 2 = 2.
  for (CConnectorInfo* out : s.m_outputs) EXPECT_EQ(out->m_x, s.m_bounds.Width - 2);
  EXPECT_EQ(s.m_inputs[0]->m_name, "a");
  EXPECT_EQ(s.m_inputs[0]->m_label, "");
  // Rows are two units apart and the first is at 3, so the third pin is at 3 + 2 * 2 = 7.
  EXPECT_EQ(s.m_inputs[2]->m_y, 7);
  EXPECT_EQ(s.m_inputs[2]->GetDataType(), CT_View);
  // Title measured in its font role at 1.1 grid units of 8 pixels, at most 1000 pixels wide.
  EXPECT_EQ(measurer.lastRole, SFR_Title);
  EXPECT_FLOAT_EQ(measurer.lastPixels, 8.8f);
  EXPECT_EQ(measurer.lastMaxWidth, 1000.0f);
}

TEST_F(SymbolTest, StdSymbolWithoutPinsKeepsOneRow) {
  UseEditorMode();
  CPrimitiveSymbol s;
  MakeStd(&s, Surface(measurer), "Empty", {}, {});
  // Five characters plus 1 give a body of 6, and the margins make it 8.
  EXPECT_TRUE(s.m_bounds.Equals(Gdiplus::RectF(-1, 0, 8, 4)));
}

TEST_F(SymbolTest, LabelsWidenTheSymbolAndOutputLabelsEndAtTheRightEdge) {
  UseEditorMode();
  CPrimitiveSymbol s;
  // Input label "abc" = 4.75, output label "de" = 3.75: 10.5 truncated to 10.
  MakeStd(&s, Surface(measurer), "Ti", {{CT_Float, "abc", "in"}}, {{CT_Float, "de", "out"}});
  ASSERT_EQ(s.m_parts.size(), 4u);
  CGraphicsObj* inLabel = s.m_parts[2];
  CGraphicsObj* outLabel = s.m_parts[3];
  EXPECT_EQ(inLabel->GetId(), GOID_StdPrimitiveInputLabel);
  // A label is its text plus 1.75 wide: 3 + 1.75 = 4.75. Its height of 1.6 is centred on the pin:
  // 2.2 + 0.8 = 3.
  EXPECT_TRUE(inLabel->GetRect().Equals(Gdiplus::RectF(0, 2.2f, 4.75f, 1.6f)));
  // Output labels can be placed only once the width is known: 10 - 3.75 = 6.25.
  EXPECT_TRUE(outLabel->GetRect().Equals(Gdiplus::RectF(6.25f, 2.2f, 3.75f, 1.6f)));
  EXPECT_EQ(outLabel->GetRect().GetRight(), 10);
  EXPECT_TRUE(s.m_bounds.Equals(Gdiplus::RectF(-1, 0, 12, 5)));  // maxY 3
  EXPECT_EQ(s.m_outputs[0]->m_x, 10);
  EXPECT_EQ(s.m_inputs[0]->m_label, "abc");
  EXPECT_EQ(s.m_inputs[0]->m_name, "in");
}

TEST_F(SymbolTest, ExtraWidthCountsTheWiderSideTwice) {
  UseEditorMode();
  CPrimitiveSymbol s;
  // "ab" = 3.75 with extra 2: 2 * 3.75 + 2 + 2 = 11.5, truncated to 11.
  MakeStd(&s, Surface(measurer), "T", {{CT_Float, "ab", "x", 2}}, {});
  // The body of 11 plus the two margins.
  EXPECT_EQ(s.m_bounds.Width, 13);
}

TEST_F(SymbolTest, GroupLabelsSpanTheirRows) {
  UseEditorMode();
  CPrimitiveSymbol s;
  s.m_id = 7;
  AddStdBackgroundAndTitle(&s, "T", 1);
  {
    // The inner block ends the layout scope before the checks read any rectangle.
    CSymbolLayoutScope layout(Surface(measurer), &s);
    AddInputLabel(&s, 1, CT_Float, "a", nullptr);
    AddInputLabel(&s, 2, CT_Float, "b", nullptr);
    AddInputGroupLabel(&s, 1, 2, "grp");   // 3 + 1.5 in rows 0 and 1
    // The empty group adds nothing to the width sum of its row; it is stretched afterwards to the
    // finished body width of 9.
    AddOutputGroupLabel(&s, 1, 1, "");     // takes the whole width
    AddOutputLabel(&s, 1, CT_Float, "o", "out");  // 2.75 in row 0
  }
  CGraphicsObj* group = s.FindGraphicsObj(GOID_StdPrimitiveInputGroupLabel);
  CGraphicsObj* emptyGroup = s.FindGraphicsObj(GOID_StdPrimitiveOutputGroupLabel);
  // Both pointers are dereferenced below, so a missing part has to stop the test here.
  ASSERT_TRUE(group && emptyGroup);
  // Row 0: 4.5 + 2.75 + 2 = 9.25 -> 9.
  EXPECT_EQ(s.m_bounds.Width, 11);
  // Two rows reach from 2.2 to 5.8, which is 0.8 above the pin at 3 to 0.8 below the pin at 5.
  EXPECT_TRUE(group->GetRect().Equals(Gdiplus::RectF(0, 2.2f, 4.5f, 3.6f)));
  EXPECT_TRUE(emptyGroup->GetRect().Equals(Gdiplus::RectF(0, 2.2f, 9, 1.6f)));
}

TEST_F(SymbolTest, OutsideTheEditorSymbolsHaveNoPartsAndNoLayout) {
  SetSymbolLabelsDrawn(false);
  SetTextMeasurer(&measurer);
  CPrimitiveSymbol s;
  // No graphics is needed, since nothing is measured when labels are off.
  MakeStd(&s, nullptr, "T", {{CT_Float, "abc", "in"}}, {{CT_Float, "de", "out"}});
  EXPECT_TRUE(s.m_parts.empty());
  EXPECT_TRUE(s.m_bounds.Equals(Gdiplus::RectF(-1, 0, 0, 2)));
  // The bounds keep width 0, so the right edge comes out as 0 - 2 = -2. The pin's row is still
  // set, as the next check shows.
  EXPECT_EQ(s.m_outputs[0]->m_x, -2);
  EXPECT_EQ(s.m_outputs[0]->m_y, 3);
  // The text is stored on the connector even though no label part exists.
  EXPECT_EQ(s.m_inputs[0]->m_label, "abc");
}

TEST_F(SymbolTest, BuildersPlacePinsAndParts) {
  UseEditorMode();
  CPrimitiveSymbol edit, boolEdit, round, outOnly;
  BuildEditSymbol(&edit, CT_Float, "Float");
  EXPECT_TRUE(edit.m_bounds.Equals(Gdiplus::RectF(-1, -1, 14, 4)));
  EXPECT_EQ(edit.m_outputs[0]->m_x, 12);
  ASSERT_EQ(edit.m_parts.size(), 3u);
  EXPECT_TRUE(edit.m_parts[2]->GetRect().Equals(Gdiplus::RectF(10, 0, 1, 2)));  // drag area
  BuildEditSymbol(&boolEdit, CT_Boolean, "Boolean");
  // A Boolean edit has no drag area, so it ends up one part shorter than the Float edit, and its
  // edit area is 6 wide.
  ASSERT_EQ(boolEdit.m_parts.size(), 2u);
  EXPECT_TRUE(boolEdit.m_parts[1]->GetRect().Equals(Gdiplus::RectF(1, 0, 6, 2)));
  BuildRoundSymbol(&round, CT_Stream, CT_Stream, CT_Stream, 1, "Add", "Add");
  EXPECT_EQ(round.m_name, "");  // the round builder does not store the name
  EXPECT_EQ(round.m_outputs[0]->m_x, 4);
  EXPECT_EQ(round.m_outputs[0]->m_y, 2);
  BuildOutputOnlySymbol(&outOnly, CT_Template, 0, "In", 8);
  // The width argument of 8 gives a part 7 wide, from x -1 to 6.
  EXPECT_TRUE(outOnly.m_parts[0]->GetRect().Equals(Gdiplus::RectF(-1, 0, 7, 2)));
}

TEST_F(SymbolTest, BrokenDefinitionsThrow) {
  UseEditorMode();
  CPrimitiveSymbolTable table;
  // The failures below throw three different types: a C string, a CString and an int. Each catch
  // names one type, so an exception of another type escapes and fails the test, while FAIL covers
  // the case where nothing is thrown.
  try {
    table.AddSymbol(1200);
    FAIL();
  } catch (const char* text) {
    EXPECT_STREQ(text, "Symbols array is too small");
  }
  CPrimitiveSymbol* s = table.AddSymbol(5);
  try {
    // No symbol exists for type 10. The message names the symbol being defined first, then the
    // type that was not found.
    AddSymbolInput(s, 1, 10, CString(), CString());
    FAIL();
  } catch (const CString& text) {
    EXPECT_EQ(text, "Symbol 5: input symbol 10 not found");
  }
  try {
    AddSymbolOutput(s, 1, 52, CString(), CString());
    FAIL();
  } catch (const CString& text) {
    EXPECT_EQ(text, "Symbol 5: output symbol 52 not found");
  }
  // Rebuilds the symbol as an inline one, which the standard layout refuses with the code 42.
  BuildInlineSymbol(s, CT_Float, CT_Float, "n", "g", 7);
  try {
    LayoutStdPrimitiveSymbol(Surface(measurer), s);
    FAIL();
  } catch (int code) {
    EXPECT_EQ(code, 42);
  }
  // A later definition of an id replaces the earlier one.
  CPrimitiveSymbol* again = table.AddSymbol(5);
  // The table now answers with the new object, so s is no longer its entry for 5. The new symbol
  // starts without pins; nothing carries over from the inline definition.
  EXPECT_EQ(table.Get(5), again);
  EXPECT_TRUE(again->m_inputs.empty());
}
