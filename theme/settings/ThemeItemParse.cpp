#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "theme/settings/ThemeItemText.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A two-character base-16 pair that stops at its first non-digit: "8z" reads 8, "z8" reads 0.
uint32_t HexPair(const char* p) {
  int hi = HexDigit(p[0]);
  if (hi < 0) return 0;
  int lo = HexDigit(p[1]);
  return lo < 0 ? static_cast<uint32_t>(hi) : static_cast<uint32_t>(hi * 16 + lo);
}

}  // namespace

float ScanThemeFloat(const char* text) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The number is copied as digits[.digits][e[sign]digits] and converted without any locale.
  std::string number;
  bool anyDigit = false;
  while (IsDigit(*p)) number += *p++, anyDigit = true;
  if (*p == '.') {
    number += *p++;
    while (IsDigit(*p)) number += *p++, anyDigit = true;
  }
  if (!anyDigit) return 0.0f;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    std::string exponent = "e";
    if (*q == '+' || *q == '-') exponent += *q++;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) exponent += *q++;
      number += exponent;
    }
  }
  double value = 0.0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  (void)end;
  if (error == std::errc::result_out_of_range) {
    // Too large reads as infinity and too small as zero, as the C library's reader gives them.
    const size_t e = number.find('e');
    const bool tiny = e != std::string::npos && e + 1 < number.size() && number[e + 1] == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc()) {
    value = 0.0;
  }
  return static_cast<float>(negative ? -value : value);
}

int32_t ScanThemeInt(const char* text) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  const int64_t limit = negative ? -static_cast<int64_t>(std::numeric_limits<int32_t>::min())
                                 : std::numeric_limits<int32_t>::max();
  while (IsDigit(*p)) {
    value = value * 10 + (*p++ - '0');
    if (value > limit) value = limit;  // saturates; the remaining digits cannot bring it back
  }
  return static_cast<int32_t>(negative ? -value : value);
}

CThemeItem ParseThemeItem(ThemeItemType type, const CString& text) {
  switch (type) {
    case ThemeItemType::Bool: {
      CString lower = text;
      lower.MakeLower();
      if (lower == "yes") return CThemeItem::MakeBool(true);
      if (lower == "no") return CThemeItem::MakeBool(false);
      return CThemeItem();
    }
    case ThemeItemType::Float:
      return CThemeItem::MakeFloat(ScanThemeFloat(text));
    case ThemeItemType::Int:
      return CThemeItem::MakeInt(ScanThemeInt(text));
    case ThemeItemType::String: {
      const int n = text.GetLength();
      if (n >= 2 && text[0] == '"' && text[n - 1] == '"') return CThemeItem::MakeText(text.Mid(1, n - 2));
      return CThemeItem();
    }
    case ThemeItemType::Colour: {
      const int n = text.GetLength();
      if (n < 1 || text[0] != '#' || (n != 7 && n != 9)) return CThemeItem();
      const char* p = text.GetString();
      uint32_t a = 255, r, g, b;
      if (n == 7) {
        r = HexPair(p + 1), g = HexPair(p + 3), b = HexPair(p + 5);
      } else {
        a = HexPair(p + 1), r = HexPair(p + 3), g = HexPair(p + 5), b = HexPair(p + 7);
      }
      return CThemeItem::MakeColour(a << 24 | r << 16 | g << 8 | b);
    }
    default:
      return CThemeItem();
  }
}
