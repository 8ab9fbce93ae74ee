#pragma once
// Writes the three settings of a linked GDI+ string format as texts that the string-format
// builder reads back: flags as keywords ("righttoleft, vertical, nowrap") or, with any other bit,
// the whole value in decimal; alignments as "left"/"center"/"right" and "top"/"center"/"bottom".
#include "engine/component/Inst.h"

namespace StringFormatAttributesPins {
namespace In { enum : int { kFormat }; }
namespace Out { enum : int { kFlags, kAlignment, kLineAlignment }; }
}

class CInstStringFormatAttributes : public CInst {
 public:
  CInstStringFormatAttributes(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;

  // The three texts of a format (null: none linked).
  static void Describe(Gdiplus::StringFormat* format, CString& flags, CString& alignment, CString& lineAlignment);

 private:
  void Compute(TriggerId id);

  CString m_alignment;
  CString m_lineAlignment;
  CString m_flags;
};
