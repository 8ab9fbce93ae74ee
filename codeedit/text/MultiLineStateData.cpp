/*
 * Copies the editor state and moves line flags to and from an archive, in the current pair form or
 * the older form of one word per line.
 */
#include "codeedit/text/MultiLineStateData.h"

#include "platform/mfc/CArchive.h"

CStateData* CMultiLineStateData::Clone() const { return new CMultiLineStateData(*this); }

void WriteLineFlagPairs(CArchive& ar, const LineFlagMap& flags) {
  ar << static_cast<int32_t>(flags.size());
  for (const auto& [line, word] : flags) ar << line << word;
}

void ReadLineFlagPairs(CArchive& ar, LineFlagMap* flags) {
  int32_t count = 0;
  ar >> count;
  flags->clear();
  if (count <= 0) return;
  // Each pair takes two 32-bit values, so 8 bytes; the check comes before the loop that trusts
  // count.
  ar.CheckAvailable(static_cast<uint64_t>(count), 8);
  for (int32_t k = 0; k < count; ++k) {
    int32_t line = 0, word = 0;
    ar >> line >> word;
    (*flags)[line] = word;
  }
}

void ReadLineFlagWords(CArchive& ar, LineFlagMap* flags) {
  int32_t count = 0;
  ar >> count;
  if (count <= 0) return;
  ar.CheckAvailable(static_cast<uint64_t>(count), 4);
  flags->clear();
  for (int32_t line = 0; line < count; ++line) {
    int32_t word = 0;
    ar >> word;
    // Zero words get no entry, as the map holds flagged lines only.
    if (word) (*flags)[line] = word;
  }
}
