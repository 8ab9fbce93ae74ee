// The theme entry store: building with aliases, layers, reading and writing setting files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TestSupport.h"
#include "theme/settings/ConfigFile.h"
#include "theme/settings/ThemeItemText.h"

namespace {

using T = ThemeItemType;

// Id 2 is left out on purpose and 13 is the highest, so the tests can probe a gap inside the table
// and ids beyond its end.
constexpr int kBackground = 1, kGridMajor = 3, kWidth = 4, kShow = 5, kCount = 6, kTitle = 7, kAlias = 8,
              kDeep = 9, kSelf = 10, kMissing = 11, kWidthAlias = 12, kLongName = 13;
const char kLong[] = "ColorAVeryLongEntryNameThatIsWiderThanItsFiftyColumnsVWXYZ";  // 58 characters

// A small table in the shape of the built-in ones: values, a chain with a forward target, a cycle
// and a missing target.
std::vector<CThemeItemDef> FixtureTable() {
  // kDeep settles over two steps, 9 to 8 to 1, and ends with the background colour. kMissing
  // points at 99, which no entry has, and kSelf at itself, so neither can settle.
  return {
      CThemeItemDef::MakeAlias(kDeep, "ColorDeep", kAlias),  // listed before its target on purpose
      CThemeItemDef::MakeValue(kBackground, "ColorBackground", T::Colour, CThemeItem::MakeColour(0xFFD8D8D8)),
      CThemeItemDef::MakeValue(kGridMajor, "ColorGridMajor", T::Colour, CThemeItem::MakeColour(0xFFC0C0C0)),
      CThemeItemDef::MakeValue(kWidth, "FloatLinkWidth", T::Float, CThemeItem::MakeFloat(0.25f)),
      CThemeItemDef::MakeValue(kShow, "BoolShowGrid", T::Bool, CThemeItem::MakeBool(true)),
      CThemeItemDef::MakeValue(kCount, "IntGridCount", T::Int, CThemeItem::MakeInt(7)),
      CThemeItemDef::MakeValue(kTitle, "StringTitle", T::String, CThemeItem::MakeText("Tarn")),
      CThemeItemDef::MakeAlias(kAlias, "ColorGridBackground", kBackground),
      CThemeItemDef::MakeAlias(kSelf, "ColorSelf", kSelf),
      CThemeItemDef::MakeAlias(kMissing, "ColorMissing", 99),
      CThemeItemDef::MakeAlias(kWidthAlias, "FloatLinkWidthAlias", kWidth),
      CThemeItemDef::MakeValue(kLongName, kLong, T::Colour, CThemeItem::MakeColour(0x01020304)),
  };
}

// The bytes are written by length, so a zero byte inside the text reaches the file. Each call with
// the same name replaces the earlier file.
std::string WriteTemp(const std::string& name, const std::string& bytes) {
  std::string path = twtest::MakeTempSubdir("cfg-" + name) + "/file.setting";
  twtest::WriteFileBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  return path;
}

// The bytes come back unchanged, so CR LF pairs can be compared.
std::string ReadText(const std::string& path) {
  auto bytes = twtest::ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Gives null for an unknown id. The tests dereference the result unchecked and therefore pass only
// ids of FixtureTable.
const CThemeItemDef* DefOf(const CConfigFile& store, int id) {
  for (const auto& d : store.GetDefinitions())
    if (d.m_id == id) return &d;
  return nullptr;
}

TEST(ConfigFile, BuildingSettlesAliasesInAnyOrderAndDepth) {
  CConfigFile store(FixtureTable());
  // The value travels the whole chain while the link keeps one step: kDeep reads 0xFFD8D8D8 from
  // kBackground but names kAlias.
  const CThemeItem& deep = store.GetValue(kDeep, true);
  EXPECT_TRUE(deep.m_isSet);
  EXPECT_EQ(deep.m_argb, 0xFFD8D8D8u);
  EXPECT_EQ(deep.m_linkId, kAlias);  // the direct target, not the end of the chain
  // An alias that settles also takes over the type of its target; one that does not keeps the type
  // Alias, as the loop below checks.
  EXPECT_EQ(DefOf(store, kDeep)->m_type, T::Colour);
  EXPECT_EQ(store.GetValue(kAlias, true).m_linkId, kBackground);
  EXPECT_FLOAT_EQ(store.GetValue(kWidthAlias, true).m_float, 0.25f);
  EXPECT_EQ(DefOf(store, kWidthAlias)->m_type, T::Float);
  for (int id : {kSelf, kMissing}) {
    EXPECT_FALSE(store.GetValue(id, true).m_isSet) << id;
    EXPECT_EQ(DefOf(store, id)->m_type, T::Alias) << id;
  }
  // Ids without a slot read as the empty item; the gap at id 2 is an unset slot.
  for (int id : {-1, 0, 2, 14, 1000}) {
    const CThemeItem& item = store.GetValue(id, true);
    EXPECT_FALSE(item.m_isSet) << id;
    EXPECT_EQ(item.m_argb, 0u) << id;
    EXPECT_EQ(item.m_float, 0.0f) << id;
    EXPECT_EQ(item.m_linkId, -1) << id;
  }
  store.SetValue(kBackground, CThemeItem::MakeColour(0xFF000000));
  EXPECT_EQ(store.GetValue(kAlias, true).m_argb, 0xFFD8D8D8u);  // resolved copies stay
  store.SetValue(500, CThemeItem::MakeColour(1));                 // outside the table: ignored
  EXPECT_FALSE(store.GetValue(500, true).m_isSet);
}

TEST(ConfigFile, LayerNeedsAParentWithDefinitions) {
  CConfigFile empty(std::vector<CThemeItemDef>{});
  for (CConfigFile* parent : {static_cast<CConfigFile*>(nullptr), &empty}) {
    // The constructor throws a plain C string, not a std::exception, so the handler has to name
    // const char* to compare the text.
    try {
      CConfigFile layer(parent);
      ADD_FAILURE() << "no exception";
    } catch (const char* text) {
      EXPECT_STREQ(text, "Parent config doesn't have entries");
    }
  }
  CConfigFile root(FixtureTable());
  CConfigFile middle(&root);
  EXPECT_NO_THROW(CConfigFile top(&middle));  // the root of the chain has definitions
  // The line itself is well formed; the load fails because the store has no definitions to match
  // it with.
  EXPECT_FALSE(empty.Load(WriteTemp("emptyroot", "ColorBackground = #ff000000")));
  EXPECT_FALSE(empty.Save(twtest::TempDir() + "/never.setting", true));
}

// One row of the load table: the file's text, the result expected of Load, and one entry to look
// at afterwards.
struct LoadCase {
  const char* name;
  // A std::string and not a C string, because one row holds a zero byte in the middle.
  std::string text;
  bool ok;
  int id;         // entry checked with inherit true
  T field;        // which field to compare
  // A double holds each 32-bit colour and integer exactly. Bool rows use 0 and 1, and string rows
  // give the length of the text.
  double value;   // expected value (colour as a number)
  // Rows that leave this out expect an entry without a link.
  int linkId = -1;
};

TEST(ConfigFile, LoadReadsEveryLineForm) {
  // A line with an unknown name or without an equals sign is skipped and Load still succeeds. A
  // known name with a bad value makes it fail, yet the other lines count: after the
  // eight-character colour, kGridMajor still becomes 0xFF010101. Colours are read in pairs, each
  // up to its first bad digit, so "#ff8z0zz0" gives ff, 08, 00, 00. A byte order mark sticks to
  // the first name, which is then unknown.
  const LoadCase cases[] = {
      {"plain", "ColorBackground = #ff112233", true, kBackground, T::Colour, 0xFF112233},
      {"tight upper hex", "ColorBackground=#FF112233", true, kBackground, T::Colour, 0xFF112233},
      {"blanks everywhere", " \t ColorBackground \t=\t #ff112233 \t\r\n", true, kBackground, T::Colour, 0xFF112233},
      {"six digits", "ColorBackground = #d8d8d8", true, kBackground, T::Colour, 0xFFD8D8D8},
      {"odd pair digits", "ColorBackground = #ff8z0zz0", true, kBackground, T::Colour, 0xFF080000},
      {"wrong case name skipped", "colorbackground = #ff000000", true, kBackground, T::Colour, 0xFFD8D8D8},
      {"eight characters fail", "ColorBackground = #ffd8d8d\nColorGridMajor = #ff010101", false, kGridMajor,
       T::Colour, 0xFF010101},
      {"number for colour fails", "ColorBackground = 12", false, kBackground, T::Colour, 0xFFD8D8D8},
      {"bool yes", "BoolShowGrid = no\nBoolShowGrid = YES", true, kShow, T::Bool, 1},
      {"bool No", "BoolShowGrid = No", true, kShow, T::Bool, 0},
      {"bool true fails", "BoolShowGrid = true", false, kShow, T::Bool, 1},
      {"empty string", "StringTitle = \"\"", true, kTitle, T::String, 0},
      {"unquoted string fails", "StringTitle = abc", false, kTitle, T::String, 4},
      {"single quote fails", "StringTitle = \"", false, kTitle, T::String, 4},
      {"float text reads zero", "FloatLinkWidth = abc", true, kWidth, T::Float, 0.0},
      {"decimal comma", "FloatLinkWidth = 0,5", true, kWidth, T::Float, 0.0},
      {"exponent", "FloatLinkWidth = -1.5e1x", true, kWidth, T::Float, -15.0},
      {"no hex float", "FloatLinkWidth = 0x10", true, kWidth, T::Float, 0.0},
      {"no inf", "FloatLinkWidth = inf", true, kWidth, T::Float, 0.0},
      {"no nan", "FloatLinkWidth = nan", true, kWidth, T::Float, 0.0},
      {"int truncates", "IntGridCount = 12.7", true, kCount, T::Int, 12},
      {"int saturates up", "IntGridCount = 99999999999", true, kCount, T::Int, 2147483647.0},
      {"int saturates down", "IntGridCount = -99999999999", true, kCount, T::Int, -2147483648.0},
      {"byte order mark", "\xEF\xBB\xBF" "ColorBackground = #ff000000\nColorGridMajor = #ff000001", true,
       kBackground, T::Colour, 0xFFD8D8D8},
      {"no equals sign", "ColorBackground #ff000000", true, kBackground, T::Colour, 0xFFD8D8D8},
      {"link to missing line fails", "ColorGridMajor = ColorBackground", false, kGridMajor, T::Colour, 0xFFC0C0C0},
      {"link settles after all lines", "ColorGridMajor = ColorBackground\nColorBackground = #ff000000", true,
       kGridMajor, T::Colour, 0xFF000000, kBackground},
      {"link wins over literal", "ColorGridMajor = ColorBackground\nColorBackground = #ff00ff00\nColorGridMajor = #ff000000",
       true, kGridMajor, T::Colour, 0xFF00FF00, kBackground},
      {"link across types fails", "ColorGridMajor = FloatLinkWidth\nFloatLinkWidth = 1", false, kGridMajor, T::Colour,
       0xFFC0C0C0},
      {"line for an unsettled alias fails", "ColorSelf = #ff000000", false, kSelf, T::Colour, 0},
      {"zero byte ends the text", std::string("FloatLinkWidth = 2\n") + '\0' + "\nFloatLinkWidth = 3", true, kWidth,
       T::Float, 2.0},
      {"value with equals sign", "StringTitle = \"a=b\"", true, kTitle, T::String, 3},
  };
  CConfigFile root(FixtureTable());
  for (const LoadCase& c : cases) {
    // A fresh layer for each row keeps one row's values out of the next, while the root is shared
    // and stays unchanged.
    CConfigFile layer(&root);
    EXPECT_EQ(layer.Load(WriteTemp("load", c.text)), c.ok) << c.name;
    // Reading with inherit shows the root's default wherever the layer took nothing, which is what
    // rows with a rejected or skipped line expect.
    const CThemeItem& item = layer.GetValue(c.id, true);
    switch (c.field) {
      case T::Colour: EXPECT_EQ(item.m_argb, static_cast<uint32_t>(c.value)) << c.name; break;
      // The number ends at the first character that does not fit: "-1.5e1x" gives -15, while "0,5"
      // and "0x10" stop after the 0.
      case T::Float: EXPECT_FLOAT_EQ(item.m_float, static_cast<float>(c.value)) << c.name; break;
      case T::Int: EXPECT_EQ(item.m_int, static_cast<int32_t>(c.value)) << c.name; break;
      case T::Bool: EXPECT_EQ(item.m_bool, c.value != 0) << c.name; break;
      // Length 4 in the failing rows is the root's "Tarn" showing through; the quotes of a literal
      // do not count, so "a=b" has length 3.
      case T::String: EXPECT_EQ(item.m_text.GetLength(), static_cast<int>(c.value)) << c.name; break;
      default: break;
    }
    // Checked for each row, so a literal must leave no link behind. Where a name has both a link
    // line and a literal line, the link wins although the literal comes later.
    EXPECT_EQ(item.m_linkId, c.linkId) << c.name;
  }
}

TEST(ConfigFile, LayerFallsThroughOnlyWithInherit) {
  CConfigFile root(FixtureTable());
  CConfigFile layer(&root);
  const std::string fixture = twtest::FixturePath("theme/user-crlf.setting");
  // Guards the fixture itself: if a tool had turned its line ends into plain LF, the test would
  // pass without having tried CR LF.
  ASSERT_NE(ReadText(fixture).find("\r\n"), std::string::npos) << "the fixture must keep its CR LF";
  EXPECT_TRUE(layer.Load(fixture));
  EXPECT_EQ(layer.GetValue(kGridMajor, true).m_argb, 0xFF102030u);
  // The layer holds this entry itself, so inherit makes no difference; the background below is
  // only in the root and does depend on it.
  EXPECT_EQ(layer.GetValue(kGridMajor, false).m_argb, 0xFF102030u);
  EXPECT_EQ(layer.GetValue(kBackground, true).m_argb, 0xFFD8D8D8u);  // the default below
  EXPECT_FALSE(layer.GetValue(kBackground, false).m_isSet);
  EXPECT_FALSE(layer.GetValue(kLongName, false).m_isSet);  // beyond the loaded ids: the empty item
  // Only the outer pair of quotes is taken off; inner ones belong to the text and need no
  // escaping.
  EXPECT_EQ(layer.GetValue(kTitle, true).m_text, "with \"inner\" quotes");
  // A missing file is an empty file: true, and the layer drops what it held.
  EXPECT_TRUE(layer.Load(twtest::TempDir() + "/no/such.setting"));
  // Read without inherit, since the root's default would otherwise hide whether the layer let go
  // of its value.
  EXPECT_FALSE(layer.GetValue(kGridMajor, false).m_isSet);
}

TEST(ConfigFile, SaveWritesSortedLinesWithCrLf) {
  CConfigFile root(FixtureTable());
  const std::string dir = twtest::MakeTempSubdir("save");
  // Neither "deeper" nor "folder" exists yet, so Save has to make the whole chain of folders.
  const std::string path = dir + "/deeper/folder/saved.setting";
  ASSERT_TRUE(root.Save(path.c_str(), true));
  const std::string expected = ReadText(twtest::FixturePath("theme/fixture-defaults.setting"));
  EXPECT_EQ(ReadText(path), expected);
  EXPECT_EQ(expected.find(std::string(kLong) + " = #01020304"), 0u);  // the 58-character name sorts first, unpadded

  // A layer without inherit writes what it holds and the zero value of every other value entry;
  // unresolved aliases give no line.
  CConfigFile layer(&root);
  // This layer has loaded nothing, so each value entry is written as zero.
  ASSERT_TRUE(layer.Save((dir + "/layer.setting").c_str(), false));
  const std::string layerText = ReadText(dir + "/layer.setting");
  // The root holds 0.25 and true for these two; finding 0.000000 and no proves that its values did
  // not leak into the file.
  EXPECT_NE(layerText.find("FloatLinkWidth                                     = 0.000000"), std::string::npos);
  EXPECT_NE(layerText.find("BoolShowGrid                                       = no"), std::string::npos);
  EXPECT_EQ(layerText.find("ColorSelf"), std::string::npos);

  // Nothing to write: true, and neither the file nor its folder is made.
  std::vector<CThemeItemDef> onlyAliases = {CThemeItemDef::MakeAlias(1, "ColorLoop", 1)};
  CConfigFile aliases(onlyAliases);
  // A store with only unsettled aliases succeeds with nothing to write, unlike the store without
  // definitions in the test above, whose Save returns false.
  EXPECT_TRUE(aliases.Save((dir + "/none/x.setting").c_str(), true));
  EXPECT_FALSE(std::filesystem::exists(dir + "/none"));
  // A folder that cannot be made shows as a failure to write.
  twtest::WriteFileBytes(dir + "/plainfile", {'x'});
  EXPECT_FALSE(root.Save((dir + "/plainfile/x.setting").c_str(), true));
}

TEST(ConfigFile, LiteralsRoundTrip) {
  EXPECT_EQ(FormatThemeItem(T::Colour, CThemeItem::MakeColour(0xFFD8D8D8)), "#ffd8d8d8");
  EXPECT_EQ(FormatThemeItem(T::Float, CThemeItem::MakeFloat(0.25f)), "0.250000");
  EXPECT_EQ(FormatThemeItem(T::Int, CThemeItem::MakeInt(-3)), "-3");
  EXPECT_EQ(FormatThemeItem(T::Bool, CThemeItem::MakeBool(false)), "no");
  // Quotes inside a text are written as they are, matching the reader, which strips only the outer
  // pair.
  EXPECT_EQ(FormatThemeItem(T::String, CThemeItem::MakeText("a\"b")), "\"a\"b\"");
  // An alias has no literal form in either direction: formatting gives an empty text and parsing
  // an unset item.
  EXPECT_EQ(FormatThemeItem(T::Alias, CThemeItem::MakeColour(1)), "");
  EXPECT_FALSE(ParseThemeItem(T::Alias, "#ffffffff").m_isSet);
  EXPECT_FALSE(ParseThemeItem(static_cast<T>(9), "1").m_isSet);
  // Leading blanks, a plus sign and a missing digit before the point are accepted: .5 times 10 is
  // 5.
  EXPECT_FLOAT_EQ(ScanThemeFloat("  +.5e+1"), 5.0f);
  // An exponent mark without digits is left out of the number.
  EXPECT_FLOAT_EQ(ScanThemeFloat("1e"), 1.0f);
  EXPECT_FLOAT_EQ(ScanThemeFloat("1e-999"), 0.0f);
  // Too large a number becomes infinity and too small a one zero, although the word "inf" in a
  // file reads as 0.
  EXPECT_TRUE(std::isinf(ScanThemeFloat("1e999")));
  EXPECT_EQ(ScanThemeInt("  -42abc"), -42);
}

}  // namespace
