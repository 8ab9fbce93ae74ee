#pragma once
// The state of a code editor: the code text, the flag word of each flagged line (error marker,
// bookmarks) and the first visible line. It is also the undo record of a code edit.
#include <cstdint>
#include <map>

#include "engine/core/StateData.h"
#include "platform/mfc/CString.h"

class CMultiLineStateData : public CStateData {
 public:
  CStateData* Clone() const override;

  CString text;
  std::map<int32_t, int32_t> lineFlags;  // line index -> flag word
  int32_t topLine = 0;
};
