/*
 * Turns text into bytes framed by F0 and F7, and bytes back into text, with stateless functions
 * that work on two hex digits per byte.
 */
#include "audio/midi/SysexText.h"

#include <cctype>

namespace {

int SysexHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string SysexUpper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::vector<uint8_t> SysexFromHexText(const std::string& text) {
  std::string hex = text;
  if (SysexUpper(hex.substr(0, 2)) != "F0") hex = "F0" + hex;
  // The step above leaves at least two characters, even for an empty text, so size() - 2 cannot
  // wrap.
  if (SysexUpper(hex.substr(hex.size() - 2)) != "F7") hex += "F7";
  std::vector<uint8_t> bytes(hex.size() / 2, 0);
  for (size_t k = 0; k < bytes.size(); ++k) {
    const int high = SysexHexDigit(hex[2 * k]);
    const int low = SysexHexDigit(hex[2 * k + 1]);
    bytes[k] = high < 0 || low < 0 ? 0 : static_cast<uint8_t>(high * 16 + low);
  }
  // An odd length drops the last digit, so the closing byte needs setting: F0123F7 is read as F0
  // 12 3F.
  bytes.front() = 0xF0;
  bytes.back() = 0xF7;
  return bytes;
}

std::string SysexToHexText(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * count);
  // A null pointer gives an empty text whatever the count.
  for (size_t k = 0; bytes && k < count; ++k) {
    text += kDigits[bytes[k] >> 4];
    text += kDigits[bytes[k] & 15];
  }
  return text;
}
