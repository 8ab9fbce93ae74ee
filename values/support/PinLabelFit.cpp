/*
 * Measures and draws pin names with the standard pin label classes, shortening a name until it
 * fits its room. The fit test and the drawing build their label through the same helper, so a text
 * is drawn with the width it was measured with. Drawing fits the text first, then shifts the label
 * and paints it.
 */
#include "values/support/PinLabelFit.h"

#include <memory>

#include "catalogue/PrimitiveParts.h"

namespace pin_label_fit {

std::unique_ptr<CGOStdPrimitivePinLabel> MakeLabel(bool input, int row, const CString& text, float width) {
  std::unique_ptr<CGOStdPrimitivePinLabel> label;
  if (input) label = std::make_unique<CGOStdPrimitiveInputLabel>(row, text, 0.0f);
  else label = std::make_unique<CGOStdPrimitiveOutputLabel>(row, text, 0.0f);
  Gdiplus::RectF r = label->GetRect();
  r.Width = width;
  label->SetRect(r);
  return label;
}

bool Fits(Gdiplus::Graphics* g, bool input, int row, const CString& candidate, float room) {
  return MakeLabel(input, row, candidate, room)->GetSize(g).Width <= room;
}

}  // namespace pin_label_fit

namespace plf = pin_label_fit;

CString FitPinLabelText(Gdiplus::Graphics* g, bool input, int row, const CString& text, float room) {
  if (text.IsEmpty()) return CString();
  if (plf::Fits(g, input, row, text, room)) return text;
  // The whole text has already failed, so at least one character must go and hi starts at the
  // length minus 1.
  int lo = 0, hi = text.GetLength() - 1;  // lo fits (0: nothing yet), the answer lies in lo..hi
  while (lo < hi) {
    // Rounds up so that the range shrinks: with lo 3 and hi 4, mid is 4, while rounding down would
    // give 3 and "lo = mid" would repeat for ever.
    const int mid = lo + (hi - lo + 1) / 2;
    if (plf::Fits(g, input, row, text.Left(mid) + "...", room)) lo = mid;
    else hi = mid - 1;
  }
  return lo > 0 ? text.Left(lo) + "..." : CString();
}

void DrawFittedPinLabel(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool input, int row,
                        const CString& text, float room, float dx) {
  if (!g || text.IsEmpty()) return;
  const CString fitted = FitPinLabelText(g, input, row, text, room);
  if (fitted.IsEmpty()) return;
  auto label = plf::MakeLabel(input, row, fitted, room);
  Gdiplus::RectF r = label->GetRect();
  r.X += dx;
  label->SetRect(r);
  if (label->IsVisible()) label->Draw(g, scale, origin);
}
