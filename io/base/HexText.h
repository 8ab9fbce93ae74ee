#pragma once
// Hexadecimal text of device and communication protocols: each byte is two upper-case digits,
// most significant first, no separators.
#include <cstddef>
#include <cstdint>
#include <string>

// Reads `count` pairs of characters from text into bytes. A pair is read as one hexadecimal number
// as a "%X" scan reads it (white space and a sign before the digits, a non-digit ends them): "A"
// followed by a non-digit gives 0x0A, "-1" gives 0xFF, and a pair that holds no digit where one is
// read gives 0. The text must hold 2 * count characters.
void HexTextToBytes(const char* text, size_t count, uint8_t* bytes);
// Two upper-case digits per byte.
std::string BytesToHexText(const uint8_t* bytes, size_t count);
