// Symbols of the primitive types 303..801 and 1000..1199: which ids have one, pin order and rows,
// texts, shapes, flags, and the standard layout of the rows with gaps, groups and badges.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/Symbols303To1199.h"
#include "catalogue/TextMeasurer.h"
#include "platform/base/ProcessValues.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

namespace {

// Ids written as "304, 307-317, 322".
std::vector<int> Ids(const std::string& list) {
  std::vector<int> ids;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    int first = 0, last = 0;
    char dash = 0;
    std::stringstream one(item);
    one >> first;
    if (one >> dash >> last) {
      for (int id = first; id <= last; ++id) ids.push_back(id);
    } else {
      ids.push_back(first);
    }
  }
  return ids;
}

// One grid unit per character, so that laid-out widths can be worked out by hand.
class CharWidthMeasurer : public ITextMeasurer {
 public:
  Gdiplus::Graphics* CreateMeasureGraphics() override { return reinterpret_cast<Gdiplus::Graphics*>(&m_dummy); }
  void DeleteMeasureGraphics(Gdiplus::Graphics*) override {}
  Gdiplus::SizeF MeasureText(Gdiplus::Graphics*, const CString& text, int, float fontPixels, float) override {
    return Gdiplus::SizeF(8.0f * text.GetLength(), fontPixels);
  }

 private:
  int m_dummy = 0;
};

class UpperSymbolsTest : public ::testing::Test {
 protected:
  // The rows are checked against the texts each test names: the built-in table is blanked.
  void SetUp() override {
    twtest::LoadOnlyStrings();
    Build(2);
  }
  void TearDown() override {
    FreePrimitiveSymbols();
    SetTextMeasurer(nullptr);
    LoadStringTableFile("");
    SetSymbolLabelsDrawn(true);
  }

  // Builds the table afresh in a run mode; run mode 0 measures with one unit per character.
  void Build(int runMode) {
    FreePrimitiveSymbols();
    SetSymbolLabelsDrawn(runMode == 0);
    SetTextMeasurer(runMode == 0 ? &m_measurer : nullptr);
    RegisterUpperPrimitiveSymbols();
    GetPrimitiveSymbolTable();
  }

  // Loads display texts ("id<TAB>text" lines) and builds the table again.
  void BuildWithTexts(int runMode, const std::string& lines) {
    twtest::LoadOnlyStrings(lines);
    Build(runMode);
  }

  static CPrimitiveSymbol* Symbol(int id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    EXPECT_NE(s, nullptr) << "id " << id;
    return s;
  }

  static bool IsStd(const CPrimitiveSymbol* s) {
    return s->m_parts.size() >= 2 && s->m_parts[0]->GetId() == GOID_StdPrimitiveBackground;
  }

  CharWidthMeasurer m_measurer;
};

int CountSymbols(int first, int last) {
  int n = 0;
  for (int id = first; id <= last; ++id) n += GetPrimitiveSymbol(id) != nullptr;
  return n;
}

std::vector<float> Ys(const std::vector<CConnectorInfo*>& pins) {
  std::vector<float> ys;
  for (const CConnectorInfo* pin : pins) ys.push_back(pin->m_y);
  return ys;
}

std::vector<int> Types(const std::vector<CConnectorInfo*>& pins) {
  std::vector<int> types;
  for (const CConnectorInfo* pin : pins) types.push_back(pin->GetDataType());
  return types;
}

// y of the pins of rows first..last, one per row.
std::vector<float> RowYs(int first, int last) {
  std::vector<float> ys;
  for (int row = first; row <= last; ++row) ys.push_back(2.0f * row + 1);
  return ys;
}

std::vector<float> Concat(std::vector<float> a, const std::vector<float>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(UpperSymbolsTest, EachRangeHoldsItsNumberOfSymbols) {
  EXPECT_EQ(CountSymbols(303, 499), 122);
  EXPECT_EQ(CountSymbols(500, 801), 111);
  EXPECT_EQ(CountSymbols(303, 801), 233);
  EXPECT_EQ(CountSymbols(1000, 1099), 85);
  EXPECT_EQ(CountSymbols(1100, 1199), 90);
  EXPECT_EQ(CountSymbols(296, 302), 0);
  EXPECT_EQ(CountSymbols(802, 999), 0);
  for (int id = 303; id <= 1199; ++id)
    if (CPrimitiveSymbol* s = GetPrimitiveSymbol(id)) {
      EXPECT_EQ(s->m_id, id);
    }
}

TEST_F(UpperSymbolsTest, IdsWithoutRowHaveNoSymbol) {
  const char* lists[] = {
      "304, 307-317, 322-325, 332, 341, 342, 349, 351-354, 358-360, 363, 366, 368-371, 377, 379, 384-399, 404, 427,"
      "434, 442-444, 450, 452, 461-466, 471, 479, 480, 482, 486, 487, 491, 496-498",
      "500, 502-504, 516-519, 526-528, 534, 538, 540, 542, 543, 547-549, 560-563, 581, 582, 591, 601, 608, 617,"
      "619-621, 627-644, 646, 647, 657, 659, 660, 664-799",
      "1007-1012, 1016, 1017, 1019, 1094-1099, 1100-1108, 1190",
  };
  for (const char* list : lists)
    for (int id : Ids(list)) EXPECT_EQ(GetPrimitiveSymbol(id), nullptr) << "id " << id;
}

// The symbol table and the factory table agree: a retired id has no symbol, and apart from the
// symbols without a class every symbol's id has a class.
TEST_F(UpperSymbolsTest, SymbolsAgreeWithTheFactoryTable) {
  const std::vector<int> noFactory = Ids("429, 430, 594, 651, 652, 654, 655, 656, 658, 1018");
  const std::set<int> withoutClass(noFactory.begin(), noFactory.end());
  for (int id : noFactory) {
    EXPECT_NE(GetPrimitiveSymbol(id), nullptr) << "id " << id;
    EXPECT_EQ(GetPrimitiveClassName(id), nullptr) << "id " << id;
  }
  for (int id = 303; id <= 1199; ++id) {
    if (IsRetiredPrimitiveId(id)) {
      EXPECT_EQ(GetPrimitiveSymbol(id), nullptr) << "retired id " << id;
    }
    if (GetPrimitiveSymbol(id) && !withoutClass.count(id)) {
      EXPECT_NE(GetPrimitiveClassName(id), nullptr) << id;
    }
  }
  EXPECT_TRUE(IsRetiredPrimitiveId(1190));
  // 651, 652, 655 and 656 carry flag 8 without bit 1: the toolbox does not offer them.
  for (int id : Ids("651, 652, 655, 656")) EXPECT_EQ(Symbol(id)->m_flags, 8) << id;
}

// Pins of a standard symbol sit at y = 2 row + 1, rows rising in pin order; inputs at x 0 and
// (without layout) outputs at x -2; every pin has a type symbol.
TEST_F(UpperSymbolsTest, StandardPinsSitOnRisingRows) {
  for (int id = 303; id <= 1199; ++id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    if (!s) continue;
    for (const auto* pins : {&s->m_inputs, &s->m_outputs}) {
      float last = -1;
      for (const CConnectorInfo* pin : *pins) {
        EXPECT_NE(pin->m_type, nullptr) << id;
        if (s->m_bounds.Width == 0) {  // standard symbol, not laid out in this run mode
          EXPECT_EQ(static_cast<int>(pin->m_y) % 2, 1) << id;
          EXPECT_GT(pin->m_y, last) << id;
          EXPECT_EQ(pin->m_x, pins == &s->m_inputs ? 0.0f : -2.0f) << id;
        }
        last = pin->m_y;
      }
    }
  }
}

TEST_F(UpperSymbolsTest, PinsOfRowsWithGapsKeepTheirRows) {
  struct Case {
    int id;
    std::vector<float> inputs, outputs;
  };
  const Case cases[] = {
      {544, {7}, RowYs(1, 3)},
      {564, RowYs(1, 18), Concat({3}, RowYs(3, 18))},
      {645, Concat(RowYs(1, 2), RowYs(10, 17)), RowYs(1, 17)},
      {1013, Concat(RowYs(1, 9), RowYs(11, 28)), Concat(RowYs(1, 2), RowYs(9, 28))},
      {1025, Concat(Concat(RowYs(1, 3), RowYs(5, 6)), RowYs(13, 29)), Concat({3}, RowYs(5, 29))},
      {1028, RowYs(1, 10), Concat(Concat({3}, RowYs(3, 5)), RowYs(7, 9))},
      {1030, RowYs(1, 11), {3, 9, 13, 17, 21}},
      {1032, {3, 5, 11}, RowYs(1, 5)},
  };
  for (const Case& c : cases) {
    CPrimitiveSymbol* s = Symbol(c.id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Ys(s->m_inputs), c.inputs) << c.id;
    EXPECT_EQ(Ys(s->m_outputs), c.outputs) << c.id;
  }
}

TEST_F(UpperSymbolsTest, PinTypesInPinOrder) {
  struct Case {
    int id;
    std::vector<int> inputs, outputs;
  };
  const Case cases[] = {
      {340, {CT_String, CT_Trigger, CT_Trigger, CT_Int}, {CT_Mem, CT_Int, CT_Int, CT_Int, CT_Int}},
      {475, {}, {CT_Boolean, CT_Value, CT_Trigger}},
      {489, {CT_String, CT_Trigger}, {CT_Int, CT_Bus}},
      {541, {CT_String, CT_Template}, {CT_Template, CT_Template}},
      {1002, {CT_Colour}, {CT_String, CT_Int, CT_Int, CT_Int}},
      {1069, {CT_Value, CT_String, CT_String, CT_FloatArray}, {CT_Value}},
      {1089, {CT_Int, CT_Int, CT_Int, CT_Int, CT_Int, CT_Int, CT_Trigger}, {CT_Invisible}},
      {1130, {CT_MonoDouble, CT_MonoDouble, CT_MonoDouble, CT_MonoDouble}, {CT_Mono4Double}},
      {1181, {CT_Mem, CT_Int, CT_Mem, CT_Trigger}, {}},
  };
  for (const Case& c : cases) {
    CPrimitiveSymbol* s = Symbol(c.id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Types(s->m_inputs), c.inputs) << c.id;
    EXPECT_EQ(Types(s->m_outputs), c.outputs) << c.id;
  }
  // 1013: two Float inputs on rows 11 and 12, then the disabled Booleans; no disabled Boolean output.
  const std::vector<int> labJackIn = Types(Symbol(1013)->m_inputs);
  EXPECT_EQ(labJackIn[9], CT_Float);
  EXPECT_EQ(labJackIn[10], CT_Float);
  for (size_t i = 11; i < labJackIn.size(); ++i) EXPECT_EQ(labJackIn[i], CT_BooleanDisabled) << i;
}

// Texts are string-resource ids: two texts give label and name, one text the name; when the second
// text is missing the first becomes the name; flags default to 1; descriptions keep their order.
TEST_F(UpperSymbolsTest, PinTextsTitlesAndDescriptions) {
  BuildWithTexts(2,
                 "21132\tCounter\n21135\tClk\n21136\tClock\n21137\tRst\n21139\tCount\n"
                 "19106\tStream\n19113\tArrays\n26362\tMidi out\n19115\tTriggers\n");
  CPrimitiveSymbol* counter = Symbol(326);
  EXPECT_EQ(CString("Counter"), counter->m_name);
  EXPECT_EQ(CString("Clk"), counter->m_inputs[0]->m_label);
  EXPECT_EQ(CString("Clock"), counter->m_inputs[0]->m_name);
  EXPECT_EQ(CString(""), counter->m_inputs[1]->m_label);  // s21138 is missing: s21137 names the pin
  EXPECT_EQ(CString("Rst"), counter->m_inputs[1]->m_name);
  EXPECT_EQ(CString(""), counter->m_outputs[0]->m_label);
  EXPECT_EQ(CString("Count"), counter->m_outputs[0]->m_name);
  EXPECT_EQ(1, counter->m_flags);
  ASSERT_EQ(counter->m_descriptions.size(), 1u);

  CPrimitiveSymbol* midiOut = Symbol(330);
  EXPECT_EQ(CString(""), midiOut->m_inputs[0]->m_label);
  EXPECT_EQ(CString("Midi out"), midiOut->m_inputs[0]->m_name);

  // 1178: four description ids, of which 19114 and 19119 are missing here.
  CPrimitiveSymbol* waveTable = Symbol(1178);
  ASSERT_EQ(waveTable->m_descriptions.size(), 2u);
  EXPECT_EQ(CString("Stream"), waveTable->m_descriptions[0]);
  EXPECT_EQ(CString("Arrays"), waveTable->m_descriptions[1]);

  // A title without a resource leaves the name empty; a missing description is not appended.
  EXPECT_EQ(CString(""), Symbol(327)->m_name);
  EXPECT_TRUE(Symbol(303)->m_descriptions.empty());
}

TEST_F(UpperSymbolsTest, FlagsOfRows) {
  struct Case {
    int id, flags;
  };
  const Case cases[] = {{303, 1},  {318, 3},  {331, 8},  {361, 16}, {400, 8},   {405, 10}, {477, 18},
                        {595, 8},  {649, 8},  {800, 5},  {801, 5},  {1069, 0},  {1037, 3}, {1123, 3},
                        {1165, 3}, {1193, 3}, {1199, 1}, {1110, 1}, {1139, 1}};
  for (const Case& c : cases) EXPECT_EQ(Symbol(c.id)->m_flags, c.flags) << c.id;
}

TEST_F(UpperSymbolsTest, SmallShapesKeepNamesBoundsAndPins) {
  struct Case {
    int id;
    const char* name;
    Gdiplus::RectF bounds;
    std::vector<float> inputs, outputs;
    float outputX;
  };
  const Case cases[] = {
      {303, "Inv", {-1, 0, 7, 2}, {1}, {1}, 5},            // inline
      {438, "S2SA", {-1, 0, 6, 2}, {1}, {1}, 4},           // inline without text
      {1173, "Poly", {-1, 0, 6, 4}, {1}, {1, 3}, 4},       // inline with two outputs
      {318, "Less", {-1, 0, 6, 4}, {1, 3}, {2}, 4},        // round (keeps its name)
      {1048, "Equal", {-1, 0, 6, 4}, {1, 3}, {2}, 4},      // round
      {401, "Link", {-1, 0, 8, 2}, {1}, {}, 0},            // in/out, input
      {402, "Link", {-1, 0, 8, 2}, {}, {1}, 6},            // in/out, output
      {800, "Track", {-1, 0, 9, 2}, {}, {1}, 7},           // sequencer in/out
      {406, "Boolean", {-1, -1, 10, 4}, {1}, {1}, 8},      // edit box
      {1139, "", {-1, 0, 6, 6}, {1, 3, 5}, {2}, 4},        // hand-built round
      {1060, "", {-1, 0, 6, 4}, {1, 3}, {1}, 4},           // hand-built inline
      {1165, "Hop", {-1, 0, 6, 4}, {1, 3}, {1, 3}, 4},     // hand-built inline
      {1110, "", {-1, 0, 24, 20}, {1}, {1}, 22},           // hand-built code editor
  };
  for (const Case& c : cases) {
    CPrimitiveSymbol* s = Symbol(c.id);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(CString(c.name), s->m_name) << c.id;
    EXPECT_TRUE(s->m_bounds.Equals(c.bounds)) << c.id;
    EXPECT_EQ(Ys(s->m_inputs), c.inputs) << c.id;
    EXPECT_EQ(Ys(s->m_outputs), c.outputs) << c.id;
    for (const CConnectorInfo* pin : s->m_outputs) EXPECT_EQ(pin->m_x, c.outputX) << c.id;
    for (const CConnectorInfo* pin : s->m_inputs) EXPECT_EQ(pin->m_x, 0.0f) << c.id;
  }
}

// Hand-built rows make their background in every run mode; builder shapes only in run mode 0.
TEST_F(UpperSymbolsTest, HandBuiltBackgroundsExistInEveryRunMode) {
  struct Case {
    int id, partId, kind;
    const char* text;
    Gdiplus::RectF rect;
  };
  const Case cases[] = {
      {1057, GOID_RoundPrimitiveBackground, 0, "S", {1, 1, 2, 2}},
      {1139, GOID_RoundPrimitiveBackground, 1, "S", {1, 1, 2, 2}},
      {1140, GOID_RoundPrimitiveBackground, 1, "S", {1, 1, 2, 2}},
      {1060, GOID_InlinePrimitiveBackground, 1, ">>", {0, 0, 4, 2}},
      {1165, GOID_InlinePrimitiveBackground, 0, "H", {0.5f, 1, 3, 2}},
      {1176, GOID_InlinePrimitiveBackground, 0, "H", {0.5f, 1, 3, 2}},
      {1177, GOID_InlinePrimitiveBackground, 0, "S", {0.5f, 1, 3, 2}},
      {1110, GOID_EditPrimitiveBackground, 4, nullptr, {0, -0.4f, 22, 18.8f}},
  };
  for (int runMode : {2, 0}) {
    Build(runMode);
    for (const Case& c : cases) {
      CPrimitiveSymbol* s = Symbol(c.id);
      ASSERT_EQ(s->m_parts.size(), 1u) << c.id;
      ASSERT_EQ(s->m_parts[0]->GetId(), c.partId) << c.id;
      auto* part = static_cast<CGOKindPart*>(s->m_parts[0]);
      EXPECT_EQ(part->GetKind(), c.kind) << c.id;
      EXPECT_TRUE(part->GetRect().Equals(c.rect)) << c.id;
      if (c.text) {
        EXPECT_EQ(CString(c.text), static_cast<CGOTextKindPart*>(part)->GetText()) << c.id;
      }
    }
  }
  EXPECT_EQ(Symbol(303)->m_parts.size(), 1u);  // run mode 0: the inline background
  Build(2);
  EXPECT_TRUE(Symbol(303)->m_parts.empty());
  EXPECT_TRUE(Symbol(1013)->m_parts.empty());
  EXPECT_TRUE(Symbol(1013)->m_bounds.Equals(Gdiplus::RectF(-1, 0, 0, 2)));
}

TEST_F(UpperSymbolsTest, BackgroundKindsOfBuilderShapes) {
  Build(0);
  struct Case {
    int id, partId, kind;
    const char* text;
  };
  const Case cases[] = {
      {318, GOID_RoundPrimitiveBackground, 1, "<"},   {439, GOID_RoundPrimitiveBackground, 0, "&&"},
      {1022, GOID_RoundPrimitiveBackground, 0, "BitOr"}, {401, GOID_InOutPrimitiveBackground, 0, "Link"},
      {800, GOID_InOutPrimitiveBackground, 2, "Track"}, {1071, GOID_InOutPrimitiveBackground, 1, "Goal"},
      {520, GOID_InlinePrimitiveBackground, 0, ""},   {1175, GOID_InlinePrimitiveBackground, 0, "M"},
  };
  for (const Case& c : cases) {
    CPrimitiveSymbol* s = Symbol(c.id);
    ASSERT_EQ(s->m_parts.size(), 1u) << c.id;
    ASSERT_EQ(s->m_parts[0]->GetId(), c.partId) << c.id;
    auto* part = static_cast<CGOTextKindPart*>(s->m_parts[0]);
    EXPECT_EQ(part->GetKind(), c.kind) << c.id;
    EXPECT_EQ(CString(c.text), part->GetText()) << c.id;
  }
}

// Without texts every title is empty and no pin has a label, so a standard box is as wide as the
// title's margin: 1 unit, or 3 with the "32" badge, and at least 2 for the pins.
TEST_F(UpperSymbolsTest, ThirtyTwoBitBadgeOnTheListedRows) {
  Build(0);
  const std::vector<int> badge = Ids("595-600, 602, 603, 648-650, 661, 1025, 1031, 1037-1041, 1073");
  const std::set<int> badged(badge.begin(), badge.end());
  int checked = 0;
  for (int id = 303; id <= 1199; ++id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    if (!s || !IsStd(s)) continue;
    bool textGroup = false;
    for (CGraphicsObj* part : s->m_parts)
      if (part->GetId() == GOID_StdPrimitiveInputGroupLabel || part->GetId() == GOID_StdPrimitiveOutputGroupLabel)
        textGroup |= !static_cast<CGOStdPrimitiveGroupLabel*>(part)->GetText().IsEmpty();
    if (textGroup) continue;
    EXPECT_EQ(s->m_bounds.Width, badged.count(id) ? 5.0f : 4.0f) << id;
    ++checked;
  }
  EXPECT_GT(checked, 250);
}

TEST_F(UpperSymbolsTest, LayoutHeightFollowsTheLastUsedRow) {
  Build(0);
  struct Case {
    int id;
    float height;
  };
  // 405 has no pins; 1013 ends on row 28 on both sides; 564 on row 18; 1142 has one output.
  const Case cases[] = {{405, 4}, {1013, 59}, {564, 39}, {645, 37}, {1142, 5}, {1181, 11}};
  for (const Case& c : cases) {
    CPrimitiveSymbol* s = Symbol(c.id);
    EXPECT_EQ(s->m_bounds.Height, c.height) << c.id;
    for (const CConnectorInfo* pin : s->m_outputs) EXPECT_EQ(pin->m_x, s->m_bounds.Width - 2) << c.id;
  }
}

// Group labels come just before the label of the first pin they span, on their side.
TEST_F(UpperSymbolsTest, GroupLabelsPrecedeTheirFirstPin) {
  // Labels need both texts; only some pins get them.
  BuildWithTexts(0,
                 "26178\tA\n26187\ta\n26188\tB\n26189\tb\n26168\tC\n26169\tc\n26174\tD\n26175\td\n26181\tE\n"
                 "26182\te\n26033\tVendor\n26034\tCaps\n24065\tF\n24066\tf\n24093\tG\n24094\tg\n24075\tH\n"
                 "24076\th\n");
  struct Group {
    int id, partId, firstRow, count;
    const char* text;
  };
  const Group groups[] = {
      {584, GOID_StdPrimitiveOutputGroupLabel, 1, 3, "Dot1"}, {584, GOID_StdPrimitiveOutputGroupLabel, 4, 3, "Dot2"},
      {584, GOID_StdPrimitiveOutputGroupLabel, 7, 3, "Dot3"}, {584, GOID_StdPrimitiveOutputGroupLabel, 10, 3, "Dot4"},
      {607, GOID_StdPrimitiveInputGroupLabel, 4, 1, "Vendor"}, {607, GOID_StdPrimitiveInputGroupLabel, 5, 4, "Caps"},
      {1030, GOID_StdPrimitiveInputGroupLabel, 3, 2, ""},     {1030, GOID_StdPrimitiveInputGroupLabel, 9, 2, ""},
      {1093, GOID_StdPrimitiveInputGroupLabel, 2, 2, ""},     {1093, GOID_StdPrimitiveOutputGroupLabel, 19, 2, ""},
  };
  for (const Group& g : groups) {
    CPrimitiveSymbol* s = Symbol(g.id);
    const int labelId = g.partId == GOID_StdPrimitiveInputGroupLabel ? GOID_StdPrimitiveInputLabel
                                                                     : GOID_StdPrimitiveOutputLabel;
    bool found = false;
    for (size_t i = 2; i < s->m_parts.size(); ++i) {
      if (s->m_parts[i]->GetId() != g.partId) continue;
      auto* group = static_cast<CGOStdPrimitiveGroupLabel*>(s->m_parts[i]);
      if (group->GetFirstRow() != g.firstRow) continue;
      found = true;
      EXPECT_EQ(group->GetCount(), g.count) << g.id;
      if (*g.text) {
        EXPECT_EQ(CString(g.text), group->GetText()) << g.id;
      }
      // Every earlier label of this side lies above the group; the next label of the side is the
      // group's first row.
      for (size_t j = 2; j < i; ++j) {
        if (s->m_parts[j]->GetId() == labelId) {
          EXPECT_LT(static_cast<CGOStdPrimitivePinLabel*>(s->m_parts[j])->GetRow(), g.firstRow) << g.id;
        }
      }
      for (size_t j = i + 1; j < s->m_parts.size(); ++j)
        if (s->m_parts[j]->GetId() == labelId) {
          EXPECT_EQ(static_cast<CGOStdPrimitivePinLabel*>(s->m_parts[j])->GetRow(), g.firstRow) << g.id;
          break;
        }
    }
    EXPECT_TRUE(found) << g.id << " row " << g.firstRow;
  }
  // 584: one output group after the first output label, one each three rows further.
  std::vector<int> order;
  for (CGraphicsObj* part : Symbol(584)->m_parts)
    if (part->GetId() == GOID_StdPrimitiveOutputGroupLabel || part->GetId() == GOID_StdPrimitiveOutputLabel)
      order.push_back(part->GetId() == GOID_StdPrimitiveOutputGroupLabel ? -1
                                                                           : static_cast<CGOStdPrimitivePinLabel*>(part)->GetRow());
  // Only the rows with texts (0, 1, 4, 7, 10) have labels here.
  EXPECT_EQ(order, (std::vector<int>{0, -1, 1, -1, 4, -1, 7, -1, 10}));
}

// Empty group labels span the whole box; gaps make rows symmetric around the gap.
TEST_F(UpperSymbolsTest, EmptyGroupsAndGapsInTheLayout) {
  // 1030: one label of 4 characters; the box is as wide as that row.
  BuildWithTexts(0, "24093\tAbcd\n24094\tn\n22663\tAbcdef\n22664\tn\n22665\tAb\n22666\tn\n");
  CPrimitiveSymbol* bridge = Symbol(1030);
  const float W = bridge->m_bounds.Width - 2;
  EXPECT_EQ(W, 7.0f);  // 4 + 1.75 + 2, truncated
  int groups = 0;
  for (CGraphicsObj* part : bridge->m_parts)
    if (part->GetId() == GOID_StdPrimitiveInputGroupLabel) {
      ++groups;
      EXPECT_EQ(part->GetRect().Width, W);
    }
  EXPECT_EQ(groups, 4);

  // 1013: rows 9 and 11 carry the gap 2: W >= 2 x (6 + 1.75) + 2 + 2 = 19.5, truncated.
  CPrimitiveSymbol* labJack = Symbol(1013);
  EXPECT_EQ(labJack->m_bounds.Width - 2, 19.0f);
  for (CGraphicsObj* part : labJack->m_parts) {
    if (part->GetId() == GOID_StdPrimitiveInputLabel) {
      EXPECT_EQ(static_cast<CGOStdPrimitivePinLabel*>(part)->GetExtraWidth(), 2.0f);
    }
  }
}

// A standard symbol without layout (plug-in run mode) keeps its start bounds and outputs at x -2.
TEST_F(UpperSymbolsTest, RunModeOfThePlugInBuildsNoParts) {
  for (int id = 303; id <= 1199; ++id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    if (!s) continue;
    if (s->m_bounds.Width == 0) {
      EXPECT_TRUE(s->m_bounds.Equals(Gdiplus::RectF(-1, 0, 0, 2))) << id;
      EXPECT_TRUE(s->m_parts.empty()) << id;
    }
  }
}

}  // namespace
