#pragma once
// Helpers shared by the string and string-array components: reading string inputs, the stored form
// of a text list, and splitting and joining texts by the rules the rest of the system uses for
// separated lists.
#include <utility>
#include <vector>

#include "engine/component/Inst.h"
#include "platform/mfc/CArchive.h"

// Stored form of a text list: i32 count, then count archive strings.
void SaveStringList(CArchive& ar, const StringArray& list);
// Reads a stored text list and hands each text to `take` in stored order. A count larger than the
// bytes left (each text takes at least one byte) throws "File corrupted!" before anything is taken;
// a negative count reads none.
template <typename Take>
void LoadStringList(CArchive& ar, Take&& take);
int32_t LoadStringListCount(CArchive& ar);

// Values of an input of a component; empty or null when the input does not exist.
CString InputString(CInst* inst, int i, TriggerId id);
StringArray* InputStringArray(CInst* inst, int i, TriggerId id);
IntArray* InputIntArray(CInst* inst, int i, TriggerId id);

// Upper-cases a text byte by byte in the ANSI code page (case-insensitive comparisons).
CString UpperCased(const CString& text);

// Cuts text at every occurrence of the separator (left to right, no overlap) after trimming white
// space at both ends; every piece is trimmed and appended, empty ones included. A text that is
// empty once trimmed appends nothing; an empty separator appends nothing.
void SplitTrimmedPieces(const CString& text, const CString& separator, StringArray& pieces);
// Appends the texts with the separator between two appended texts; with skipEmpty, empty texts are
// passed over and get no separator.
void JoinTexts(const StringArray& texts, const CString& separator, bool skipEmpty, CString& out);

template <typename Take>
void LoadStringList(CArchive& ar, Take&& take) {
  const int32_t count = LoadStringListCount(ar);
  for (int32_t k = 0; k < count; ++k) {
    CString text;
    ar >> text;
    take(std::move(text));
  }
}
