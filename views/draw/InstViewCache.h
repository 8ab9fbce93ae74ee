#pragma once
// The view cache: draws the chain behind it once into a bitmap of the view area's size at the
// paint scale and then paints that bitmap while nothing behind it asks for a repaint, the view
// area and scale stay the same and input 1 is not triggered.
#include <memory>

#include "views/base/InstViewBase.h"

// 609 CInstViewCache
namespace ViewCachePins {
namespace In { enum : int { kView, kDrop }; }
namespace Out { enum : int { kView }; }
}  // namespace ViewCachePins

class CInstViewCache : public CInstViewBase {
 public:
  // Largest cached picture: 256 MiB of 32-bit pixels.
  static constexpr double kMaxBytes = 256.0 * 1024.0 * 1024.0;

  CInstViewCache(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstViewCache() override;
  void R2L_RedrawView(TriggerId id, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  void L2R_ViewAreaChanged(TriggerId id, int i) override;

  Gdiplus::Bitmap* GetCachedBitmap() const { return m_bitmap.get(); }
  float GetCacheScale() const { return m_cacheScale; }

 private:
  void Drop();
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
  float m_cacheScale = 0.0f;
};
