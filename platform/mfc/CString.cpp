/*
 * Implements a byte string whose letters follow Windows-1252, together with the number parsing,
 * formatting and UTF-8 conversion that must not depend on the host's locale. Most operations
 * delegate to the std::string inside and add clamping of int positions and counts, so out-of-range
 * arguments give a shorter or empty result. Format, FormatV and AppendFormat all go through
 * FormatCLocaleV, which switches the calling thread to the C locale while it prints. The two
 * conversion functions share one table for bytes 0x80 to 0x9F and use it in opposite directions.
 */
#include "platform/mfc/CString.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// A fixed set instead of isspace, whose answer depends on the locale and which is undefined for
// negative char values. The non-breaking space 0xA0 does not count.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Windows-1252 upper/lower case also covers the Latin-1 letters.
char AnsiUpper(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // Lower and upper case lie 32 apart here, except that 0xF7 is the division sign and must stay.
  // 0xFF has its capital at 0x9F, outside the pattern, so it is handled separately below.
  if ((u >= 0xE0 && u <= 0xFE && u != 0xF7)) return static_cast<char>(u - 32);
  if (u == 0x9A || u == 0x9C || u == 0x9E) return static_cast<char>(u - 16);
  if (u == 0xFF) return static_cast<char>(0x9F);
  return c;
}

char AnsiLower(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  // 0xD7 is the multiplication sign, not a letter. 0xDF, the sharp s, lies outside the range and
  // stays unchanged in both directions.
  if ((u >= 0xC0 && u <= 0xDE && u != 0xD7)) return static_cast<char>(u + 32);
  if (u == 0x8A || u == 0x8C || u == 0x8E) return static_cast<char>(u + 16);
  if (u == 0x9F) return static_cast<char>(0xFF);
  return c;
}

locale_t CLocale() {
  // Created once on first use and kept for the life of the process, so the scopes and strtod_l can
  // share it without freeing it.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// Makes this thread use the C locale for the lifetime of the scope.
class CLocaleScope {
 public:
  // uselocale affects only the calling thread and returns the locale it had before, which the
  // destructor puts back on every way out of the scope.
  CLocaleScope() : m_previous(uselocale(CLocale())) {}
  ~CLocaleScope() { uselocale(m_previous); }
 private:
  locale_t m_previous;
};

// Code points of Windows-1252 bytes 0x80..0x9F (0 where the code page leaves a byte undefined).
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Handles code points up to 0xFFFF, enough for the callers here, whose largest is 0x2122. For
// example, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string FormatCLocaleV(const char* format, va_list args) {
  if (!format) return std::string();
  CLocaleScope scope;
  char small[256];
  va_list copy;
  // The first pass consumes its argument list, so it works on a copy and leaves args intact for a
  // second pass.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return std::string();
  // vsnprintf returns the full length without the terminator: 255 characters still fit in the
  // buffer, 256 need the second pass.
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it
  // again.
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string FormatCLocale(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = FormatCLocaleV(format, args);
  va_end(args);
  return out;
}

double ParseDoubleCLocale(const char* text, char** end) {
  // Takes the locale as an argument, so the thread's own locale need not be switched.
  return strtod_l(text ? text : "", end, CLocale());
}

int64_t ParseInt64Saturated(const char* text) {
  if (!text) return 0;
  while (IsSpace(*text)) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  // The negative side reaches one further: 2^63 is allowed after a minus sign, 2^63 - 1 otherwise.
  uint64_t limit = negative ? static_cast<uint64_t>(INT64_MAX) + 1 : static_cast<uint64_t>(INT64_MAX);
  uint64_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    unsigned digit = static_cast<unsigned>(*text - '0');
    // Tests value * 10 + digit > limit without computing the product, which could wrap. For
    // 9223372036854775808 the last step has value 922337203685477580 and digit 8; (limit - 8) / 10
    // is 922337203685477579, so the result saturates.
    if (value > (limit - digit) / 10) {
      value = limit;
      while (*text >= '0' && *text <= '9') ++text;
      break;
    }
    value = value * 10 + digit;
  }
  // 2^63 does not fit in int64_t and so cannot be converted and negated; INT64_MIN is returned
  // directly.
  if (negative) return value == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(value);
  return static_cast<int64_t>(value);
}

int32_t ParseInt32Saturated(const char* text) {
  int64_t v = ParseInt64Saturated(text);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

char* CString::GetBuffer(int minLength) {
  // Growing changes GetLength at once, with the new characters set to zero. ReleaseBuffer must
  // follow to bring the length back to the text actually written.
  if (minLength > GetLength()) m_s.resize(static_cast<size_t>(minLength));
  return m_s.data();
}

char* CString::GetBufferSetLength(int length) {
  m_s.resize(static_cast<size_t>(std::max(0, length)));
  return m_s.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    m_s.resize(std::strlen(m_s.c_str()));
  } else {
    // Can only shorten: a length beyond the current buffer is cut to its size.
    m_s.resize(std::min(static_cast<size_t>(newLength), m_s.size()));
  }
}

int CString::Compare(const char* s) const {
  // strcmp stops at the first zero byte, whereas operator== compares the whole string, so the two
  // can disagree on text with embedded zeros.
  int r = std::strcmp(m_s.c_str(), s ? s : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(s ? s : "");
  for (;; ++a, ++b) {
    // Bytes are compared as unsigned, which sorts accented letters after ASCII. Their case is not
    // folded here, although MakeUpper and MakeLower do change it.
    unsigned char ca = static_cast<unsigned char>(AsciiLower(static_cast<char>(*a)));
    unsigned char cb = static_cast<unsigned char>(AsciiLower(static_cast<char>(*b)));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = std::max(0, first);
  if (first >= GetLength() || count <= 0) return CString();
  // Subtracting from the length avoids the overflow that first + count could cause. Mid(4, 10) on
  // "abcdef" gets count 2 and returns "ef".
  count = std::min(count, GetLength() - first);
  return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

CString CString::SpanIncluding(const char* set) const {
  // When no character stops the span, n is npos and substr returns the whole string.
  size_t n = m_s.find_first_not_of(set ? set : "");
  return CString(m_s.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
  size_t n = m_s.find_first_of(set ? set : "");
  return CString(m_s.substr(0, n));
}

CString CString::Tokenize(const char* delimiters, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  std::string delim = delimiters ? delimiters : "";
  size_t from = m_s.find_first_not_of(delim, static_cast<size_t>(start));
  if (from == std::string::npos) {
    start = -1;
    return CString();
  }
  size_t to = m_s.find_first_of(delim, from);
  if (to == std::string::npos) to = m_s.size();
  // Steps over the delimiter, and may land past the end; the next call then sets start to -1. With
  // "a,b" and "," the calls return "a" (start 2), "b" (start 4), then an empty string with start
  // -1. An empty result with start -1 thus ends the loop.
  start = static_cast<int>(to + 1);
  return CString(m_s.substr(from, to - from));
}

int CString::Find(char ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  size_t p = m_s.find(ch, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
  // Unlike the search for a char, start may equal the length here.
  if (!sub || start < 0 || start > GetLength()) return -1;
  size_t p = m_s.find(sub, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
  size_t p = m_s.rfind(ch);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const {
  size_t p = m_s.find_first_of(set ? set : "");
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString& CString::MakeUpper() {
  for (char& c : m_s) c = AnsiUpper(c);
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_s) c = AnsiLower(c);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_s.begin(), m_s.end());
  return *this;
}

// The right end goes first, so the erase on the left has fewer bytes to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && IsSpace(m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  size_t i = 0;
  while (i < m_s.size() && m_s[i] == ch) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(const char* set) {
  size_t i = m_s.find_first_not_of(set ? set : "");
  m_s.erase(0, i == std::string::npos ? m_s.size() : i);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_s.size();
  while (n > 0 && IsSpace(m_s[n - 1])) --n;
  m_s.resize(n);
  return *this;
}

CString& CString::TrimRight(char ch) {
  size_t n = m_s.size();
  while (n > 0 && m_s[n - 1] == ch) --n;
  m_s.resize(n);
  return *this;
}

CString& CString::TrimRight(const char* set) {
  size_t i = m_s.find_last_not_of(set ? set : "");
  // npos means that every character is in the set, or that there are none, so nothing remains.
  m_s.resize(i == std::string::npos ? 0 : i + 1);
  return *this;
}

int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  for (char& c : m_s) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

int CString::Replace(const char* oldText, const char* newText) {
  if (!oldText || !*oldText) return 0;
  std::string from(oldText), to(newText ? newText : "");
  int count = 0;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t hit = m_s.find(from, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out += to;
    // The search resumes after the match in the old text, so inserted text is never searched
    // again: replacing "a" by "aa" in "aaa" gives six letters and a count of 3.
    pos = hit + from.size();
    ++count;
  }
  if (count) {
    out.append(m_s, pos, std::string::npos);
    m_s.swap(out);
  }
  return count;
}

int CString::Remove(char ch) {
  size_t before = m_s.size();
  // std::remove only moves the kept characters forward; the erase cuts off the leftover tail.
  m_s.erase(std::remove(m_s.begin(), m_s.end(), ch), m_s.end());
  return static_cast<int>(before - m_s.size());
}

int CString::Insert(int index, char ch) {
  index = std::clamp(index, 0, GetLength());
  m_s.insert(m_s.begin() + index, ch);
  return GetLength();
}

int CString::Insert(int index, const char* s) {
  index = std::clamp(index, 0, GetLength());
  m_s.insert(static_cast<size_t>(index), s ? s : "");
  return GetLength();
}

int CString::Delete(int index, int count) {
  index = std::max(0, index);
  // erase stops at the end of the string, so a count larger than the rest is fine. A negative
  // index was moved to 0 without reducing count.
  if (count > 0 && index < GetLength()) m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

void CString::Truncate(int length) {
  if (length >= 0 && length < GetLength()) m_s.resize(static_cast<size_t>(length));
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The result is complete before it replaces m_s, so an argument may point into this string's own
  // text.
  m_s = FormatCLocaleV(format, args);
  va_end(args);
}

void CString::FormatV(const char* format, va_list args) { m_s = FormatCLocaleV(format, args); }

void CString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  m_s += FormatCLocaleV(format, args);
  va_end(args);
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x80) {
      out += c;
    } else if (u < 0xA0) {
      char16_t cp = kCp1252High[u - 0x80];
      AppendUtf8(out, cp ? cp : u);  // undefined bytes map to the C1 control of the same number
    } else {
      // From 0xA0 up the byte equals its code point: 0xE9 becomes C3 A9.
      AppendUtf8(out, u);
    }
  }
  return out;
}

std::string Utf8ToCp1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char u = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0;
    size_t len = 0;
    if (u < 0x80) { cp = u; len = 1; }
    else if ((u & 0xE0) == 0xC0) { cp = u & 0x1F; len = 2; }
    else if ((u & 0xF0) == 0xE0) { cp = u & 0x0F; len = 3; }
    else if ((u & 0xF8) == 0xF0) { cp = u & 0x07; len = 4; }
    // A stray continuation byte leaves len at 0, and a sequence cut off by the end of the text
    // fails the length test before any byte past it is read.
    bool valid = len > 0 && i + len <= text.size();
    for (size_t k = 1; valid && k < len; ++k) {
      unsigned char cont = static_cast<unsigned char>(text[i + k]);
      if ((cont & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (cont & 0x3F);
    }
    if (!valid) {
      out += static_cast<char>(u);  // not UTF-8: keep the byte as it stands
      // Only one byte is consumed, so the bytes after it are decoded afresh and may start a valid
      // sequence.
      ++i;
      continue;
    }
    i += len;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    char mapped = '?';
    for (int k = 0; k < 32; ++k) {
      // Searches the table backwards: 0x20AC is found at k = 0 and gives 0x80. A zero entry
      // matches the control code of its own number, which lets undefined bytes such as 0x81
      // survive the round trip through Cp1252ToUtf8.
      if (kCp1252High[k] == cp || (kCp1252High[k] == 0 && cp == static_cast<uint32_t>(0x80 + k))) {
        mapped = static_cast<char>(0x80 + k);
        break;
      }
    }
    out += mapped;
  }
  return out;
}
