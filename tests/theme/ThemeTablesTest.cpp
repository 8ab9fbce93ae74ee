// The built-in themes: their tables once built, and the lookups with the user's setting files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/ChildTest.h"
#include "tests/support/TestSupport.h"
#include "theme/settings/ConfigFile.h"
#include "theme/themes/Theme.h"
#include "theme/themes/ThemeTables.h"

namespace {

// The first three counts come from the table as built, the other three from the store made from
// it, so the two sides can be checked against each other.
struct Counts {
  int definitions = 0, values = 0, aliases = 0, colours = 0, floats = 0, unset = 0;
};

Counts CountStore(const CConfigFile& store, const std::vector<CThemeItemDef>& table) {
  Counts c;
  for (const CThemeItemDef& def : table) {
    ++c.definitions;
    // A link id of 0 counts as an alias because 0 is a real entry in the ui table; plain values
    // carry -1.
    def.m_defaultLinkId >= 0 ? ++c.aliases : ++c.values;
  }
  for (const CThemeItemDef& def : store.GetDefinitions()) {
    if (!store.GetValue(def.m_id, true).m_isSet) ++c.unset;
    // Aliases are counted here under the type they have in the store: the schematic table's 754
    // colours and 36 floats add up to all 790 definitions, 486 of them aliases.
    if (def.m_type == ThemeItemType::Colour) ++c.colours;
    if (def.m_type == ThemeItemType::Float) ++c.floats;
  }
  return c;
}

// Names say the type (Color..., Float...) apart from the schematic table's four exceptions.
void ExpectTypesByName(const CConfigFile& store, std::initializer_list<int> exceptions) {
  for (const CThemeItemDef& def : store.GetDefinitions()) {
    // An entry still typed as an alias has neither colour nor float type to hold against its name.
    if (def.m_type == ThemeItemType::Alias) continue;
    bool exception = false;
    for (int id : exceptions) exception |= id == def.m_id;
    const bool colourName = def.m_name.Left(5) == "Color";
    // The inequality flips the expectation for a listed id, so an exception must break the naming
    // rule; one whose name follows it fails. Id 101, a float of 0.25, passes only if its name
    // starts with Color.
    EXPECT_EQ(def.m_type == ThemeItemType::Colour, colourName != exception) << def.m_name.GetString();
  }
}

TEST(ThemeTables, SchematicTableOnceBuilt) {
  const auto table = BuildSchematicThemeDefinitions();
  CConfigFile store(table);
  const Counts c = CountStore(store, table);
  EXPECT_EQ(c.definitions, 790);
  EXPECT_EQ(c.values, 304);
  EXPECT_EQ(c.aliases, 486);
  EXPECT_EQ(c.colours, 754);
  EXPECT_EQ(c.floats, 36);
  EXPECT_EQ(c.unset, 0);
  // With 790 definitions, the ids 1 and 790 at the ends fit numbering that starts at 1, unlike the
  // ui table, which has an entry 0.
  EXPECT_EQ(store.GetDefinitions().front().m_id, 1);
  EXPECT_EQ(store.GetDefinitions().back().m_id, 790);
  ExpectTypesByName(store, {47, 101, 133, 134});

  // An alias reports its own link along with the value it resolves to: 764 links to 763 and
  // carries 0x60606060. The member that does not fit the type stays 0, and a link of -1 marks a
  // plain value.
  const struct {
    int id;
    uint32_t argb;
    float value;
    int link;
  } cases[] = {
      {10, 0xFFFFFFFF, 0, 9},     {764, 0x60606060, 0, 763}, {134, 0, 0.4f, 133}, {47, 0xFFFFFFFF, 0, -1},
      {1, 0xFFD8D8D8, 0, -1},     {103, 0xFFA01414, 0, -1},  {109, 0xFFFFFFFF, 0, -1}, {110, 0xFF1414A0, 0, -1},
      {265, 0xFF8C8C8C, 0, -1},   {266, 0xFF96FF96, 0, -1},  {186, 0xFFFFFFDC, 0, -1}, {187, 0xFF000000, 0, -1},
      {582, 0, 0.25f, -1},        {101, 0, 0.25f, -1},
  };
  for (const auto& k : cases) {
    const CThemeItem& item = store.GetValue(k.id, true);
    EXPECT_EQ(item.m_argb, k.argb) << k.id;
    EXPECT_FLOAT_EQ(item.m_float, k.value) << k.id;
    EXPECT_EQ(item.m_linkId, k.link) << k.id;
  }
  // The option selector blocks of the audio device selectors take the generic block's values.
  for (int offset = 0; offset < 10; ++offset)
    for (int block : {309, 319, 329, 339})
      EXPECT_EQ(store.GetValue(block + offset, true).m_argb, store.GetValue(279 + offset, true).m_argb) << block + offset;
}

TEST(ThemeTables, UiTableOnceBuilt) {
  const auto table = BuildUiThemeDefinitions();
  CConfigFile store(table);
  const Counts c = CountStore(store, table);
  EXPECT_EQ(c.definitions, 613);
  EXPECT_EQ(c.values, 268);
  EXPECT_EQ(c.aliases, 345);
  // 602 colours and 10 floats make 612, one short of the 613 definitions.
  EXPECT_EQ(c.colours, 602);
  EXPECT_EQ(c.floats, 10);
  EXPECT_EQ(c.unset, 1);  // entry 506
  ExpectTypesByName(store, {});
  EXPECT_FALSE(store.GetValue(506, true).m_isSet);
  EXPECT_EQ(store.GetValue(506, true).m_argb, 0u);
  const struct {
    int id;
    uint32_t argb;
    float value;
    int link;
  } cases[] = {
      {9, 0xFFE2E2E2, 0, 122},   {495, 0xFFE2E2E2, 0, 549}, {191, 0, 0.9f, 190},     {0, 0xFFF0F0F0, 0, -1},
      {355, 0, 0, 326},          {609, 0xFFF0F0F0, 0, -1},  {612, 0xFF202020, 0, 611}, {197, 0, 0.0f, 194},
  };
  for (const auto& k : cases) {
    const CThemeItem& item = store.GetValue(k.id, true);
    // The 0 listed as the colour of 355 is only a filler; its colour is compared with that of 300
    // below. Its link is still checked and must be 326, the next step of the chain and not its
    // end.
    if (k.id != 355) {
      EXPECT_EQ(item.m_argb, k.argb) << k.id;
    }
    EXPECT_FLOAT_EQ(item.m_float, k.value) << k.id;
    EXPECT_EQ(item.m_linkId, k.link) << k.id;
  }
  // The deepest chain ends at the colour of 300.
  EXPECT_EQ(store.GetValue(355, true).m_argb, store.GetValue(300, true).m_argb);
}

// The user files are read once per process, so each case runs in a fresh process.
void PrepareSettings(const char* file, const std::string& text) {
  // XDG_DATA_HOME must be set, since a std::string cannot be built from a null pointer.
  const std::string appData = std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick";
  // The folder has to be set before GetSettingsFolder is asked, as the settings path is expected
  // beneath it.
  SetThemeAppDataFolder(appData.c_str());
  if (file) {
    const std::string folder = std::string(GetSettingsFolder().GetString());
    EXPECT_EQ(folder, appData + "/Settings");
    std::filesystem::create_directories(folder);
    // The text is written byte for byte, so a case chooses its own line endings, such as the CRLF
    // below.
    twtest::WriteFileBytes(folder + "/" + file, std::vector<uint8_t>(text.begin(), text.end()));
  }
}

TW_CHILD_TEST(ThemeLookupChild, PluginIgnoresTheUserFile) {
  PrepareSettings("schematic.setting", "ColorBackground = #ff000000");
  // The file already exists at this point, so getting the default proves that the switch, not a
  // lacking file, keeps it out.
  SetThemeUserFilesRead(false);
  EXPECT_EQ(GetSchematicThemeValue(1).m_argb, 0xFFD8D8D8u);
  SetThemeUserFilesRead(true);  // every lookup asks the switch again
  // The colour text puts alpha first: #ff000000 is opaque black.
  EXPECT_EQ(GetSchematicThemeValue(1).m_argb, 0xFF000000u);
}

TW_CHILD_TEST(ThemeLookupChild, EditorReadsTheUserFileOnce) {
  PrepareSettings("schematic.setting", "FloatLinkWidth = 0.5\r\n");
  SetThemeUserFilesRead(true);
  // The file replaces the built-in 0.25 of entry 582, while entries it does not name, such as 1,
  // keep their defaults.
  EXPECT_FLOAT_EQ(GetSchematicThemeValue(582).m_float, 0.5f);
  EXPECT_EQ(GetSchematicThemeValue(1).m_argb, 0xFFD8D8D8u);
  EXPECT_FLOAT_EQ(GetSchematicThemeValue(588).m_float, 0.2f);
  // 0 and 791 lie just outside the schematic ids 1 to 790. Such lookups still return an item,
  // unset and with zero values.
  for (int id : {0, 791, -5}) {
    const CThemeItem& item = GetSchematicThemeValue(id);
    EXPECT_FALSE(item.m_isSet) << id;
    EXPECT_EQ(item.m_argb, 0u) << id;
    EXPECT_EQ(item.m_float, 0.0f) << id;
  }
  // No ui file: the defaults, and a file written later is not read.
  EXPECT_EQ(GetUiThemeValue(0).m_argb, 0xFFF0F0F0u);
  // The lookup above has already settled the ui values, so the order matters: written before it,
  // this file could have been read.
  PrepareSettings("ui.setting", "ColorNoSchematicBackground = #ff000000");
  EXPECT_EQ(GetUiThemeValue(0).m_argb, 0xFFF0F0F0u);
  // The last ui id is 612, so 613 is the first one past the end.
  EXPECT_FALSE(GetUiThemeValue(613).m_isSet);
}

TEST(ThemeLookup, RunModesAndOneTimeRead) {
  // The two strings repeat the suite and case names given to TW_CHILD_TEST, so renaming a child
  // case means changing them here too.
  twtest::RunChildTest("ThemeLookupChild", "PluginIgnoresTheUserFile");
  twtest::RunChildTest("ThemeLookupChild", "EditorReadsTheUserFileOnce");
}

}  // namespace
