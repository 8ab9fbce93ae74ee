#pragma once
// Bitmap drawing on View chains: a whole bitmap into a box or at its natural size (one bitmap
// pixel per screen pixel at zoom 1), optionally with an opacity; a source rectangle of a bitmap
// (in bitmap pixels) into a box; a whole bitmap through a colour matrix. Bitmaps, opacities and
// colour matrices are pulled with a fresh TriggerId.
#include "views/base/InstViewBase.h"

// 106 CInstDrawBitmap
namespace DrawBitmapPins {
namespace In { enum : int { kView, kArea, kBitmap, kOpacity }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawBitmapPins

// 172 CInstDrawBitmapArea
namespace DrawBitmapAreaPins {
namespace In { enum : int { kView, kBitmap, kSource, kDestination, kColourMatrix }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawBitmapAreaPins

// 372 CInstDrawBitmapRC
namespace DrawBitmapMatrixPins {
namespace In { enum : int { kView, kArea, kBitmap, kColourMatrix }; }
namespace Out { enum : int { kView }; }
}  // namespace DrawBitmapMatrixPins

// Without a box the bitmap sits at grid (0, 0) of the chain's frame. An opacity other than 255
// scales alpha by opacity / 255.
class CInstDrawBitmap : public CInstViewBase {
 public:
  CInstDrawBitmap(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};

class CInstDrawBitmapArea : public CInstViewBase {
 public:
  CInstDrawBitmapArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};

// Without a box the bitmap sits at the pixel origin of the graphics (the view origin is not used).
class CInstDrawBitmapRC : public CInstViewBase {
 public:
  CInstDrawBitmapRC(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

 protected:
  void DrawView(const ViewDrawContext& c) override;
};
