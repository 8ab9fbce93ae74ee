#pragma once
// System-exclusive messages as text: hex digit pairs written together ("F04110F7").
#include <cstdint>
#include <string>
#include <vector>

// The bytes of a text of hex pairs. "F0" is put in front unless the text starts with it and "F7"
// appended unless it ends with it (either case); then length / 2 pairs are read, a pair that is not
// two hex digits giving 0, and the first byte is set to F0 and the last to F7. So "4110" gives
// F0 41 10 F7, "" and "F7" give F0 F7, and "F0123F7" gives F0 12 F7.
std::vector<uint8_t> SysexFromHexText(const std::string& text);

// Every byte as two upper-case hex digits, written together: F0 41 F7 gives "F041F7".
std::string SysexToHexText(const uint8_t* bytes, size_t count);
