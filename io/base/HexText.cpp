#include "io/base/HexText.h"

namespace {

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

void HexTextToBytes(const char* text, size_t count, uint8_t* bytes) {
  for (size_t k = 0; k < count; ++k) {
    const char* pair = text + 2 * k;
    int at = 0;
    // As a "%X" scan reads the pair: white space, then an optional sign, then the digits.
    if (pair[at] == ' ' || pair[at] == '\t') ++at;
    bool negative = false;
    if (at < 2 && (pair[at] == '+' || pair[at] == '-')) negative = pair[at++] == '-';
    unsigned value = 0;
    int digits = 0;
    for (; at < 2; ++at, ++digits) {
      const int d = DigitValue(pair[at]);
      if (d < 0) break;
      value = value * 16 + static_cast<unsigned>(d);
    }
    // A pair without a digit where one is read gives 0, never a byte left as it was.
    if (digits == 0) value = 0;
    bytes[k] = static_cast<uint8_t>(negative ? 0u - value : value);
  }
}

std::string BytesToHexText(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.resize(2 * count);
  for (size_t k = 0; k < count; ++k) {
    text[2 * k] = kDigits[bytes[k] >> 4];
    text[2 * k + 1] = kDigits[bytes[k] & 15];
  }
  return text;
}
