#pragma once
// Stack objects that change one graphics object's settings for a drawing step and restore them.
#include "platform/gdiplus/classes/Graphics.h"

// High-quality smoothing, with ClearType grid-fit text (or anti-aliased text).
class CGraphicsQualityScope {
 public:
  CGraphicsQualityScope(Gdiplus::Graphics* graphics, bool clearType);
  ~CGraphicsQualityScope();
  CGraphicsQualityScope(const CGraphicsQualityScope&) = delete;
  CGraphicsQualityScope& operator=(const CGraphicsQualityScope&) = delete;

 protected:
  CGraphicsQualityScope(Gdiplus::Graphics* graphics, Gdiplus::SmoothingMode smoothing, Gdiplus::TextRenderingHint hint);
  Gdiplus::Graphics* m_graphics;
  int32_t m_smoothingMode;
  int32_t m_textRenderingHint;
};

// No smoothing, so that lines fall on whole pixels; ClearType grid-fit text (or the system default).
class CCrispGraphicsScope : public CGraphicsQualityScope {
 public:
  CCrispGraphicsScope(Gdiplus::Graphics* graphics, bool clearType);
};

class CInterpolationScope {
 public:
  CInterpolationScope(Gdiplus::Graphics* graphics, Gdiplus::InterpolationMode mode);
  ~CInterpolationScope();
  CInterpolationScope(const CInterpolationScope&) = delete;
  CInterpolationScope& operator=(const CInterpolationScope&) = delete;

 private:
  Gdiplus::Graphics* m_graphics;
  int32_t m_interpolationMode;
};

// Combines the clip with a shape in a combine mode; the clip before is set back at the end. A
// clip the drawing layer refused leaves the clip as it was: Ok() says so, and drawing that needs
// the clip is skipped.
class CClipScope {
 public:
  CClipScope(Gdiplus::Graphics* graphics, const Gdiplus::Rect& rect, Gdiplus::CombineMode mode);
  CClipScope(Gdiplus::Graphics* graphics, const Gdiplus::RectF& rect, Gdiplus::CombineMode mode);
  CClipScope(Gdiplus::Graphics* graphics, const Gdiplus::GraphicsPath* path, Gdiplus::CombineMode mode);
  CClipScope(Gdiplus::Graphics* graphics, const Gdiplus::Region* region, Gdiplus::CombineMode mode);
  ~CClipScope();
  CClipScope(const CClipScope&) = delete;
  CClipScope& operator=(const CClipScope&) = delete;
  bool Ok() const { return m_status == Gdiplus::Ok; }

 private:
  void SaveClip();
  Gdiplus::Graphics* m_graphics;
  Gdiplus::Region* m_savedClip = nullptr;
  Gdiplus::Status m_status = Gdiplus::Ok;
};
