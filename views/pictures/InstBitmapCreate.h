#pragma once
// Components that paint a View chain into a bitmap of their own: a new bitmap of a given size
// (whose view area the chain sees as its panel), or a copy of an input bitmap. Each holds one
// bitmap, replaced on its trigger; nothing is stored with the schematic.
#include <memory>

#include "engine/component/Inst.h"
#include "platform/gdiplus/classes/Gdiplus.h"

// 282 CInstBitmapCreate
namespace BitmapCreatePins {
namespace In { enum : int { kWidth, kHeight, kScale, kCreate, kRedraw }; }
namespace Out { enum : int { kBitmap, kView, kDone }; }
}  // namespace BitmapCreatePins

// 278 CInstBitmapDrawToBitmap
namespace DrawToBitmapPins {
namespace In { enum : int { kBitmap, kScale, kTrigger }; }
namespace Out { enum : int { kBitmap, kView, kDone }; }
}  // namespace DrawToBitmapPins

// Sends one paint pass (origin 0, 0, no repaint area) through the View output into the bitmap,
// with high-quality smoothing for the pass.
void PaintViewChainInto(CInst* head, int viewOutput, Gdiplus::Bitmap* bitmap, float scale, TriggerId stamp);

class CInstBitmapCreate : public CInst {
 public:
  CInstBitmapCreate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBitmapCreate() override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;

 private:
  void FireDone();
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
  Gdiplus::RectF m_viewArea{};
};

class CInstBitmapDrawToBitmap : public CInst {
 public:
  CInstBitmapDrawToBitmap(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBitmapDrawToBitmap() override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  std::unique_ptr<Gdiplus::Bitmap> m_copy;
};
