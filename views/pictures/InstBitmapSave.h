#pragma once
// CInstBitmapSave: writes a bitmap to an image file in a named format, making missing folders of
// the path first.
#include "engine/component/Inst.h"

// 274 CInstBitmapSave
namespace BitmapSavePins {
namespace In { enum : int { kBitmap, kPath, kSave, kFormat }; }
namespace Out { enum : int { kDone }; }
}  // namespace BitmapSavePins

class CInstBitmapSave : public CInst {
 public:
  CInstBitmapSave(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
};
