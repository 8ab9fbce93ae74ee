/*
 * Each scope reads the current setting in its constructor, applies its own, and puts the old one
 * back in its destructor. The graphics object is only pointed to, so it must outlive the scope.
 * Nested scopes unwind correctly because stack objects are destroyed in reverse order.
 */
#include "theme/drawing/DrawingScopes.h"

using namespace Gdiplus;

CGraphicsQualityScope::CGraphicsQualityScope(Graphics* graphics, bool clearType)
    : CGraphicsQualityScope(graphics, SmoothingModeHighQuality,
                            clearType ? TextRenderingHintClearTypeGridFit : TextRenderingHintAntiAlias) {}

// The initializers read the old modes before the body changes them; the reads must stay ahead of
// the setters.
CGraphicsQualityScope::CGraphicsQualityScope(Graphics* graphics, SmoothingMode smoothing, TextRenderingHint hint)
    : m_graphics(graphics),
      m_smoothingMode(graphics->GetSmoothingMode()),
      m_textRenderingHint(graphics->GetTextRenderingHint()) {
  graphics->SetSmoothingMode(smoothing);
  graphics->SetTextRenderingHint(hint);
}

CGraphicsQualityScope::~CGraphicsQualityScope() {
  m_graphics->SetSmoothingMode(static_cast<SmoothingMode>(m_smoothingMode));
  m_graphics->SetTextRenderingHint(static_cast<TextRenderingHint>(m_textRenderingHint));
}

// Needs no destructor of its own: the base class saved both modes and restores them.
CCrispGraphicsScope::CCrispGraphicsScope(Graphics* graphics, bool clearType)
    : CGraphicsQualityScope(graphics, SmoothingModeNone,
                            clearType ? TextRenderingHintClearTypeGridFit : TextRenderingHintSystemDefault) {}

CInterpolationScope::CInterpolationScope(Graphics* graphics, InterpolationMode mode)
    : m_graphics(graphics), m_interpolationMode(graphics->GetInterpolationMode()) {
  graphics->SetInterpolationMode(mode);
}

CInterpolationScope::~CInterpolationScope() {
  m_graphics->SetInterpolationMode(static_cast<InterpolationMode>(m_interpolationMode));
}

// Has to run before SetClip in every constructor, or the narrowed clip would be saved as the old
// one. The region is owned by the scope and deleted in the destructor.
void CClipScope::SaveClip() {
  m_savedClip = new Region();
  m_graphics->GetClip(m_savedClip);
}

CClipScope::CClipScope(Graphics* graphics, const Rect& rect, CombineMode mode) : m_graphics(graphics) {
  SaveClip();
  m_status = graphics->SetClip(rect, mode);
}

CClipScope::CClipScope(Graphics* graphics, const RectF& rect, CombineMode mode) : m_graphics(graphics) {
  SaveClip();
  m_status = graphics->SetClip(rect, mode);
}

CClipScope::CClipScope(Graphics* graphics, const GraphicsPath* path, CombineMode mode) : m_graphics(graphics) {
  SaveClip();
  m_status = graphics->SetClip(path, mode);
}

CClipScope::CClipScope(Graphics* graphics, const Region* region, CombineMode mode) : m_graphics(graphics) {
  SaveClip();
  m_status = graphics->SetClip(region, mode);
}

CClipScope::~CClipScope() {
  // Replace brings back the saved region whatever combine mode the constructor used, and also when
  // its SetClip failed.
  m_graphics->SetClip(m_savedClip, CombineModeReplace);
  delete m_savedClip;
}
