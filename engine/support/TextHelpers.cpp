/*
 * Splits, joins, filters and escapes texts held in CString, with no state kept between calls. The
 * split functions search for a separator and cut around it, and those that take a non-const text
 * change it in place. EscapeText and UnescapeText are inverses: a text put through the first and
 * then the second comes back unchanged.
 */
#include "engine/support/TextHelpers.h"

#include <cstring>

CString FormatString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  CString out(FormatCLocaleV(format, args));
  va_end(args);
  return out;
}

CString SplitAtFirst(CString& text, const char* separator) {
  int at = text.Find(separator);
  if (at < 0) {
    CString whole = text;
    text.Empty();
    return whole;
  }
  CString head = text.Left(at);
  text = text.Mid(at + 1);
  return head;
}

void SplitInTwo(const CString& text, const char* separator, CString& head, CString& tail) {
  int at = text.Find(separator);
  if (at < 0) {
    head = text;
    tail.Empty();
  } else {
    head = text.Left(at);
    tail = text.Mid(at + 1);
  }
}

void SplitString(const CString& text, std::vector<CString>& list, const char* separator, bool trimEnd,
                 bool lineBreaks) {
  if (!separator || !*separator) return;  // a separator is required
  CString copy = text;
  // Trailing line breaks have to go before they are turned into separators: with ";" and
  // lineBreaks set, "a\r\n" gives one piece here, but "a" and an empty piece without trimEnd.
  if (trimEnd) copy.TrimRight();
  if (lineBreaks && std::strcmp(separator, "\r\n") != 0) {
    // A separator at the end of a line and its line break count as one, so "a;\r\nb" gives two
    // pieces and not an empty one between them. With "\r\n" itself as separator this step would
    // swallow empty lines, hence the test above.
    copy.Replace((CString(separator) + "\r\n").GetString(), separator);
    copy.Replace("\r\n", separator);
  }
  copy.Trim();
  // A blank text adds no piece at all, while "a;;b" does add its empty middle piece.
  if (copy.IsEmpty()) return;
  const int sepLength = static_cast<int>(std::strlen(separator));
  int pos = 0;
  for (;;) {
    int hit = copy.Find(separator, pos);
    int end = hit < 0 ? copy.GetLength() : hit;
    CString piece = copy.Mid(pos, end - pos);
    piece.Trim();
    list.push_back(piece);
    if (hit < 0) break;
    pos = hit + sepLength;
  }
}

// Appends to what text already holds, with no separator before the first string added. The flag,
// not the position in the list, decides on separators, so skipped strings leave no doubled ones.
void JoinStrings(const std::vector<CString>& list, CString& text, const char* separator, bool skipEmpty) {
  bool first = true;
  for (const CString& s : list) {
    if (skipEmpty && s.IsEmpty()) continue;
    if (!first) text += separator;
    text += s;
    first = false;
  }
}

void RemoveChars(CString& text, const char* set) {
  if (!set) return;
  std::string& s = text.str();
  std::string kept;
  kept.reserve(s.size());
  for (char c : s) {
    // strchr also finds the terminator of the set, so without the second test null characters
    // inside the text would be dropped.
    if (!std::strchr(set, c) || c == '\0') kept += c;
  }
  s.swap(kept);
}

bool StartsWith(const CString& text, const char* prefix) {
  if (!prefix || !*prefix) return false;
  return std::strncmp(text.GetString(), prefix, std::strlen(prefix)) == 0;
}

bool StartsWithNoCase(const CString& text, const char* prefix) {
  if (!prefix || !*prefix) return false;
  size_t n = std::strlen(prefix);
  if (static_cast<size_t>(text.GetLength()) < n) return false;
  return text.Left(static_cast<int>(n)).CompareNoCase(prefix) == 0;
}

bool EscapeText(CString& text) {
  // Backslashes go first; later, the ones added for tabs and line breaks would be doubled too.
  int n = text.Replace("\\", "\\\\");
  n += text.Replace("\t", "\\t");
  n += text.Replace("\r", "\\r");
  n += text.Replace("\n", "\\n");
  return n > 0;
}

// One left-to-right pass, so that an escaped backslash followed by t, r or n comes back
// as a backslash and the letter rather than as a control character.
bool UnescapeText(CString& text) {
  const std::string& in = text.str();
  std::string out;
  out.reserve(in.size());
  bool changed = false;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\\' && i + 1 < in.size()) {
      char next = in[i + 1];
      // An unknown escape maps to 0 and keeps its backslash, as does a lone backslash at the end.
      char mapped = next == 't' ? '\t' : next == 'r' ? '\r' : next == 'n' ? '\n' : next == '\\' ? '\\' : 0;
      if (mapped) {
        out += mapped;
        ++i;
        changed = true;
        continue;
      }
    }
    out += in[i];
  }
  if (changed) text = CString(std::move(out));
  return changed;
}

