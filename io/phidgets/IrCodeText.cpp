/*
 * Converts a learned infra-red code between the library's binary record and one line of
 * comma-separated text. IrCodeHex and IrCodeInfoText produce the two halves, and ParseIrCodeText
 * reads both back, so the field order and the "|" mark must stay the same on both sides.
 */
#include "io/phidgets/IrCodeText.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/support/TextHelpers.h"

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

CString IrCodeHex(const unsigned char* data, int length) {
  CString text;
  for (int k = 0; data && k < length; ++k) text += FormatString("%02x", data[k]);
  return text;
}

// Writes eleven timing values, the repeat list and four closing fields. A list of 5, 6, 0 becomes
// ",5,6,|"; a list with no 0 in its 26 places gets no mark, and the reader then stops by count.
CString IrCodeInfoText(const PhidgetIrCodeInfo& info) {
  CString text;
  for (int k = 0; k < 11; ++k) text += FormatString(k ? ",%d" : "%d", info.timing[k]);
  for (int32_t repeat : info.repeat) {
    if (repeat == 0) {
      text += ",|";
      break;
    }
    text += FormatString(",%d", repeat);
  }
  // The mask is text of at most its 16 bytes, up to its first zero byte.
  const char* mask = reinterpret_cast<const char*>(info.toggleMask);
  const std::string maskText(mask, strnlen(mask, sizeof info.toggleMask));
  text += FormatString(",%d,%s,%d,%d", info.minRepeat, maskText.c_str(), info.carrierFrequency, info.dutyCycle);
  return text;
}

bool ParseIrCodeText(const CString& text, std::vector<unsigned char>& code, PhidgetIrCodeInfo& info) {
  CString line = text;
  // A comma followed by a line break must go first: replaced the other way round, it would become
  // two commas and risk an empty extra field.
  line.Replace(",\r\n", ",");
  line.Replace("\r\n", ",");
  line.Trim();
  const int comma = line.Find(',');
  if (comma < 0) return false;
  const CString codePart = line.Left(comma);
  std::vector<CString> fields;
  SplitString(line.Mid(comma + 1), fields, ",");
  // The shortest record is 11 timings, a lone "|" and 4 closing fields, 16 in all.
  if (fields.size() < 16) return false;
  // Clears the repeat places that the text does not fill, so the list ends at a 0, and pads a
  // short mask with zeros. From here on a false result leaves info changed but code untouched.
  std::memset(&info, 0, sizeof info);
  for (int k = 0; k < 11; ++k) info.timing[k] = std::atoi(fields[static_cast<size_t>(k)].GetString());
  size_t at = 11;
  for (int n = 0; n < 26;) {
    if (at >= fields.size()) return false;
    const CString& field = fields[at++];
    if (field == "|") break;
    info.repeat[n++] = std::atoi(field.GetString());
  }
  if (at + 4 > fields.size()) return false;
  info.minRepeat = std::atoi(fields[at].GetString());
  const CString& mask = fields[at + 1];
  // Copies no terminator when the mask fills all 16 bytes; readers must bound its length, as
  // IrCodeInfoText does.
  std::memcpy(info.toggleMask, mask.GetString(), std::min<size_t>(static_cast<size_t>(mask.GetLength()), 16));
  info.carrierFrequency = std::atoi(fields[at + 2].GetString());
  info.dutyCycle = std::atoi(fields[at + 3].GetString());
  // Pairs of digits; a pair that does not begin with a digit is 0, an odd last character is dropped.
  code.assign(static_cast<size_t>(codePart.GetLength() / 2), 0);
  for (size_t k = 0; k < code.size(); ++k) {
    const int high = HexDigit(codePart[static_cast<int>(2 * k)]);
    if (high < 0) continue;
    const int low = HexDigit(codePart[static_cast<int>(2 * k + 1)]);
    // "a1" gives 10 * 16 + 1 = 161, while "7x" keeps just its first digit and gives 7.
    code[k] = static_cast<unsigned char>(low < 0 ? high : high * 16 + low);
  }
  return true;
}
