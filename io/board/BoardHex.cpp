/*
 * Converts between numbers or text and the digit pairs of the board's protocol, with the byte work
 * left to the HexText functions.
 */
#include "io/board/BoardHex.h"

#include <cstdio>

#include "io/base/HexText.h"

std::string HexByte(int value) {
  // Higher bits are dropped: 300 (0x12C) gives "2C" and -1 gives "FF".
  const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
  return BytesToHexText(&byte, 1);
}

std::string HexWord(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
  std::string digits = text;
  // Only pads, never cuts: 440 gives "01B8", but 70000 gives the five digits "11170".
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return digits;
}

std::string TextToHex(const std::string& text) {
  return BytesToHexText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

int HexToInt(const std::string& text) {
  unsigned value = 0;
  return std::sscanf(text.c_str(), "%X", &value) == 1 ? static_cast<int>(value) : 0;
}

std::string HexToText(const std::string& hex) {
  // An odd last digit is dropped.
  std::string bytes(hex.size() / 2, '\0');
  HexTextToBytes(hex.c_str(), bytes.size(), reinterpret_cast<uint8_t*>(bytes.data()));
  return bytes;
}
