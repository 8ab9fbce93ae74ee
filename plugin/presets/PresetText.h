#pragma once
// Shared routines of the preset formats: the cell, number and line readers of the preset table
// text (each consumes what it read from the front of the text), the value writers, and the
// per-program vectors of the preset chunk. A malformed chunk, table or file is reported inside
// the readers by throwing the int kMalformedPreset, which the readers' entry points catch.
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

class CArchive;

constexpr int kMalformedPreset = 42;
[[noreturn]] void ThrowMalformedPreset();

// Removes leading blanks, TABs, CR and LF.
void TrimLeadingWhite(CString& text);
// Removes leading blanks and TABs.
void TrimLeadingBlanks(CString& text);
// Removes the text up to (not including) the first CR or LF and gives it; at a line break the
// default is given and nothing is removed; without a line break the default is given and the text
// becomes empty.
CString TakeLine(CString& text, const CString& fallback = CString());
// One cell: to the first TAB, CR or LF (which stays), unescaped; the default when a line break
// follows at once (nothing removed).
CString ReadCell(CString& text, const CString& fallback = CString());
// The run of digits and signs after leading blanks and TABs, as a decimal integer; the default
// when the run is empty.
int32_t ParseIntField(CString& text, int32_t fallback = 0);
// The same with the characters of a decimal floating-point number.
float ParseFloatField(CString& text, float fallback);

// "%.6f" of the value widened to double.
void AppendFloatText(CString& text, float value);
void AppendEscapedText(CString& text, const CString& value);
void AppendFloatList(CString& text, const std::vector<float>& values);
void AppendEscapedList(CString& text, const std::vector<CString>& values);
void ReadStringCells(CString& text, std::vector<CString>& values, const CString& fallback);

// int32 n and n float32 / archive strings.
void WriteFloatVector(CArchive& ar, const std::vector<float>& values);
void WriteStringVector(CArchive& ar, const std::vector<CString>& values);
// Reads int32 n; the entries in order take the next stored value while any of the n remain, the
// default after that; stored values beyond the vector's length are read and dropped, so that the
// data after them stays in step. The vector's length does not change.
void ReadFloatVector(CArchive& ar, std::vector<float>& values, float fallback);
void ReadStringVector(CArchive& ar, std::vector<CString>& values, const CString& fallback);
// Reads a count stored as int32: negative counts become 0; a count whose minimal size
// (count * minElementBytes) exceeds the bytes left is malformed.
int32_t ReadPresetCount(CArchive& ar, uint64_t minElementBytes);
