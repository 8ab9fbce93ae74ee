#pragma once
// The state of a single-line edit: its text. It is also the undo record of an edit box, and the
// record through which a component hands an edit box a new text to commit.
#include "engine/core/StateData.h"
#include "platform/mfc/CString.h"

class CEditStateData : public CStateData {
 public:
  CEditStateData() = default;
  explicit CEditStateData(const CString& value) : text(value) {}
  CStateData* Clone() const override { return new CEditStateData(*this); }

  CString text;
};
