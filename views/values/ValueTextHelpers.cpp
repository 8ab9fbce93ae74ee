/*
 * Turns texts into lists and integers. Both integer readers share one digit scanner that advances
 * a position; they differ in what they demand of the rest, one ignoring it and the other requiring
 * the scan to end at the end of the trimmed text. The list splitter first rewrites line breaks as
 * commas, then cuts at commas.
 */
#include "views/values/ValueTextHelpers.h"

#include <cctype>
#include <climits>

namespace {

// The cast matters because isspace is undefined for negative char values other than EOF.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Trimmed(const std::string& s) {
  size_t first = 0, last = s.size();
  while (first < last && IsBlank(s[first])) ++first;
  while (last > first && IsBlank(s[last - 1])) --last;
  return s.substr(first, last - first);
}

// Reads [sign] digits from s at pos; false without digits.
bool ReadInt(const std::string& s, size_t& pos, int32_t* value) {
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  if (pos >= s.size() || !std::isdigit(static_cast<unsigned char>(s[pos]))) return false;
  int64_t v = 0;
  while (pos < s.size() && std::isdigit(static_cast<unsigned char>(s[pos]))) {
    // Past 2^32 digits are still consumed but no longer added, so v cannot overflow and pos still
    // ends behind the number: "99999999999" stops at 9999999999 and is clamped to 2147483647.
    if (v <= INT64_C(0x100000000)) v = v * 10 + (s[pos] - '0');
    ++pos;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

std::vector<CString> SplitCommaList(const CString& text) {
  std::string copy;
  copy.reserve(static_cast<size_t>(text.GetLength()));
  const std::string& s = text.str();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      // ",\r\n" is one separator, a bare "\r\n" another.
      if (copy.empty() || copy.back() != ',') copy += ',';
      ++i;
      continue;
    }
    copy += s[i];
  }
  copy = Trimmed(copy);
  std::vector<CString> pieces;
  if (copy.empty()) return pieces;
  size_t pos = 0;
  // The piece is stored before the end test, so empty pieces survive: "a,,b," gives "a", "", "b",
  // "".
  for (;;) {
    const size_t hit = copy.find(',', pos);
    pieces.emplace_back(Trimmed(copy.substr(pos, hit == std::string::npos ? std::string::npos : hit - pos)));
    if (hit == std::string::npos) break;
    pos = hit + 1;
  }
  return pieces;
}

int32_t LeadingDecimalInt(const CString& text) {
  const std::string& s = text.str();
  size_t pos = 0;
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  int32_t v = 0;
  return ReadInt(s, pos, &v) ? v : 0;
}

bool ReadWholeDecimalInt(const CString& text, int32_t* value) {
  const std::string s = Trimmed(text.str());
  size_t pos = 0;
  int32_t v = 0;
  // "12x" stops at position 2 of 3 and fails; on failure the caller's value is left untouched.
  if (!ReadInt(s, pos, &v) || pos != s.size()) return false;
  *value = v;
  return true;
}
