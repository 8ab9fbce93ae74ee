#pragma once
// Small drawing helpers shared by the view components: the pen copy drawn at a paint scale, the
// colour of a pulled ARGB word, and the lower-cased text used for shape words.
#include <memory>
#include <string>

#include "platform/gdiplus/classes/Gdiplus.h"
#include "platform/mfc/CString.h"

namespace viewdraw {

// A copy of the source's pen (pulled at scale 1) whose width is multiplied by scale; the source's
// pen is never changed.
std::unique_ptr<Gdiplus::Pen> ScaledPen(const Gdiplus::Pen* pen, float scale);
inline Gdiplus::Color ColorOf(uint32_t argb) { return Gdiplus::Color(static_cast<Gdiplus::ARGB>(argb)); }
std::string Lowered(const CString& text);
// A rectangle one pixel larger on every side.
inline Gdiplus::RectF Enlarged(const Gdiplus::RectF& r) {
  return Gdiplus::RectF(r.X - 1.0f, r.Y - 1.0f, r.Width + 2.0f, r.Height + 2.0f);
}

// Sets the smoothing mode and the text hint of a graphics for a scope and restores both after it.
// Smooth: high quality with ClearType grid-fit or anti-aliased grid-fit text; crisp: no smoothing
// with ClearType grid-fit or the system's default text.
class QualityScope {
 public:
  QualityScope(Gdiplus::Graphics* g, bool smooth, bool clearType);
  ~QualityScope();
  QualityScope(const QualityScope&) = delete;
  QualityScope& operator=(const QualityScope&) = delete;

 private:
  Gdiplus::Graphics* m_g;
  Gdiplus::SmoothingMode m_smoothing;
  Gdiplus::TextRenderingHint m_hint;
};

}  // namespace viewdraw
