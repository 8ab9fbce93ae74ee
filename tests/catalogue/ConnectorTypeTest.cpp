/*
 * Checks the table of connector types and the rules built on it: which ids have a symbol, what
 * names, shapes and theme colour ids they carry, which groups a type is in and how types are
 * ordered. Callers ask by type id and get a shared symbol or null. Link colours are worked out at
 * the time of the call through a theme lookup function that is installed for all symbols, so the
 * test that sets one clears it again at its end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/ConnectorSymbol.h"

TEST(ConnectorTypeTable, HoldsFortySixSymbolsWithGapsAndBounds) {
  const std::set<unsigned> empty = {10, 11, 19, 22, 26, 40};
  int count = 0;
  for (unsigned id = 0; id < 52; ++id) {
    CGOConnectorSymbol* symbol = GetConnectorSymbol(id);
    // Null has to appear at exactly the six gaps: 52 slots less 6 leaves the 46 counted below.
    EXPECT_EQ(symbol == nullptr, empty.count(id) == 1) << id;
    if (!symbol) continue;
    ++count;
    EXPECT_EQ(symbol->GetType(), static_cast<int>(id));
    EXPECT_EQ(symbol->GetId(), 1000);
    EXPECT_TRUE(symbol->GetRect().Equals(Gdiplus::RectF(-1, -1, 2, 2)));
    EXPECT_TRUE(symbol->IsVisible());
  }
  EXPECT_EQ(count, 46);
  EXPECT_EQ(GetConnectorSymbol(52), nullptr);
  // -1 wraps to the largest unsigned value, so an upper bound check that rejects 52 also covers
  // it.
  EXPECT_EQ(GetConnectorSymbol(static_cast<unsigned>(-1)), nullptr);
  EXPECT_EQ(GetConnectorSymbol(CT_String), GetConnectorSymbol(CT_String));  // shared, built once
}

TEST(ConnectorTypeTable, NamesAndShapes) {
  struct Case {
    unsigned id;
    const char* name;
    int shape;
  } cases[] = {
      {0, "", CSK_None},          {1, "String", CSK_Plain},         {33, "StringArray", CSK_Array},
      {49, "Float", CSK_Plain},   {50, "Boolean", CSK_Plain},       {47, "MonoDouble", CSK_DoubleStream},
      {35, "Mem", CSK_Mem},       {36, "MemArray", CSK_MemArray},   {41, "Invisible", CSK_None},
      {13, "Colour", CSK_Plain},  {43, "ColourMatrix", CSK_Plain},  {20, "Template", CSK_Plain},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetConnectorTypeName(c.id), c.name) << c.id;
    EXPECT_EQ(GetConnectorSymbol(c.id)->GetShape(), c.shape) << c.id;
  }
  // A gap (22) and an id past the end (52) both give an empty name, as type 0 does, so an empty
  // name does not tell whether a type exists.
  EXPECT_EQ(GetConnectorTypeName(22), "");
  EXPECT_EQ(GetConnectorTypeName(52), "");
}

TEST(ConnectorTypeTable, ThemeColourIdsFollowTheTypeRule) {
  // String: background, border, shadow, icon, link, highlight, contrast.
  const int stringIds[] = {595, 639, 727, 683, 449, 493, 537};
  // The ids lie 44 apart: from background 595, border is +44, icon +88 and shadow +132; from link
  // 449, highlight is +44 and contrast +88.
  for (int slot = 0; slot < CCS_Count; ++slot) EXPECT_EQ(GetConnectorSymbol(CT_String)->GetColourId(slot), stringIds[slot]);
  // The disabled Float keeps its own entries; Rule sits out of id order.
  EXPECT_EQ(GetConnectorSymbol(CT_FloatDisabled)->GetColourId(CCS_Background), 605);
  // The link id is 152 below the background id here but 146 below it for String, so neither can be
  // derived from the other by one fixed distance.
  EXPECT_EQ(GetConnectorSymbol(CT_FloatDisabled)->GetColourId(CCS_Link), 453);
  EXPECT_EQ(GetConnectorSymbol(CT_Rule)->GetColourId(CCS_Shadow), 618 + 132);
  EXPECT_EQ(GetConnectorSymbol(CT_Bus)->GetColourId(CCS_LinkContrast), 492 + 88);
  for (unsigned id : {0u, 41u})
    for (int slot = 0; slot < CCS_Count; ++slot) EXPECT_EQ(GetConnectorSymbol(id)->GetColourId(slot), 0);
}

TEST(ConnectorTypeGroups, Membership) {
  struct Case {
    unsigned type, group;
    bool in;
  } cases[] = {
      {45, 11, true},  {45, 2, true},   {6, 12, true},  {25, 12, true}, {34, 0, true},  {34, 1, false},
      {1, 16, false},  {0, 14, false},  {39, 10, true}, {44, 10, true}, {45, 10, false}, {36, 13, true},
      {33, 15, true},  {9, 14, true},   {7, 14, false}, {47, 8, true},  {5, 7, true},   {39, 7, false},
      {31, 9, true},   {44, 9, false},  {46, 5, true},  {47, 4, true},  {45, 6, true},  {5, 6, false},
      {100, 0, false}, {2, 0, false},   {44, 3, true},  {28, 1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ConnectorTypeInGroup(c.type, c.group), c.in) << c.type << " in " << c.group;

  // Group sizes as listed, ids 0..51.
  const int sizes[16] = {12, 4, 4, 3, 6, 3, 3, 3, 3, 2, 7, 4, 9, 4, 8, 8};
  // Each member adds 1 through the bool. The totals catch a type wrongly added to a group even
  // when no case above names it.
  for (unsigned group = 0; group < 16; ++group) {
    int n = 0;
    for (unsigned type = 0; type < 52; ++type) n += ConnectorTypeInGroup(type, group);
    EXPECT_EQ(n, sizes[group]) << group;
  }
}

TEST(ConnectorTypeOrder, TemplateAndNoneFirstThenById) {
  std::vector<int> types = {39, 2, 20, 15};
  std::stable_sort(types.begin(), types.end(), ConnectorTypeOrderLess);
  EXPECT_EQ(types, (std::vector<int>{20, 2, 15, 39}));
  EXPECT_TRUE(ConnectorTypeOrderLess(0, 3));
  EXPECT_FALSE(ConnectorTypeOrderLess(3, 0));
  // 20 and 0 each count as less than the other. A sort needs an order where that cannot happen, so
  // a list to be sorted may hold one of them but not both.
  EXPECT_TRUE(ConnectorTypeOrderLess(20, 0));
  EXPECT_TRUE(ConnectorTypeOrderLess(0, 20));
}

TEST(ConnectorTypeOrder, DisplayOrder) {
  std::vector<int> order = GetConnectorTypeDisplayOrder();
  ASSERT_EQ(order.size(), 39u);
  EXPECT_EQ(order[0], 20);
  EXPECT_EQ(order[1], 9);
  EXPECT_EQ(order[2], 15);
  EXPECT_EQ(order.back(), 30);
  std::set<int> distinct(order.begin(), order.end());
  // 46 symbols less the 7 left out below makes 39, so with no duplicates the list holds all the
  // others.
  EXPECT_EQ(distinct.size(), 39u);
  for (int left : {0, 34, 37, 38, 41, 49, 50}) EXPECT_EQ(distinct.count(left), 0u) << left;
  for (int id : order) EXPECT_NE(GetConnectorSymbol(id), nullptr) << id;
}

namespace {
// Theme stand-in: String link 0xFF000000, highlight 0xFF204080, contrast 0x00FFFFFF.
uint32_t TestThemeColour(int id) {
  // Any other id gives a colour that matches no expected result, so reading a wrong slot shows up.
  switch (id) {
    case 449: return 0xFF000000u;
    case 493: return 0xFF204080u;
    case 537: return 0x00FFFFFFu;
    default: return 0x12345678u;
  }
}
}  // namespace

TEST(ConnectorTypeTable, LinkColoursBlendBetweenThemeEntries) {
  SetConnectorThemeColourLookup(TestThemeColour);
  CGOConnectorSymbol* text = GetConnectorSymbol(CT_String);
  EXPECT_EQ(text->GetLinkColour(-1), 0xFF000000u);
  // Positions outside 0..1 are held to the ends. Halfway, 0x20, 0x40 and 0x80 are halved to 0x10,
  // 0x20 and 0x40, while alpha is 0xFF at both ends.
  EXPECT_EQ(text->GetLinkColour(0.5f), 0xFF102040u);
  EXPECT_EQ(text->GetLinkColour(2), 0xFF204080u);
  EXPECT_EQ(text->GetLinkContrastColour(0.5f), 0x7F7F7F7Fu);  // 127.5 truncated in every channel
  // The contrast blend starts from the link colour, not from the highlight, whose unequal channels
  // could not give the equal ones above.
  EXPECT_EQ(text->GetLinkContrastColour(1), 0x00FFFFFFu);
  EXPECT_EQ(GetConnectorSymbol(CT_None)->GetLinkColour(0), 0u);  // colour id 0: no lookup
  SetConnectorThemeColourLookup(nullptr);
  EXPECT_EQ(text->GetLinkColour(0), 0u);
}
