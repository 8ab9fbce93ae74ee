// The string table: its text form, the built-in texts, and a loaded string file over them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

namespace {

std::vector<StringTableEntry> Parse(const std::string& text) {
  std::vector<StringTableEntry> entries;
  ParseStringTableText(text.data(), text.data() + text.size(), &entries);
  return entries;
}

TEST(StringTable, TextFormTakesIdTabTextLinesWithEscapes) {
  const auto entries = Parse(
      "# a comment\n"
      "12\tplain\r\n"            // a line end written on another system
      "13\tone\\ntwo\\tthree\\\\four\\x\n"  // escapes, and a backslash that escapes nothing
      "14\t\n"                   // listed with an empty text
      "abc\tno id\n"
      "15 no tab\n"
      "\t16 no id\n"
      "99999999999\ttoo large\n"
      "17\t100% plain, %s %d");  // no line break at the end
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].id, 12u);
  EXPECT_EQ(entries[0].text, "plain");
  EXPECT_EQ(entries[1].text, "one\ntwo\tthree\\four\\x");
  EXPECT_EQ(entries[2].id, 14u);
  EXPECT_EQ(entries[2].text, "");
  EXPECT_EQ(entries[3].id, 17u);
  EXPECT_EQ(entries[3].text, "100% plain, %s %d");
  // The listing writes texts in the same form.
  EXPECT_EQ(Parse("9\t" + EscapeStringTableText(entries[1].text))[0].text, entries[1].text);
}

TEST(StringTable, BuiltInTextsAnswerWithoutAFileAndALoadedFileReplacesOnlyItsIds) {
  LoadStringTableFile("");
  const std::string counter = LoadResString(21132);
  EXPECT_FALSE(counter.empty());
  const std::string timer = LoadResString(25762);
  EXPECT_FALSE(timer.empty());
  EXPECT_TRUE(StringTableHasId(21132));
  EXPECT_EQ(LoadResString(64999), "");  // no text: the empty text, nothing fails
  EXPECT_FALSE(StringTableHasId(64999));

  const std::string path = twtest::TempDir() + "/user-strings.txt";
  const std::string file = "21132\tMy Counter\n64999\tExtra\n";
  twtest::WriteFileBytes(path, std::vector<uint8_t>(file.begin(), file.end()));
  ASSERT_TRUE(LoadStringTableFile(path));
  EXPECT_EQ(LoadResString(21132), "My Counter");
  EXPECT_EQ(LoadResString(25762), timer);
  EXPECT_EQ(LoadResString(64999), "Extra");
  bool listed = false;
  for (const StringTableEntry& e : StringTableEntries()) listed |= e.id == 21132 && e.text == "My Counter";
  EXPECT_TRUE(listed);

  EXPECT_FALSE(LoadStringTableFile(twtest::TempDir() + "/no-such-file.txt"));
  EXPECT_EQ(LoadResString(21132), "My Counter");  // a failed load keeps the loaded file
  LoadStringTableFile("");
  EXPECT_EQ(LoadResString(21132), counter);
  EXPECT_EQ(LoadResString(64999), "");
}

// The table packed into the library at build time answers what the text files say, read the way
// a loaded string file is read: the files one after another, a later line of an id winning.
TEST(StringTable, TheBuiltInTableHoldsTheTextFilesAsTheTextFormReadsThem) {
  LoadStringTableFile("");
  std::string all;
  for (const char* file : {"catalogue", "engine", "asm", "codeedit", "values", "audio", "dsp", "views", "ruby",
                           "io", "plugin", "editor"}) {
    const std::vector<uint8_t> bytes =
        twtest::ReadFileBytes(twtest::SourceDir() + "/resources/strings/" + file + ".tsv");
    ASSERT_FALSE(bytes.empty()) << file;
    all.append(bytes.begin(), bytes.end());
    all += '\n';
  }
  std::map<unsigned, std::string> expected;
  for (StringTableEntry& e : Parse(all)) expected[e.id] = std::move(e.text);
  const std::vector<StringTableEntry> table = StringTableEntries();
  ASSERT_EQ(table.size(), expected.size());
  size_t i = 0;
  for (const auto& [id, text] : expected) {
    EXPECT_EQ(table[i].id, id);
    EXPECT_EQ(table[i].text, text) << id;
    EXPECT_EQ(LoadResString(id), text) << id;
    EXPECT_TRUE(StringTableHasId(id)) << id;
    ++i;
  }
}

TEST(StringTable, TheLookupLogNotesEachLookupWithItsPlace) {
  StringLookupLog::SetPlace("symbol", 1);  // no log: nothing happens
  LoadResString(21132);
  {
    StringLookupLog log;
    StringLookupLog::SetPlace("symbol", 326);
    LoadResString(21132);
    StringLookupLog::SetPlace("type", 326, "name");
    LoadResString(21134);
    ASSERT_EQ(log.Lookups().size(), 2u);
    EXPECT_EQ(log.Lookups()[0].id, 21132u);
    EXPECT_EQ(log.Lookups()[0].place, "symbol 326");
    EXPECT_EQ(log.Lookups()[1].place, "type 326 name");
  }
  EXPECT_EQ(StringLookupLog::Active(), nullptr);
}

}  // namespace
