/*
 * Small text helpers that split comma lists, read a number inside a string and test a prefix,
 * without throwing on short input.
 */
#include "io/daq/DaqText.h"

#include <cctype>
#include <climits>
#include <cstring>

// Empty text gives no items, but empty places between commas are kept: "a,, b" gives "a", "" and
// "b".
std::vector<std::string> SplitConfigItems(const std::string& text) {
  std::vector<std::string> items;
  if (text.empty()) return items;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    size_t a = 0, b = item.size();
    while (a < b && std::isspace(static_cast<unsigned char>(item[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(item[b - 1]))) --b;
    items.push_back(item.substr(a, b - a));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

int DecimalFrom(const std::string& text, size_t from) {
  if (from >= text.size()) return 0;
  size_t k = from;
  while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k]))) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
  long long value = 0;
  for (; k < text.size() && std::isdigit(static_cast<unsigned char>(text[k])); ++k) {
    value = value * 10 + (text[k] - '0');
    // Capping at INT_MAX + 1 prevents overflow on long digit runs and still lets INT_MIN be
    // reached after negation. Positive results are cut to INT_MAX below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

bool StartsWith(const std::string& text, const char* prefix) {
  // Text shorter than the prefix compares unequal, so it gives false.
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}
