#pragma once
// Display texts looked up by string id: component titles, pin labels, descriptions, type names
// and help, messages and hints. The library carries its own table (resources/strings/, one
// "id<TAB>text" line per entry); an optional string file loaded over it replaces the texts of the
// ids it lists. An id with no text gives the empty text.
#include <string>
#include <vector>

std::string LoadResString(unsigned id);
// Loads the optional string file over the built-in table; returns false when it cannot be read.
// An empty path unloads it.
bool LoadStringTableFile(const std::string& path);

struct StringTableEntry {
  unsigned id;
  std::string text;
};
// The whole table in ascending id order, the loaded file's texts in place of the built-in ones.
// An id the table lists with an empty text is listed too: its text is empty on purpose.
std::vector<StringTableEntry> StringTableEntries();
// True when the table (built in or loaded) lists the id, even with an empty text.
bool StringTableHasId(unsigned id);

// Parses table text: one "id<TAB>text" line per entry; lines starting with '#' and lines without
// an id and a tab are skipped; in the text, "\n", "\t" and "\\" stand for a line break, a tab and
// a backslash. A later line of an id replaces an earlier one.
void ParseStringTableText(const char* begin, const char* end, std::vector<StringTableEntry>* entries);
// A text in the form of those files: line breaks, tabs and backslashes escaped.
std::string EscapeStringTableText(const std::string& text);

// A text id that code shows by itself (a message, a hint, a name picked by number) rather than
// through a symbol row: declared once beside its use, so that the strings listing can check it.
struct ShownTextId {
  ShownTextId(unsigned id, const char* where);
};
struct ShownTextUse {
  unsigned id;
  const char* where;
};
std::vector<ShownTextUse> ShownTextIds();
#define TW_SHOWN_TEXT_CAT2(a, b) a##b
#define TW_SHOWN_TEXT_CAT(a, b) TW_SHOWN_TEXT_CAT2(a, b)
// TW_SHOWN_TEXT(19229): declares the id as shown from this file (at namespace scope).
#define TW_SHOWN_TEXT(id) \
  static const ShownTextId TW_SHOWN_TEXT_CAT(tw_shown_text_, __COUNTER__)((id), __FILE__)

// While one lives, every lookup on this thread is noted with the place the walker set last: the
// strings listing builds symbols and asks components for their names under one and reads back
// which ids were asked for and from where.
class StringLookupLog {
 public:
  struct Lookup {
    unsigned id;
    std::string place;
  };
  StringLookupLog();
  ~StringLookupLog();
  StringLookupLog(const StringLookupLog&) = delete;
  StringLookupLog& operator=(const StringLookupLog&) = delete;

  const std::vector<Lookup>& Lookups() const { return m_lookups; }
  // The log of this thread, or null.
  static StringLookupLog* Active();
  // Names the place of the lookups that follow on this thread's log, if one lives.
  static void SetPlace(const char* kind, int number, const char* detail = nullptr);

 private:
  friend std::string LoadResString(unsigned id);
  std::vector<Lookup> m_lookups;
  std::string m_place;
  StringLookupLog* m_outer;
};
