// The module's cached preview picture.
#include <cmath>

#include "editor/modulefile/Module.h"
#include "engine/modules/InstCustom.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "theme/drawing/DrawingScopes.h"

namespace {

// Previews larger than this on a side are not drawn: the size comes from the caller's layout.
constexpr long kMaxPreviewSide = 16384;

}  // namespace

bool CModule::UpdatePreview(float width, float height) {
  const long w = std::lround(width) + 10;
  const long h = std::lround(height) + 10;
  bool result = false;
  if (m_preview) {
    if (static_cast<long>(m_preview->GetWidth()) == w && static_cast<long>(m_preview->GetHeight()) == h) return false;
    DiscardPreview();
    result = true;
  }
  if (!std::isfinite(width) || !std::isfinite(height) || w <= 0 || h <= 0 || w > kMaxPreviewSide ||
      h > kMaxPreviewSide)
    return result;
  if (!EnsureInstance()) return result;
  UpdateInfo(false);
  m_preview = new Gdiplus::Bitmap(static_cast<int>(w), static_cast<int>(h), Gdiplus::PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics graphics(m_preview);
    CGraphicsQualityScope quality(&graphics, false);
    // Module labels are left out of the picture, also when drawing ends early.
    struct LabelsOff {
      LabelsOff() { CInstCustom::DrawLabels = false; }
      ~LabelsOff() { CInstCustom::DrawLabels = true; }
    } labelsOff;
    m_instance->DrawScaledInto(&graphics, Gdiplus::RectF(5.0f, 5.0f, width, height));
  }
  return true;
}

void CModule::DrawPreview(Gdiplus::Graphics* graphics, const Gdiplus::RectF& rect) {
  UpdatePreview(rect.Width, rect.Height);
  if (!m_preview || !graphics) return;
  graphics->DrawImage(m_preview, Gdiplus::RectF(rect.X - 5.0f, rect.Y - 5.0f, static_cast<float>(m_preview->GetWidth()),
                                                static_cast<float>(m_preview->GetHeight())));
}

void CModule::DiscardPreview() {
  delete m_preview;
  m_preview = nullptr;
}
