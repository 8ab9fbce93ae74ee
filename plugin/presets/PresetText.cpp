/*
 * Provides the building blocks of the table text and the chunk. The text readers cut what they
 * read off the front of the string and leave the delimiter, which the next reader trims, so calls
 * must follow the order of the fields. The vector routines store a count before the values and, on
 * reading, fit the stored values to the program count of the component.
 */
#include "plugin/presets/PresetText.h"

#include <cstring>

#include "platform/mfc/CArchive.h"
#include "engine/support/TextHelpers.h"

void ThrowMalformedPreset() { throw int(kMalformedPreset); }

namespace {

// strchr also finds the terminating zero of set, so without the test for '\0' a zero character in
// the text would count as a member. RunLength needs the same test.
void RemoveLeading(CString& text, const char* set) {
  std::string& s = text.str();
  size_t n = 0;
  while (n < s.size() && std::strchr(set, s[n]) && s[n] != '\0') ++n;
  if (n) s.erase(0, n);
}

// Length of the leading run of characters from set.
size_t RunLength(const std::string& s, const char* set) {
  size_t n = 0;
  while (n < s.size() && s[n] != '\0' && std::strchr(set, s[n])) ++n;
  return n;
}

}  // namespace

void TrimLeadingWhite(CString& text) { RemoveLeading(text, " \t\r\n"); }
void TrimLeadingBlanks(CString& text) { RemoveLeading(text, " \t"); }

CString TakeLine(CString& text, const CString& fallback) {
  int end = text.FindOneOf("\r\n");
  if (end < 0) {
    text.Empty();
    return fallback;
  }
  // The line break stays in the text, so repeated calls do not move on to the next line;
  // TrimLeadingWhite does that.
  if (end == 0) return fallback;
  CString line = text.Left(end);
  text = text.Mid(end);
  return line;
}

// From "A\tB\r\n" the first call gives "A" and leaves "\tB\r\n", the second gives "B", and a third
// meets the line break and gives the fallback. At the end of the text the result is an empty cell,
// not the fallback.
CString ReadCell(CString& text, const CString& fallback) {
  TrimLeadingBlanks(text);
  int end = text.FindOneOf("\t\r\n");
  if (end == 0) return fallback;
  CString cell;
  if (end < 0) {
    cell = text;
    text.Empty();
  } else {
    cell = text.Left(end);
    text = text.Mid(end);
  }
  // Unescaping follows the cut, so a TAB or line break it may produce cannot end the cell.
  UnescapeText(cell);
  return cell;
}

// The whole run is removed before it is converted, so a run such as "3-4" leaves nothing behind
// for the next field.
int32_t ParseIntField(CString& text, int32_t fallback) {
  TrimLeadingBlanks(text);
  size_t n = RunLength(text.str(), "0123456789+-");
  if (n == 0) return fallback;
  std::string run = text.str().substr(0, n);
  text.str().erase(0, n);
  return ParseInt32Saturated(run.c_str());
}

// A comma is not in the set: "1,5" reads as 1 and leaves ",5".
float ParseFloatField(CString& text, float fallback) {
  TrimLeadingBlanks(text);
  size_t n = RunLength(text.str(), "0123456789+-eE.");
  if (n == 0) return fallback;
  std::string run = text.str().substr(0, n);
  text.str().erase(0, n);
  return static_cast<float>(ParseDoubleCLocale(run.c_str()));
}

// Fixed notation with six decimals: 0.5 becomes "0.500000" and 0.0000001 becomes "0.000000".
void AppendFloatText(CString& text, float value) { text.AppendFormat("%.6f", static_cast<double>(value)); }

void AppendEscapedText(CString& text, const CString& value) {
  // EscapeText changes its argument, so it works on a copy.
  CString copy = value;
  EscapeText(copy);
  text += copy;
}

void AppendFloatList(CString& text, const std::vector<float>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += '\t';
    AppendFloatText(text, values[i]);
  }
}

void AppendEscapedList(CString& text, const std::vector<CString>& values) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += '\t';
    AppendEscapedText(text, values[i]);
  }
}

// The vector's length decides how many cells are read; further cells stay in the text for the
// caller to drop.
void ReadStringCells(CString& text, std::vector<CString>& values, const CString& fallback) {
  for (CString& v : values) v = ReadCell(text, fallback);
}

namespace {

template <class T>
void WriteVector(CArchive& ar, const std::vector<T>& values) {
  ar << static_cast<int32_t>(values.size());
  for (const T& v : values) ar << v;
}

}  // namespace

void WriteFloatVector(CArchive& ar, const std::vector<float>& values) { WriteVector(ar, values); }
void WriteStringVector(CArchive& ar, const std::vector<CString>& values) { WriteVector(ar, values); }

int32_t ReadPresetCount(CArchive& ar, uint64_t minElementBytes) {
  int32_t n = 0;
  ar >> n;
  if (n < 0) n = 0;
  // Dividing avoids an overflow that a product could have. With 10 bytes left and 4 per element,
  // 10 / 4 gives 2, so a count of 3 is refused. A minimum of 0 turns the check off.
  if (minElementBytes && static_cast<uint64_t>(n) > ar.GetBytesLeft() / minElementBytes) ThrowMalformedPreset();
  return n;
}

namespace {

// The common form of ReadFloatVector and ReadStringVector; minElementBytes is the least size of
// one stored value.
template <class T>
void ReadVectorWithFallback(CArchive& ar, std::vector<T>& values, const T& fallback, uint64_t minElementBytes) {
  // With 4 entries and 2 stored values, the last two entries take the fallback; with 5 stored
  // values, the fifth is read into surplus.
  int32_t n = ReadPresetCount(ar, minElementBytes);
  for (T& v : values) {
    if (n > 0) {
      ar >> v;
      --n;
    } else {
      v = fallback;
    }
  }
  for (; n > 0; --n) {
    T surplus{};
    ar >> surplus;
  }
}

}  // namespace

void ReadFloatVector(CArchive& ar, std::vector<float>& values, float fallback) {
  ReadVectorWithFallback(ar, values, fallback, 4);
}

void ReadStringVector(CArchive& ar, std::vector<CString>& values, const CString& fallback) {
  // A stored string takes at least one byte, for its length.
  ReadVectorWithFallback(ar, values, fallback, 1);
}
