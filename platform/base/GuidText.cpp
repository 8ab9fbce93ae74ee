/*
 * Converts GUID records to braced hex text and back. Both directions put the most significant
 * digits of Data1, Data2 and Data3 first, so the text from GuidToString parses back to an equal
 * record.
 */
#include "platform/base/GuidText.h"

#include <cstdio>

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

CString GuidToString(const GUID& g) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return CString(text);
}

bool ParseGuidText(const CString& text, GUID& guid) {
  guid = GUID();
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters, dashes at fixed places.
  if (text.GetLength() != 38 || text[0] != '{' || text[37] != '}') return false;
  uint8_t bytes[16];
  int count = 0;
  // Dashes sit at 9, 14, 19 and 24; the other 32 characters are read in pairs, so i + 1 never
  // passes 36 and count ends at exactly 16.
  for (int i = 1; i < 37;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if (text[i] != '-') return false;
      ++i;
      continue;
    }
    int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes[count++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  GUID parsed;
  // The digits 0012ABCD give the bytes 00 12 AB CD and so Data1 = 0x0012ABCD, whatever the host's
  // byte order.
  parsed.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
  parsed.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  parsed.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) parsed.Data4[i] = bytes[8 + i];
  guid = parsed;
  return true;
}
