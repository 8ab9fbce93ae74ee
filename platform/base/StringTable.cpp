/*
 * Answers text lookups by id from two layers: texts of a string file loaded at run time, held in a
 * map, and the packed table linked into the library, binary searched in place. A lookup tries the
 * map first and falls back to the packed table, copying the text out under g_mutex so that a
 * reload on another thread cannot pull it away. The lookup log is kept per thread and needs no
 * lock. The list of shown texts is separate and has no part in lookups.
 */
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

// The built-in table, packed from the files of resources/strings/ when the library is built: the
// entry count, the entries in ascending id order, then the texts (resources/strings/pack_strings.py).
extern "C" {
extern const char tw_builtin_strings[];
extern const char tw_builtin_strings_end[];
}

namespace {

using Table = std::map<unsigned, std::string>;

std::mutex g_mutex;
Table g_loaded;  // the optional string file's texts

// The entries of table text by id; a later line of an id replaces an earlier one.
Table ParseTable(const char* begin, const char* end) {
  std::vector<StringTableEntry> entries;
  ParseStringTableText(begin, end, &entries);
  Table table;
  for (StringTableEntry& e : entries) table[e.id] = std::move(e.text);
  return table;
}

// The built-in table read where it lies: nothing is parsed or copied before a text is asked for.
class BuiltInTable {
 public:
  // Offsets count from the first text byte, not from the table's start. With two entries the texts
  // begin at byte 4 + 2 * 12 = 28, so offset 0 means byte 28.
  struct Entry {
    uint32_t id, offset, length;
  };
  BuiltInTable() {
    const size_t size = static_cast<size_t>(tw_builtin_strings_end - tw_builtin_strings);
    uint32_t count = 0;
    if (size >= sizeof count) std::memcpy(&count, tw_builtin_strings, sizeof count);
    // A table that does not hold what its count says is taken as empty.
    if (count > (size - sizeof count) / sizeof(Entry)) return;
    // Reached only when the count passes the size test: for 40 bytes, (40 - 4) / 12 allows 3
    // entries, and a count of 4 leaves the fields at their empty defaults.
    m_entries = reinterpret_cast<const Entry*>(tw_builtin_strings + sizeof count);
    m_count = count;
    m_texts = reinterpret_cast<const char*>(m_entries + count);
    m_textBytes = static_cast<size_t>(tw_builtin_strings_end - m_texts);
  }
  // The text of the id, or null when the table does not list it.
  const Entry* Find(unsigned id) const {
    const Entry* end = m_entries + m_count;
    const Entry* e = std::lower_bound(m_entries, end, id, [](const Entry& entry, unsigned key) { return entry.id < key; });
    // A damaged entry counts as not listed, while an entry of length 0 is still found, which keeps
    // a deliberately empty text apart from a missing one.
    return e != end && e->id == id && Valid(*e) ? e : nullptr;
  }
  // True when the entry's text lies inside the table.
  bool Valid(const Entry& e) const { return e.offset <= m_textBytes && e.length <= m_textBytes - e.offset; }
  std::string Text(const Entry& e) const { return std::string(m_texts + e.offset, e.length); }
  const Entry* begin() const { return m_entries; }
  const Entry* end() const { return m_entries + m_count; }

 private:
  const Entry* m_entries = nullptr;
  size_t m_count = 0;
  const char* m_texts = nullptr;
  size_t m_textBytes = 0;
};

const BuiltInTable& BuiltIn() {
  static const BuiltInTable table;
  return table;
}

std::string Unescape(const char* begin, const char* end) {
  std::string text;
  text.reserve(static_cast<size_t>(end - begin));
  for (const char* p = begin; p < end; ++p) {
    if (*p == '\\' && p + 1 < end) {
      const char next = p[1];
      if (next == 'n' || next == 't' || next == '\\') {
        text += next == 'n' ? '\n' : next == 't' ? '\t' : '\\';
        // Skipping the second character matters for an escaped backslash followed by n: it gives a
        // backslash and an n, not a line break. Unknown escapes and a final backslash stay as
        // written.
        ++p;
        continue;
      }
    }
    text += *p;
  }
  return text;
}

// Built on first use because ShownTextId objects in other source files register during static
// construction, whose order between files is not fixed.
std::vector<ShownTextUse>& ShownTexts() {
  static std::vector<ShownTextUse> uses;
  return uses;
}

thread_local StringLookupLog* t_log = nullptr;

}  // namespace

void ParseStringTableText(const char* begin, const char* end, std::vector<StringTableEntry>* entries) {
  const char* line = begin;
  while (line < end) {
    const char* eol = line;
    while (eol < end && *eol != '\n') ++eol;
    const char* last = eol;
    if (last > line && last[-1] == '\r') --last;
    const char* p = line;
    unsigned long id = 0;
    int digits = 0;
    // Ten digits are enough for 4294967295, the largest id. An eleventh digit ends the loop and
    // then fails the tab test below, so the line is skipped.
    while (p < last && *p >= '0' && *p <= '9' && digits < 10) {
      id = id * 10 + static_cast<unsigned long>(*p - '0');
      ++p;
      ++digits;
    }
    if (digits > 0 && p < last && *p == '\t' && id <= 0xFFFFFFFFul)
      entries->push_back({static_cast<unsigned>(id), Unescape(p + 1, last)});
    line = eol + 1;
  }
}

std::string EscapeStringTableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else if (c == '\\')
      out += "\\\\";
    else
      out += c;
  }
  return out;
}

std::string LoadResString(unsigned id) {
  std::string text;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto loaded = g_loaded.find(id);
    if (loaded != g_loaded.end()) {
      text = loaded->second;
    } else if (const BuiltInTable::Entry* e = BuiltIn().Find(id)) {
      text = BuiltIn().Text(*e);
    }
  }
  // Ids without a text are logged too.
  if (t_log) t_log->m_lookups.push_back({id, t_log->m_place});
  return text;
}

bool LoadStringTableFile(const std::string& path) {
  Table table;
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    // A failed open leaves the texts loaded earlier in force.
    if (!in) return false;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    table = ParseTable(data.data(), data.data() + data.size());
  }
  std::lock_guard<std::mutex> lock(g_mutex);
  // The file was parsed before the lock was taken, so lookups wait only for this swap. The old
  // texts are freed after the lock is released, since table was declared first.
  g_loaded.swap(table);
  return true;
}

std::vector<StringTableEntry> StringTableEntries() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Table all;
  const BuiltInTable& builtIn = BuiltIn();
  for (const BuiltInTable::Entry& e : builtIn)
    if (builtIn.Valid(e)) all[e.id] = builtIn.Text(e);
  for (const auto& [id, text] : g_loaded) all[id] = text;
  std::vector<StringTableEntry> entries;
  entries.reserve(all.size());
  for (auto& [id, text] : all) entries.push_back({id, std::move(text)});
  return entries;
}

bool StringTableHasId(unsigned id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_loaded.count(id) != 0 || BuiltIn().Find(id) != nullptr;
}

ShownTextId::ShownTextId(unsigned id, const char* where) { ShownTexts().push_back({id, where}); }

std::vector<ShownTextUse> ShownTextIds() { return ShownTexts(); }

// Logs nest: the newest one on the thread receives the lookups, and its destructor puts the outer
// one back. They must therefore end in reverse order on the thread that made them.
StringLookupLog::StringLookupLog() : m_outer(t_log) { t_log = this; }

StringLookupLog::~StringLookupLog() { t_log = m_outer; }

StringLookupLog* StringLookupLog::Active() { return t_log; }

void StringLookupLog::SetPlace(const char* kind, int number, const char* detail) {
  if (!t_log) return;
  std::string place = kind;
  place += ' ';
  place += std::to_string(number);
  if (detail && *detail) {
    place += ' ';
    place += detail;
  }
  t_log->m_place = std::move(place);
}
