// The symbol table as built from the definitions of ids 1..295, and the hook for later groups.
#include <gtest/gtest.h>

#include <set>

#include "SymbolTestSupport.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"

using cattest::SymbolTest;

namespace {

// Keeps the order and the duplicates of the list, so comparing two results checks the type of each
// pin at its position, not just which types occur.
std::vector<int> Types(const std::vector<CConnectorInfo*>& list) {
  std::vector<int> types;
  for (const CConnectorInfo* info : list) types.push_back(info->GetDataType());
  return types;
}

}  // namespace

TEST_F(SymbolTest, LookupsOutsideTheDefinitionsAreNull) {
  SetSymbolLabelsDrawn(false);
  // 1200 is the first id past the table, and 296 the first past the lower definitions; 2, 14 and 7
  // lie inside the range but have no symbol.
  for (int id : {0, -5, 1200, 296, 2, 14, 7}) EXPECT_EQ(GetPrimitiveSymbol(id), nullptr) << id;
}

TEST_F(SymbolTest, LowerDefinitionsCountsAndFlags) {
  // Standard backgrounds are counted by their part below, and those parts are made in editor mode;
  // without it the count of standard symbols would come out wrong.
  UseEditorMode();
  int defined = 0, standard = 0, flag2 = 0;
  std::set<int> flag4;
  for (int id = 1; id <= 295; ++id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    if (!s) continue;
    ++defined;
    EXPECT_EQ(s->m_id, id);
    // Symbols without parts exist, such as 1, so the emptiness test has to come before the access
    // to the first part.
    if (!s->m_parts.empty() && s->m_parts[0]->GetId() == GOID_StdPrimitiveBackground) ++standard;
    if (s->m_flags & PSF_Flag2) ++flag2;
    if (s->m_flags & PSF_Flag4) flag4.insert(id);
    EXPECT_TRUE(s->m_tags.empty());
  }
  EXPECT_EQ(defined, 158);
  EXPECT_EQ(standard, 114);
  EXPECT_EQ(flag2, 35);
  EXPECT_EQ(flag4, (std::set<int>{1, 138, 139}));
  EXPECT_EQ(measurer.created, 1);  // measured once, on one surface
  EXPECT_EQ(measurer.deleted, 1);
}

TEST_F(SymbolTest, ConnectorListsOfSampleTypes) {
  SetSymbolLabelsDrawn(false);
  struct Case {
    int id;
    std::vector<int> ins, outs;
  } cases[] = {
      {1, {}, {}},
      {8, {CT_Poly}, {CT_Mono, CT_String}},
      {12, {CT_View, CT_Float, CT_Float, CT_Trigger}, {CT_View}},
      {17, {}, {CT_Trigger}},
      {96, {CT_View, CT_Area, CT_Colour, CT_String, CT_Font, CT_StringFormat}, {CT_View}},
      {111,
       {CT_Mouse, CT_Float, CT_Float, CT_Float, CT_Float, CT_Float, CT_Float, CT_Float, CT_Float, CT_Int},
       {CT_Float, CT_Float, CT_Trigger, CT_Trigger, CT_Trigger, CT_Boolean}},
      {137, {CT_Int, CT_Template}, {CT_Template}},
      {138, {}, {CT_Template}},
      {139, {CT_Template}, {}},
      {158, {}, {}},
      {169, {CT_Mono, CT_Mono}, {CT_String}},
      {172, {CT_View, CT_Bitmap, CT_Area, CT_Area, CT_ColourMatrix}, {CT_View}},
      {236, {CT_String}, {CT_String}},
      {243, {CT_String}, {CT_Rule, CT_Boolean, CT_Trigger, CT_Trigger}},
      {250, {CT_Rule}, {CT_Rule, CT_Rule, CT_String}},
      {247, {CT_Rule, CT_String}, {CT_Rule}},
      {295, {CT_Stream, CT_Stream}, {CT_Stream}},
  };
  // Inputs and outputs are compared separately and in pin order, so swapping two pins of different
  // types fails even though the set of types stays the same.
  for (const Case& c : cases) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(c.id);
    ASSERT_NE(s, nullptr) << c.id;
    EXPECT_EQ(Types(s->m_inputs), c.ins) << c.id;
    EXPECT_EQ(Types(s->m_outputs), c.outs) << c.id;
  }
  EXPECT_EQ(GetPrimitiveSymbol(190)->m_inputs.size(), 11u);
  EXPECT_EQ(GetPrimitiveSymbol(190)->m_outputs.size(), 9u);
  EXPECT_EQ(GetPrimitiveSymbol(189)->m_inputs.size(), 10u);
}

TEST_F(SymbolTest, PinPositionsAndBoundsOfDirectSymbols) {
  SetSymbolLabelsDrawn(false);
  CPrimitiveSymbol* module = GetPrimitiveSymbol(1);
  EXPECT_TRUE(module->m_bounds.Equals(Gdiplus::RectF(-1, -2, 9, 4)));
  EXPECT_TRUE(module->m_parts.empty());
  EXPECT_EQ(module->m_flags, 5);
  // 138 has just an output and 139 just an input, so their pins lie on opposite sides: x 6 on the
  // right, x 0 on the left.
  EXPECT_EQ(GetPrimitiveSymbol(138)->m_outputs[0]->m_x, 6);
  EXPECT_EQ(GetPrimitiveSymbol(139)->m_inputs[0]->m_x, 0);
  EXPECT_EQ(GetPrimitiveSymbol(8)->m_outputs[1]->m_y, 3);
  CPrimitiveSymbol* multiLine = GetPrimitiveSymbol(236);
  EXPECT_EQ(multiLine->m_inputs[0]->m_y, 1);
  EXPECT_EQ(multiLine->m_outputs[0]->m_y, 1);
  // The output pin lies on the right edge of the symbol's background, which is 12 wide; the same
  // holds for 250 below, with x 7 and a width of 7.
  EXPECT_EQ(multiLine->m_outputs[0]->m_x, 12);
  EXPECT_EQ(multiLine->m_parts.size(), 2u);  // made directly: present in every run mode
  CPrimitiveSymbol* action = GetPrimitiveSymbol(250);
  EXPECT_EQ(action->m_outputs[2]->m_y, 5);
  EXPECT_EQ(action->m_outputs[2]->m_x, 7);
  // The whole flag value is compared, so a further flag set on this symbol fails too.
  EXPECT_EQ(GetPrimitiveSymbol(243)->m_flags, PSF_Superseded);
  // Two symbols of one class that differ only in looks.
  CPrimitiveSymbol* add = GetPrimitiveSymbol(15);
  CPrimitiveSymbol* mul = GetPrimitiveSymbol(20);
  EXPECT_EQ(Types(add->m_inputs), Types(mul->m_inputs));
  EXPECT_TRUE(add->m_bounds.Equals(mul->m_bounds));
}

TEST_F(SymbolTest, LabelsNamesAndDescriptionsComeFromStringIds) {
  SetSymbolLabelsDrawn(false);
  // Makes string id n read as "T" followed by n, so an expected text names the id it must come
  // from. It is called ahead of the first lookup, because the lookup builds the symbol together
  // with its texts.
  LoadNumberedTexts();
  CPrimitiveSymbol* resize = GetPrimitiveSymbol(12);
  EXPECT_EQ(resize->m_name, "T20050");
  EXPECT_EQ(resize->m_inputs[0]->m_label, "");
  EXPECT_EQ(resize->m_inputs[0]->m_name, "");
  EXPECT_EQ(resize->m_inputs[1]->m_label, "T20051");
  EXPECT_EQ(resize->m_inputs[1]->m_name, "T20052");
  // The descriptions have string ids of their own, apart from the run used for the name and the
  // pins.
  EXPECT_EQ(resize->m_descriptions, (std::vector<CString>{"T19108"}));
  // One text: it is the name, and there is no label.
  EXPECT_EQ(GetPrimitiveSymbol(30)->m_inputs[0]->m_name, "T21243");
  EXPECT_EQ(GetPrimitiveSymbol(30)->m_inputs[0]->m_label, "");
  // Out-of-order ids as tabled.
  CPrimitiveSymbol* accu = GetPrimitiveSymbol(108);
  EXPECT_EQ(accu->m_inputs[5]->m_label, "T21379");
  EXPECT_EQ(accu->m_inputs[5]->m_name, "T21380");
  // The two descriptions keep the order of the definition, 19114 before 19113, and are not sorted
  // by id.
  EXPECT_EQ(GetPrimitiveSymbol(145)->m_descriptions, (std::vector<CString>{"T19114", "T19113"}));
  // These names are written in the definitions rather than taken from a string id, so the numbered
  // texts do not replace them.
  EXPECT_EQ(GetPrimitiveSymbol(11)->m_name, "Float");
  EXPECT_EQ(GetPrimitiveSymbol(138)->m_name, "In");
}

TEST_F(SymbolTest, EditorModeLaysOutStandardSymbols) {
  UseEditorMode();
  LoadNumberedTexts();
  CPrimitiveSymbol* button = GetPrimitiveSymbol(17);
  ASSERT_EQ(button->m_parts.size(), 3u);
  EXPECT_EQ(button->m_parts[2]->GetId(), GOID_TriggerPrimitiveButton);
  // Title "T25806" = 6 + 1; no labels: W 7.
  EXPECT_EQ(button->m_bounds.Width, 9);
  // Output pins sit on the right edge, at x = W, while the bounds are 2 wider than W: 7 + 2 = 9
  // above.
  EXPECT_EQ(button->m_outputs[0]->m_x, 7);
  // Symbol 12: label "T20055" (7.75) in row 3, no output label there.
  CPrimitiveSymbol* resize = GetPrimitiveSymbol(12);
  EXPECT_EQ(resize->m_bounds.Height, 11);  // pins down to y 9
  EXPECT_EQ(resize->m_bounds.Width, 11);   // title 7; row 3: 7.75 + 2 -> 9
  // The same rule with W 9: the pin is at 9 and the bounds are 11 wide. Row 3 needs 7.75 + 2 =
  // 9.75 and so decides the width over the title's 7.
  EXPECT_EQ(resize->m_outputs[0]->m_x, 9);
  // Outside standard symbols the pins stay where the builders put them.
  EXPECT_EQ(GetPrimitiveSymbol(138)->m_outputs[0]->m_x, 6);
}

namespace {

// The name given to 303 here is meant to be overwritten by RedefineForTest, which shows which of
// the two groups ran last. Defining 401 before 303 shows that ids within a group need not ascend.
void DefineUpperForTest(CPrimitiveSymbolTable* table, Gdiplus::Graphics*) {
  CPrimitiveSymbol* s = table->AddSymbol(401);
  s->SetBounds(-1, 0, 6, 2);
  AddSymbolInput(s, 1, CT_Template, CString(), "Link");
  table->AddSymbol(303)->SetName("first");
}

// 1199 is the highest id the table takes, so this also covers its last slot.
void RedefineForTest(CPrimitiveSymbolTable* table, Gdiplus::Graphics*) {
  table->AddSymbol(303)->SetName("second");
  table->AddSymbol(1199)->SetName("last");
}

// 1200 is one past the last slot, which makes AddSymbol throw.
void BrokenForTest(CPrimitiveSymbolTable* table, Gdiplus::Graphics*) { table->AddSymbol(1200); }

}  // namespace

TEST_F(SymbolTest, LaterGroupsRunInOrderAfterTheLowerDefinitions) {
  SetSymbolLabelsDrawn(false);
  // Registered in the wrong order on purpose: the number decides the order of the runs, not the
  // order of the calls. If 1000 ran ahead of 303, the name of 303 would end as "first".
  RegisterPrimitiveSymbolDefinitions(1000, RedefineForTest);
  RegisterPrimitiveSymbolDefinitions(303, DefineUpperForTest);
  RegisterPrimitiveSymbolDefinitions(303, DefineUpperForTest);  // once only
  EXPECT_EQ(GetPrimitiveSymbol(303)->m_name, "second");
  EXPECT_EQ(GetPrimitiveSymbol(1199)->m_name, "last");
  EXPECT_EQ(GetPrimitiveSymbol(401)->m_inputs[0]->m_name, "Link");
  EXPECT_NE(GetPrimitiveSymbol(138), nullptr);
  // Registrations outlive the table, so a test has to withdraw its own. Freeing the table
  // afterwards drops the symbols these groups made; until then a lookup of 303 could still find
  // one.
  UnregisterPrimitiveSymbolDefinitions(RedefineForTest);
  UnregisterPrimitiveSymbolDefinitions(DefineUpperForTest);
  FreePrimitiveSymbols();
  EXPECT_EQ(GetPrimitiveSymbol(303), nullptr);
}

namespace {

int g_countedRuns = 0;

void CountedForTest(CPrimitiveSymbolTable* table, Gdiplus::Graphics*) {
  ++g_countedRuns;
  table->AddSymbol(1198)->SetName("counted");
}

}  // namespace

// A lookup runs the definitions of its own id only, once each has run to the end once; a group
// that redefines an id runs for it every time.
TEST_F(SymbolTest, ALookupSkipsGroupsThatDefineOtherIds) {
  SetSymbolLabelsDrawn(false);
  // The counter lives as long as the process, so it has to start from 0 here for the exact counts
  // below to hold.
  g_countedRuns = 0;
  RegisterPrimitiveSymbolDefinitions(1000, CountedForTest);
  RegisterPrimitiveSymbolDefinitions(1000, RedefineForTest);
  EXPECT_NE(GetPrimitiveSymbol(12), nullptr);
  EXPECT_EQ(g_countedRuns, 1);  // not known yet: it runs
  for (int id : {1, 17, 40, 138}) EXPECT_NE(GetPrimitiveSymbol(id), nullptr) << id;
  FreePrimitiveSymbols();
  EXPECT_NE(GetPrimitiveSymbol(12), nullptr);
  // Which ids a group defines is remembered across FreePrimitiveSymbols: the symbols are gone, but
  // looking up 12 again does not run the group a second time.
  EXPECT_EQ(g_countedRuns, 1);
  EXPECT_EQ(GetPrimitiveSymbol(1198)->m_name, "counted");
  // 1198 is one of this group's own ids, so the lookup has to run it again to make the symbol.
  EXPECT_EQ(g_countedRuns, 2);
  EXPECT_EQ(GetPrimitiveSymbol(303)->m_name, "second");
  FreePrimitiveSymbols();
  // 303 is an id of RedefineForTest, so that group runs again after the free, while the counted
  // group, which does not define 303, stays at 2 runs.
  EXPECT_EQ(GetPrimitiveSymbol(303)->m_name, "second");
  EXPECT_EQ(g_countedRuns, 2);
  UnregisterPrimitiveSymbolDefinitions(CountedForTest);
  UnregisterPrimitiveSymbolDefinitions(RedefineForTest);
  FreePrimitiveSymbols();
}

TEST_F(SymbolTest, FailedBuildLeavesTheTableUnbuilt) {
  SetSymbolLabelsDrawn(false);
  // Although the lookup below asks for id 1, this group still runs, because a group that has never
  // run to its end is not yet known to leave id 1 alone.
  RegisterPrimitiveSymbolDefinitions(1000, BrokenForTest);
  try {
    GetPrimitiveSymbol(1);
    // Reached only if the lookup did not throw.
    FAIL();
  } catch (const char* text) {
    EXPECT_STREQ(text, "Symbols array is too small");
  }
  // Has to come before the next lookup, which would otherwise run the group and throw again.
  UnregisterPrimitiveSymbolDefinitions(BrokenForTest);
  EXPECT_NE(GetPrimitiveSymbol(1), nullptr);  // built again from the start
}

namespace {

// Everything a symbol holds, as text.
std::string Describe(const CPrimitiveSymbol* s) {
  // Gaps get a text as well, so an id without a symbol has to be missing in both tables to compare
  // equal.
  if (!s) return "none";
  std::string text = std::to_string(s->m_id) + " " + s->m_name.GetString();
  auto number = [&text](double v) { text += " " + std::to_string(v); };
  for (float v : {s->m_bounds.X, s->m_bounds.Y, s->m_bounds.Width, s->m_bounds.Height}) number(v);
  for (int v : {s->m_flags, s->m_typeNameId, s->m_typeHelpId, static_cast<int>(s->m_parts.size())}) number(v);
  for (const CGraphicsObj* part : s->m_parts) number(part->GetId());
  for (const CString& d : s->m_descriptions) text += std::string(" d:") + d.GetString();
  for (const auto* list : {&s->m_inputs, &s->m_outputs}) {
    // The mark in front of each list keeps inputs and outputs apart: a pin that moved from one
    // list to the other changes the text.
    text += " |";
    for (const CConnectorInfo* c : *list) {
      text += std::string(" ") + c->m_label.GetString() + "/" + c->m_name.GetString();
      for (double v : {static_cast<double>(c->GetDataType()), static_cast<double>(c->m_x), static_cast<double>(c->m_y)})
        number(v);
    }
  }
  return text;
}

}  // namespace

TEST_F(SymbolTest, ASymbolBuiltOnItsOwnEqualsItsPlaceInTheWholeTable) {
  SetSymbolLabelsDrawn(false);
  std::vector<std::string> whole;
  // Asking for the table builds all of it at once; the texts taken from it are the reference for
  // the single lookups below. Ids start at 1, so id n is found at whole[n - 1].
  CPrimitiveSymbolTable* table = GetPrimitiveSymbolTable();
  for (int id = 1; id < kPrimitiveTypeSlots; ++id) whole.push_back(Describe(table->Get(id)));
  // Each id first looked up in a fresh table, in an order that leaves earlier and later ids unbuilt.
  for (int start : {0, 1}) {
    FreePrimitiveSymbols();
    // Start 0 begins at the last id and start 1 one below it. Steps of 2 leave every other id
    // unbuilt in each pass, and the two passes together cover all ids.
    for (int id = kPrimitiveTypeSlots - 1 - start; id >= 1; id -= 2)
      ASSERT_EQ(Describe(GetPrimitiveSymbol(id)), whole[static_cast<size_t>(id - 1)]) << id;
  }
  // The rest of the table is built around the symbols already handed out, which stay.
  CPrimitiveSymbol* kept = GetPrimitiveSymbol(12);
  ASSERT_NE(kept, nullptr);
  // The pointer itself is compared, not the contents: callers may still hold a symbol from an
  // earlier lookup, and replacing it while completing the table would leave them with a stale one.
  EXPECT_EQ(GetPrimitiveSymbolTable()->Get(12), kept);
  for (int id = 1; id < kPrimitiveTypeSlots; ++id)
    ASSERT_EQ(Describe(GetPrimitiveSymbolTable()->Get(id)), whole[static_cast<size_t>(id - 1)]) << id;
}
