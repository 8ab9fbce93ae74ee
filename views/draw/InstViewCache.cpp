/*
 * Paints a chain from a stored picture instead of running it on each pass. The picture is made
 * lazily inside the draw call; repaint requests, view area changes and the drop input merely
 * release it, and the next draw builds it again.
 */
#include "views/draw/InstViewCache.h"

#include <cmath>

#include "platform/base/StringTable.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "views/base/ViewDrawing.h"

CInstViewCache::CInstViewCache(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstViewBase(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
CInstViewCache::~CInstViewCache() = default;

void CInstViewCache::Drop() { m_bitmap.reset(); }

void CInstViewCache::L2R_TriggerId(TriggerId, int i) {
  if (i == ViewCachePins::In::kDrop) Drop();
}

void CInstViewCache::L2R_ViewAreaChanged(TriggerId id, int i) {
  Drop();
  CInstViewBase::L2R_ViewAreaChanged(id, i);
}

// The picture goes before the request is passed on, so a paint set off by that request cannot show
// the old content.
void CInstViewCache::R2L_RedrawView(TriggerId id, int i) {
  Drop();
  CInstViewBase::R2L_RedrawView(id, i);
}

void CInstViewCache::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) {
  Drop();
  CInstViewBase::R2L_RedrawViewArea(id, area, i);
}

void CInstViewCache::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int,
                                    const Gdiplus::RectF*) {
  if (!g) return;
  if (!m_bitmap || m_cacheScale != scale) {
    const Gdiplus::RectF* view = viewchain::PassGetViewArea(this, stamp);
    if (!view) return;
    // Released before the size check: if the check fails, no outdated picture remains and the next
    // draw tries again.
    Drop();
    // Fractions of a pixel are cut off: 100.7 by 50 grid units at scale 1.5 become 151 by 75
    // pixels.
    const double w = std::trunc(static_cast<double>(view->Width) * scale);
    const double h = std::trunc(static_cast<double>(view->Height) * scale);
    // A picture of no pixels, or one too large to allocate safely, is not made; nothing is drawn.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 1.0 || h < 1.0 || w * h * 4.0 > kMaxBytes) return;
    m_bitmap = std::make_unique<Gdiplus::Bitmap>(static_cast<Gdiplus::INT>(w), static_cast<Gdiplus::INT>(h), Gdiplus::PixelFormat32bppPARGB);
    m_cacheScale = scale;
    Gdiplus::Graphics picture(m_bitmap.get());
    const viewdraw::QualityScope quality(&picture, true, false);
    // Drawn with no offset and no clip, because the picture must hold the whole view for later
    // paints at other offsets.
    viewchain::PassDraw(this, ViewDrawContext{stamp, &picture, 0.0f, 0.0f, scale, 0, nullptr});
  }
  const float w = static_cast<float>(m_bitmap->GetWidth());
  const float h = static_cast<float>(m_bitmap->GetHeight());
  // Drawn one pixel per pixel: no filtering is needed.
  const Gdiplus::InterpolationMode interpolation = g->GetInterpolationMode();
  // Both settings are put back after the image, since the rest of the pass draws with the same
  // graphics.
  const Gdiplus::CompositingQuality quality = g->GetCompositingQuality();
  g->SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
  g->SetCompositingQuality(Gdiplus::CompositingQualityHighSpeed);
  // The offset is applied here: with x at 20, column 20 of the picture lands on the origin. The
  // target has the picture's pixel size, so nothing is stretched.
  g->DrawImage(m_bitmap.get(), Gdiplus::RectF(-x, -y, w, h), 0.0f, 0.0f, w, h, Gdiplus::UnitPixel);
  g->SetCompositingQuality(quality);
  g->SetInterpolationMode(interpolation);
}
