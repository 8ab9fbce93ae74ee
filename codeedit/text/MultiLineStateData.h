#pragma once
// The state of a code editor: the code text, the flag word of each flagged line (error marker,
// bookmarks) and the first visible line. It is also the undo record of a code edit.
#include <cstdint>
#include <map>

#include "engine/core/StateData.h"
#include "platform/mfc/CString.h"

class CArchive;

class CMultiLineStateData : public CStateData {
 public:
  CStateData* Clone() const override;

  CString text;
  std::map<int32_t, int32_t> lineFlags;  // line index -> flag word
  int32_t topLine = 0;
};

// Line flags in stored records of code components: a count, then (line, flags) pairs; files
// before the pairs stored one flag word per line (no words leave the map as it is). Counts are
// checked against the bytes left.
using LineFlagMap = std::map<int32_t, int32_t>;
void WriteLineFlagPairs(CArchive& ar, const LineFlagMap& flags);
void ReadLineFlagPairs(CArchive& ar, LineFlagMap* flags);
void ReadLineFlagWords(CArchive& ar, LineFlagMap* flags);
