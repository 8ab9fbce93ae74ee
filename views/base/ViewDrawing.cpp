/*
 * Copies pens for a paint scale, lower-cases words and switches drawing quality for a scope.
 */
#include "views/base/ViewDrawing.h"

#include <cctype>

namespace viewdraw {

std::unique_ptr<Gdiplus::Pen> ScaledPen(const Gdiplus::Pen* pen, float scale) {
  if (!pen) return nullptr;
  std::unique_ptr<Gdiplus::Pen> copy(pen->Clone());
  // A pen 2 wide at scale 8 is drawn 16 wide.
  if (copy) copy->SetWidth(pen->GetWidth() * scale);
  return copy;
}

std::string Lowered(const CString& text) {
  std::string s(text.GetString(), static_cast<size_t>(text.GetLength()));
  // The cast matters for bytes above 127: tolower is undefined for negative char values.
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// The old modes are read before the new ones are set. The graphics must not be null and must
// outlive the scope.
QualityScope::QualityScope(Gdiplus::Graphics* g, bool smooth, bool clearType)
    : m_g(g), m_smoothing(g->GetSmoothingMode()), m_hint(g->GetTextRenderingHint()) {
  g->SetSmoothingMode(smooth ? Gdiplus::SmoothingModeHighQuality : Gdiplus::SmoothingModeNone);
  if (clearType)
    g->SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  else
    g->SetTextRenderingHint(smooth ? Gdiplus::TextRenderingHintAntiAliasGridFit : Gdiplus::TextRenderingHintSystemDefault);
}

QualityScope::~QualityScope() {
  m_g->SetSmoothingMode(m_smoothing);
  m_g->SetTextRenderingHint(m_hint);
}

}  // namespace viewdraw
