// The toolbox model: search scores, filters, the list order, the selection items, the recent
// list, adding modules and the window's questions.
#include <filesystem>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "editor/toolbox/ToolboxFiles.h"
#include "editor/toolbox/ToolboxSearch.h"
#include "plugin/base/Folders.h"
#include "tests/editor/toolbox/ToolboxTestKit.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Checks the way from a search text to the rows shown: the text becomes lower-case words, items
// are scored against them, filters drop items, and what is left is ordered by score and then by
// name. The first tests call the splitter and the scorer directly; the later ones fill a fixture's
// toolbox and mostly compare the shown names joined by bars. Filters are edited through a
// reference into the toolbox, so an edit has to come before the search that should see it.
// Application settings live in one shared instance, so tests that depend on a setting assign it
// first.
struct ToolboxScoreCase {
  const char* search;
  const char* name;
  const char* secondName;
  const char* help;
  bool taken;
  int32_t score;
};

// The first listed type id whose symbol passes the test; 0 when none does.
template <class Test>
int FindListedType(Test test) {
  // Starting at 1 keeps 0 free as the "none found" answer. A slot may hold no symbol, so the
  // pointer is tested before its flags.
  for (int id = 1; id < kPrimitiveTypeSlots; ++id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    // Plain component types with pins (not the module and boundary types).
    if (s && (s->m_flags & (PSF_ListedInToolbox | PSF_ListedMarked)) && (s->m_flags & PSF_Flag4) == 0 &&
        !s->m_inputs.empty() && !s->m_outputs.empty() && test(*s))
      return id;
  }
  // Callers that cannot go on without a type must check for 0 before creating anything from it.
  return 0;
}

// One match on either side is enough: a symbol with a Float input and an Int output has both
// types.
bool SymbolHasType(const CPrimitiveSymbol& s, int type) {
  for (const auto* list : {&s.m_inputs, &s.m_outputs})
    for (const CConnectorInfo* c : *list)
      if (c->GetDataType() == type) return true;
  return false;
}

}  // namespace

TEST(ToolboxScoreTest, WordsScoreByPlaceWholenessAndRank) {
  // Scores add up per word, and earlier words weigh more: the last word counts 4 x 2, the one
  // before it 4 x 3, then 4 x 4. For "osc sine" against "sine osc", osc is worth 33 and sine 83,
  // so 4 x 3 x 33 + 4 x 2 x 83 = 396 + 664 = 1060. A name equal to the word gains 100000, which
  // lifts it far above partial matches: 4 x 2 x 100083 = 800664.
  const ToolboxScoreCase cases[] = {
      {"osc", "osc", "osc", "", true, 800664},
      {"osc", "oscillator", "oscillator", "", true, 656},
      {"osc", "sine osc", "sine osc", "", true, 264},
      {"osc", "my big sine osc", "my big sine osc", "", true, 104},
      {"osc sine", "sine osc", "sine osc", "", true, 1060},
      // Upper-case search words and names compare lower-cased.
      {"OSC", "Osc", "Osc", "", true, 800664},
      // Only the help text has the word: 1 a word.
      {"xyz", "oscillator", "oscillator", "has xyz in it", true, 1},
      {"xyz abc", "oscillator", "oscillator", "abc xyz", true, 2},
      {"xyz abc", "oscillator", "oscillator", "xyz only", false, 0},
      // The first word is in the name, the second in neither name: left out, help or not.
      {"osc xyz", "oscillator", "oscillator", "xyz", false, 0},
      // A whole second name adds 10, not 100000: 4 x 2 x (1 + 10 + 1 + 1 + 80).
      {"osc", "generator", "osc", "", true, 744},
      // The second name is looked at only when the name lacks the word.
      {"gen", "generator", "gen", "", true, 4 * 2 * 82},
      // Two blanks give an empty word between them, which matches every text at its start.
      {"sine  osc", "sine osc", "sine osc", "", true, 4 * 4 * 83 + 4 * 3 * 82 + 4 * 2 * 33},
      // c counts at most 4 blanks: "a b c d e osc" gives 1 + 1 + 1 + 0.
      {"osc", "a b c d e osc", "", "", true, 4 * 2 * 3},
      // No blank before the match, not at the end: 0 + 0 + 1 + 10 x 4.
      {"sc", "oscx", "", "", true, 4 * 2 * 41},
      {"zz", "oscillator", "", "", false, 0},
  };
  for (const ToolboxScoreCase& c : cases) {
    SToolboxSearchTexts texts{c.name, c.secondName, c.help};
    // The scorer is given texts already in lower case. The search words need no such step here,
    // because the splitter lowers them itself.
    texts.m_name.MakeLower();
    texts.m_secondName.MakeLower();
    texts.m_helpText.MakeLower();
    // A start value that no case expects, so a scorer that accepts an item without writing a score
    // fails the comparison.
    int32_t score = -1;
    const bool taken = ScoreToolboxSearch(texts, SplitToolboxSearchWords(c.search), score);
    EXPECT_EQ(taken, c.taken) << c.search << " / " << c.name;
    // The score of a refused item is left unchecked; callers should go by the returned bool.
    if (c.taken) {
      EXPECT_EQ(score, c.score) << c.search << " / " << c.name;
    }
  }
}

// Blanks at both ends are dropped, and a carriage return with its line feed separates words once.
// Two blanks inside the text still leave an empty word between them, so "Sine  x" gives three
// words, not two.
TEST(ToolboxScoreTest, SearchTextSplitsAtBlanksAndLineBreaks) {
  EXPECT_TRUE(SplitToolboxSearchWords("").empty());
  EXPECT_TRUE(SplitToolboxSearchWords("   ").empty());
  const std::vector<CString> words = SplitToolboxSearchWords("  Osc\r\nSine  x ");
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[0], CString("osc"));
  EXPECT_EQ(words[1], CString("sine"));
  EXPECT_EQ(words[2], CString(""));
  EXPECT_EQ(words[3], CString("x"));
}

// The items are added in an order that matches neither expected result, so both orders must come
// from sorting. Their scores for "osc" are 800664, 656, 264 and 104; "unrelated" does not match
// and is left out.
TEST_F(ToolboxTest, ListOrderFollowsScoresThenNamesWithoutCase) {
  AddModuleItem("my big sine osc");
  AddModuleItem("oscillator");
  AddModuleItem("osc");
  AddModuleItem("sine osc");
  AddModuleItem("unrelated");
  EXPECT_EQ(Search("osc"), "osc|oscillator|sine osc|my big sine osc");
  // A search also makes its best hit the current item.
  EXPECT_EQ(toolbox->GetList()->GetCurrentItem()->GetName(), CString("osc"));
  EXPECT_EQ(Search(""), "my big sine osc|osc|oscillator|sine osc|unrelated");
}

// "beta" and "BETA" are equal when case is ignored, so they keep the order in which they were
// added. An unstable sort could swap them.
TEST_F(ToolboxTest, EqualScoresSortByNameStably) {
  AddModuleItem("beta");
  AddModuleItem("BETA");
  AddModuleItem("Alpha");
  EXPECT_EQ(Search(""), "Alpha|beta|BETA");
  EXPECT_EQ(Search("a"), "Alpha|beta|BETA");  // a at the end of each name: every score is equal
  toolbox->GetCatalogue();
}

TEST_F(ToolboxTest, FiltersByKindTypeTagFavouriteAndExperimental) {
  AddModuleItem("plain", {"audio"});
  AddModuleItem("panel", {"fx"}, true);
  AddModuleItem("typed", {"midi", "audio"}, false, {CT_Float, CT_Int});
  AddModuleItem("half typed", {}, false, {CT_Float});
  // Needs a primitive with both types, so that it passes the connector filter below, and one that
  // is not marked, so that the experimental setting cannot hide it.
  const int bothTypes = FindListedType([](const CPrimitiveSymbol& s) {
    return (s.m_flags & PSF_ListedMarked) == 0 && SymbolHasType(s, CT_Float) && SymbolHasType(s, CT_Int);
  });
  ASSERT_NE(bothTypes, 0);
  CGOToolboxItem* primitive = AddPrimitiveItem(bothTypes);
  ASSERT_NE(primitive, nullptr);
  // The expected strings place this name between "half typed" and "plain", and before "typed", so
  // the test relies on the chosen primitive's name sorting there.
  const std::string p = primitive->GetName().str();

  SToolboxFilter& f = toolbox->Filter();
  f.m_kindMask = TKB_PanelModules;
  EXPECT_EQ(Search(""), "panel");
  // Kind bits combine as alternatives. "panel" is missing because a module with a panel has its
  // own bit and does not count under the plain module bit.
  f.m_kindMask = TKB_Primitives | TKB_Modules;
  EXPECT_EQ(Search(""), "half typed|" + p + "|plain|typed");
  // A mask of 0 means no kind filter, not that no kind is allowed.
  f.m_kindMask = 0;

  // An item must have all the chosen connector types: "half typed" has Float but no Int and drops
  // out.
  f.m_connectorTypes = {CT_Float, CT_Int};
  EXPECT_EQ(Search(""), p + "|typed");
  f.m_connectorTypes.clear();

  // Tags work the other way round, as one match is enough: "panel" has just fx and "typed" has
  // midi but not fx, yet both are shown.
  f.m_tags = {"fx", "midi"};
  EXPECT_EQ(Search(""), "panel|typed");
  f.m_tags = {"Audio"};  // tags compare with their letter case
  EXPECT_EQ(Search(""), "");
  f.m_tags.clear();

  toolbox->SetViewMode(TVM_Favourites);
  EXPECT_EQ(Search(""), "");
  primitive->SetFavourite(true);
  EXPECT_EQ(Search(""), p);
  toolbox->SetViewMode(TVM_Catalogue);

  // The catalogue may have no marked primitive, in which case this part is skipped.
  const int marked = FindListedType([](const CPrimitiveSymbol& s) { return (s.m_flags & PSF_ListedMarked) != 0; });
  if (marked != 0) {
    CGOToolboxItem* experimental = AddPrimitiveItem(marked);
    ASSERT_NE(experimental, nullptr);
    EXPECT_TRUE(experimental->IsExperimental());
    CAppSettings::Instance().m_showExperimentalComponents = false;
    // Searching for the item's own name rules out a text mismatch, so the setting alone decides
    // whether it appears.
    EXPECT_EQ(Search(experimental->GetName().GetString()).find(experimental->GetName().str()), std::string::npos);
    CAppSettings::Instance().m_showExperimentalComponents = true;
    EXPECT_NE(Search(experimental->GetName().GetString()).find(experimental->GetName().str()), std::string::npos);
  }
}

TEST_F(ToolboxTest, ClearFiltersEmptiesEveryFilter) {
  AddModuleItem("one", {"a"});
  AddModuleItem("two", {"b"}, true);
  SToolboxFilter& f = toolbox->Filter();
  f.m_searchText = "one";
  f.m_tags = {"a"};
  f.m_connectorTypes = {CT_Float};
  f.m_kindMask = TKB_PanelModules;
  toolbox->ClearFilters();
  EXPECT_TRUE(f.m_searchText.IsEmpty() && f.m_tags.empty() && f.m_connectorTypes.empty());
  EXPECT_EQ(f.m_kindMask, 0);
  // The test calls no rebuild itself; clearing the filters has to bring the list up to date.
  EXPECT_EQ(Shown(), "one|two");
}

TEST_F(ToolboxTest, SelectionItemsStandForTheSelectedComponents) {
  CInstCustom* m = Module(root);
  m->SetLabel("A Picked");
  const int type = FindListedType([](const CPrimitiveSymbol& s) { return (s.m_flags & PSF_ListedMarked) == 0; });
  CInst* primitive = Add(root, CreatePrimitive(type, engine.get(), root, 5, 5));
  ASSERT_NE(primitive, nullptr);
  AddModuleItem("catalogue item");

  // The empty handle at the end yields no item, so three handles give two items.
  toolbox->ShowSelectionItems({CInstHandle(m), CInstHandle(primitive), CInstHandle()});
  ASSERT_EQ(toolbox->GetSelectionItems().size(), 2u);
  CGOToolboxItem* moduleItem = toolbox->GetSelectionItems()[0];
  CGOToolboxItem* primitiveItem = toolbox->GetSelectionItems()[1];
  EXPECT_EQ(moduleItem->GetName(), CString("A Picked"));
  EXPECT_NE(moduleItem->GetModule()->GetInstance(), m);  // a copy
  EXPECT_TRUE(moduleItem->GetModule()->GetKeepInstance());
  EXPECT_EQ(primitiveItem->GetTypeId(), type);
  EXPECT_NE(primitiveItem->GetInstance(), primitive);  // a new instance of the type
  toolbox->RebuildList(true);
  // While selection items exist they replace the catalogue in the list, so "catalogue item" is
  // absent.
  EXPECT_EQ(toolbox->GetList()->GetItems(), (std::vector<CGOToolboxItem*>{moduleItem, primitiveItem}));  // by name

  // A selection item in the recent list leaves it with the selection.
  toolbox->AddRecentItems({moduleItem});
  // The recent list, the insert choice and the list refer to items by plain pointer. Clearing the
  // selection items must therefore remove this one from all three, or a stale pointer would
  // remain.
  toolbox->SetInsertSelection(moduleItem, 2);
  toolbox->ClearSelectionItems();
  EXPECT_TRUE(toolbox->GetRecentItems().empty());
  EXPECT_EQ(toolbox->GetInsertItem(), nullptr);
  EXPECT_TRUE(toolbox->GetList()->GetItems().empty());
  // Clearing leaves the list empty; the catalogue comes back with this rebuild.
  toolbox->RebuildList(true);
  EXPECT_EQ(Shown(), "catalogue item");

  // In view mode 2 the recent list is shown even while selection items exist.
  toolbox->AddRecentItems({toolbox->GetCatalogue()[0]});
  toolbox->ShowSelectionItems({CInstHandle(m)});
  toolbox->SetViewMode(TVM_Recent);
  toolbox->RebuildList(true);
  EXPECT_EQ(Shown(), "catalogue item");
}

TEST_F(ToolboxTest, TagBarHidesWhileSelectionItemsShowAndSettingStaysWanted) {
  CAppSettings& s = CAppSettings::Instance();
  s.m_showTagBar = true;
  s.m_tagBarHiddenForNow = false;
  CInstCustom* m = Module(root);
  toolbox->ShowSelectionItems({CInstHandle(m)});
  // Showing or clearing selection items is followed by this call, which moves the tag bar setting.
  // The second flag remembers that the bar was on, so it can be restored later.
  toolbox->UpdateSelectionView();
  EXPECT_FALSE(s.m_showTagBar);
  EXPECT_TRUE(s.m_tagBarHiddenForNow);
  toolbox->ClearSelectionItems();
  toolbox->UpdateSelectionView();
  EXPECT_TRUE(s.m_showTagBar);
  EXPECT_FALSE(s.m_tagBarHiddenForNow);

  toolbox->Filter().m_tags = {"x"};
  toolbox->ShowTagBar(true);  // no change: the tags stay
  EXPECT_EQ(toolbox->Filter().m_tags.size(), 1u);
  // Turning the bar off also drops the chosen tags, which would otherwise go on filtering with no
  // buttons in view.
  toolbox->ShowTagBar(false);
  EXPECT_TRUE(toolbox->Filter().m_tags.empty());
  EXPECT_FALSE(s.m_showTagBar);
}

TEST_F(ToolboxTest, RecentListMovesToFrontAndKeepsAtMostTheSetSize) {
  for (int k = 0; k < 120; ++k) AddModuleItem(("m" + std::to_string(k)).c_str());
  const std::vector<CGOToolboxItem*>& all = toolbox->GetCatalogue();
  // A setting above 100 is capped: of 120 items added one by one, the newest 100 stay, all[119]
  // down to all[20].
  CAppSettings::Instance().m_recentToolboxItemsSize = 250;
  for (CGOToolboxItem* item : all) toolbox->AddRecentItems({item});
  ASSERT_EQ(toolbox->GetRecentItems().size(), 100u);
  EXPECT_EQ(toolbox->GetRecentItems().front(), all[119]);
  // all[50] is still among those kept, so it moves to the front without a second entry and the
  // size stays at 100.
  toolbox->AddRecentItems({all[50]});
  EXPECT_EQ(toolbox->GetRecentItems().size(), 100u);
  EXPECT_EQ(toolbox->GetRecentItems().front(), all[50]);
  EXPECT_EQ(std::count(toolbox->GetRecentItems().begin(), toolbox->GetRecentItems().end(), all[50]), 1);
  // Several at once go to the front in their order.
  toolbox->AddRecentItems({all[1], all[2]});
  EXPECT_EQ(toolbox->GetRecentItems()[0], all[1]);
  EXPECT_EQ(toolbox->GetRecentItems()[1], all[2]);
  EXPECT_EQ(toolbox->GetRecentItems()[2], all[50]);
  // A smaller size takes effect with the next addition, which trims the list to 20.
  CAppSettings::Instance().m_recentToolboxItemsSize = 20;
  toolbox->AddRecentItems({all[3]});
  EXPECT_EQ(toolbox->GetRecentItems().size(), 20u);
  // The empty-space menu names the recent items.
  EXPECT_EQ(toolbox->GetRecentItemNames()[0], CString("m3"));
}

TEST_F(ToolboxTest, FindsByTypeIdPathAndSystemName) {
  const int type = FindListedType([](const CPrimitiveSymbol& s) { return (s.m_flags & PSF_ListedMarked) == 0; });
  AddModuleItem("first");
  CGOToolboxItem* a = AddPrimitiveItem(type);
  AddPrimitiveItem(type);
  // Two items share this type, at places 1 and 2; the first is returned. The module at place 0 is
  // not taken for type 0, which gives -1.
  EXPECT_EQ(toolbox->FindItemByTypeId(type), 1);
  EXPECT_EQ(toolbox->FindItemByTypeId(0), -1);

  const CString dir = twtest::MakeTempSubdir("ToolboxFinds").c_str();
  CGOToolboxItem* saved = AddModuleItem("Saved");
  ASSERT_TRUE(saved->GetModule()->SaveAs(dir + "/Saved.dav"));
  // Paths match without regard to letter case. The expected place is 3, after "first" and the two
  // primitives.
  CString upper = dir + "/SAVED.DAV";
  EXPECT_EQ(toolbox->FindModuleItemByPath(upper), 3);
  EXPECT_EQ(toolbox->FindModuleItemByPath(dir + "/other.dav"), -1);
  EXPECT_EQ(toolbox->FindSystemModuleItem("Saved"), nullptr);  // not in the system library

  a->SetFavourite(true);
  std::vector<CGOToolboxItem*> favourites;
  toolbox->CollectFavourites(favourites);
  ASSERT_EQ(favourites.size(), 1u);
  EXPECT_EQ(favourites[0], a);
}

TEST_F(ToolboxTest, InsertableOnlyWithAWindowThatTakesTheType) {
  const int type = FindListedType([](const CPrimitiveSymbol& s) { return (s.m_flags & PSF_ListedMarked) == 0; });
  CGOToolboxItem* primitive = AddPrimitiveItem(type);
  CGOToolboxItem* module = AddModuleItem("m");
  // With no schematic window set, neither kind of item can be inserted.
  EXPECT_FALSE(toolbox->IsItemInsertable(primitive));
  EXPECT_FALSE(toolbox->IsItemInsertable(module));
  Open();
  toolbox->SetSchematicWnd(wnd.get());
  EXPECT_TRUE(toolbox->IsItemInsertable(module));
  const int answer = wnd->GetView().CanAddPrimitive(static_cast<int16_t>(type));
  // The view's answer is not a plain yes or no: -1 and positive numbers both allow the insertion,
  // and 0 refuses it.
  EXPECT_EQ(toolbox->IsItemInsertable(primitive), answer == -1 || answer > 0);
}

TEST_F(ToolboxTest, AddModulesSavesEachSelectedModuleUnderUser) {
  CInstCustom* a = Module(root);
  a->SetLabel("Saved Mod");
  CInstCustom* b = Module(root);  // no label: "New Module"
  ValueInst* v = Value(root);
  // The active tag filter is handed on to the added modules, which is why each ends up with two
  // tags. The search text matches neither module and is emptied by the call, so it cannot hide
  // them.
  toolbox->Filter().m_tags = {"audio", "fx"};
  toolbox->Filter().m_searchText = "zzz";
  // The value component between the two modules is skipped, so three handles give two catalogue
  // items in the order of the selection.
  toolbox->AddModules({CInstHandle(a), CInstHandle(v), CInstHandle(b)});
  const std::vector<CGOToolboxItem*>& all = toolbox->GetCatalogue();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->GetName(), CString("Saved Mod"));
  EXPECT_EQ(all[1]->GetName(), CString("New Module"));
  EXPECT_TRUE(toolbox->GetSearchText().IsEmpty());
  for (CGOToolboxItem* item : all) {
    EXPECT_EQ(item->GetTags().size(), 2u);
    // Unlike items made from a selection, which keep their instance, these have a saved file
    // behind them and do not.
    EXPECT_FALSE(item->GetModule()->GetKeepInstance());
    const CString path = item->GetModule()->GetPath();
    EXPECT_EQ(GetPathFolder(path), GetUserModulesFolder() + "/User");
    EXPECT_TRUE(fs::is_regular_file(path.str())) << path.str();
  }
  // Each tag given to the modules also has a file of its own in the tag folder.
  EXPECT_TRUE(fs::is_regular_file((GetToolboxTagFolder() + "/audio.tag").str()));
  EXPECT_TRUE(fs::is_regular_file((GetToolboxTagFolder() + "/fx.tag").str()));
  // The last one added is current.
  EXPECT_EQ(toolbox->GetList()->GetCurrentItem(), all[1]);
}
