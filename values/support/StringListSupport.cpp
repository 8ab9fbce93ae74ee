/*
 * Stores and counts text lists in an archive, reads component inputs with a fallback for a missing
 * connector, and splits and joins separated texts. The functions share no state; splitting and
 * joining append to the caller's output without clearing it.
 */
#include "values/support/StringListSupport.h"

#include "engine/component/ConnectorIn.h"

void SaveStringList(CArchive& ar, const StringArray& list) {
  ar << static_cast<int32_t>(list.size());
  for (const CString& text : list) ar << text;
}

int32_t LoadStringListCount(CArchive& ar) {
  int32_t count = 0;
  ar >> count;
  // Leaves before the cast below, which would turn -1 into a huge unsigned count.
  if (count <= 0) return 0;
  ar.CheckAvailable(static_cast<uint64_t>(count), 1);
  return count;
}

CString InputString(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetString(id) : CString();
}

StringArray* InputStringArray(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetStringArray(id) : nullptr;
}

IntArray* InputIntArray(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetIntArray(id) : nullptr;
}

CString UpperCased(const CString& text) {
  CString upper = text;
  upper.MakeUpper();
  return upper;
}

void SplitTrimmedPieces(const CString& text, const CString& separator, StringArray& pieces) {
  if (separator.IsEmpty()) return;
  CString trimmed = text;
  trimmed.Trim();
  if (trimmed.IsEmpty()) return;
  const int step = separator.GetLength();
  // For "a,,b" and "," the hits are 1, 2 and none, giving "a", "" and "b"; the piece after the
  // last hit runs to the end of the text.
  for (int from = 0;;) {
    const int hit = trimmed.Find(separator, from);
    const int end = hit < 0 ? trimmed.GetLength() : hit;
    CString piece = trimmed.Mid(from, end - from);
    piece.Trim();
    pieces.push_back(std::move(piece));
    if (hit < 0) break;
    from = hit + step;
  }
}

void JoinTexts(const StringArray& texts, const CString& separator, bool skipEmpty, CString& out) {
  bool first = true;
  for (const CString& text : texts) {
    if (skipEmpty && text.IsEmpty()) continue;
    if (!first) out += separator;
    out += text;
    // Cleared only after an append, so skipped leading empties leave no separator: "", "a", "b"
    // joined by "," with skipEmpty gives "a,b".
    first = false;
  }
}
