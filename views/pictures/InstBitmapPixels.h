#pragma once
// Components that work on the pixels of a bitmap value: a scaled copy, its size, and reading and
// writing one pixel. A pixel outside the bitmap reads as opaque black; writing it does nothing.
#include <memory>

#include "engine/component/Inst.h"
#include "platform/gdiplus/classes/Gdiplus.h"

// 275 CInstBitmapResize
namespace BitmapResizePins {
namespace In { enum : int { kBitmap, kFactor, kTrigger }; }
namespace Out { enum : int { kBitmap, kDone }; }
}  // namespace BitmapResizePins

// 226 CInstBitmapSize
namespace BitmapSizePins {
namespace In { enum : int { kBitmap }; }
namespace Out { enum : int { kWidth, kHeight }; }
}  // namespace BitmapSizePins

// 375 CInstGetPixel
namespace GetPixelPins {
namespace In { enum : int { kBitmap, kX, kY, kTrigger }; }
namespace Out { enum : int { kColour }; }
}  // namespace GetPixelPins

// 376 CInstSetPixel
namespace SetPixelPins {
namespace In { enum : int { kBitmap, kX, kY, kColour, kTrigger }; }
}  // namespace SetPixelPins

class CInstBitmapResize : public CInst {
 public:
  CInstBitmapResize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstBitmapResize() override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  std::unique_ptr<Gdiplus::Bitmap> m_result;
};

class CInstBitmapSize : public CInst {
 public:
  CInstBitmapSize(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
};

class CInstGetPixel : public CInst {
 public:
  CInstGetPixel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  ARGBValue m_colour = 0xFF000000u;
};

class CInstSetPixel : public CInst {
 public:
  CInstSetPixel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
};
