#pragma once
// The I/O board's command and reply texts: one pair of upper-case hexadecimal digits per byte.
#include <string>

// The low 8 bits as two digits.
std::string HexByte(int value);
// "%X" of the value, padded with zeros to at least four digits.
std::string HexWord(int value);
// Each character as its two digits ("#V" gives "2356").
std::string TextToHex(const std::string& text);
// The value of a hexadecimal text as a "%X" scan reads it; 0 when it holds no digit.
int HexToInt(const std::string& text);
// Each digit pair as one character; a pair without a digit gives a zero character.
std::string HexToText(const std::string& hex);
