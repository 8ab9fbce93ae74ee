/*
 * Turns Windows-1252 text into UTF-16 and draws or measures it through GDI+. The drawing calls all
 * end in one helper, which builds a string format and a solid brush for each call. The variants
 * that take a face name or a family build a temporary font first and then join the same path, and
 * measuring is layered in the same way. Nothing is kept between calls.
 */
#include "theme/drawing/DrawingText.h"

#include <memory>
#include <new>

#include "platform/gdiplus/base/WideText.h"

using namespace Gdiplus;

// Goes by way of UTF-8: the byte 0x80, the euro sign in Windows-1252, becomes E2 82 AC and then
// the single unit U+20AC.
std::u16string AnsiToWide(const CString& text) { return Utf8ToWide(Cp1252ToUtf8(text.str())); }

namespace {

void DrawTextBox(Graphics* g, const RectF& box, const CString& text, const Font* font, ARGB colour, int hAlign,
                 int vAlign, int flags) {
  StringFormat format(flags, 0);
  format.SetAlignment(static_cast<StringAlignment>(hAlign));
  format.SetLineAlignment(static_cast<StringAlignment>(vAlign));
  SolidBrush brush{Color(colour)};
  const std::u16string wide = AnsiToWide(text);
  // The length -1 makes GDI+ read up to the terminating zero, so wide has to stay alive until the
  // call returns.
  g->DrawString(wide.c_str(), -1, font, box, &format, &brush);
}

}  // namespace

void DrawTextInRect(Graphics* g, const RectF& box, const CString& text, const Font* font, ARGB colour, int hAlign,
                    int vAlign, bool wrap) {
  DrawTextBox(g, box, text, font, colour, hAlign, vAlign, wrap ? 0 : StringFormatFlagsNoWrap);
}

void DrawTextAt(Graphics* g, const PointF& position, const CString& text, const Font* font, ARGB colour, int hAlign,
                int vAlign) {
  // A box of zero size is no box: the alignments place the text around the point.
  DrawTextBox(g, RectF(position.X, position.Y, 0, 0), text, font, colour, hAlign, vAlign, 0);
}

void DrawTextAtByFamily(Graphics* g, const PointF& position, const CString& text, const char16_t* face, float size,
                        int style, ARGB colour, int hAlign, int vAlign) {
  FontFamily family(face);
  // UnitPixel makes size a count of pixels; with points the result would depend on the resolution.
  Font font(&family, size, style, UnitPixel);
  DrawTextAt(g, position, text, &font, colour, hAlign, vAlign);
}

void DrawTextAtByFontName(Graphics* g, const PointF& position, const CString& text, const CString& face, float size,
                          int style, ARGB colour, int hAlign, int vAlign) {
  // The temporary wide string lives until the end of this statement, so the pointer stays valid
  // for the whole call.
  DrawTextAtByFamily(g, position, text, AnsiToWide(face).c_str(), size, style, colour, hAlign, vAlign);
}

RectF MeasureText(Graphics* g, const CString& text, const Font* font, float width) {
  RectF bounds(0, 0, 0, 0);
  const std::u16string wide = AnsiToWide(text);
  // The null format means the default layout, which wraps at width.
  if (g->MeasureString(wide.c_str(), -1, font, RectF(0, 0, width, 1000.0f), nullptr,
                       &bounds) != Ok)
    return RectF(0, 0, 0, 0);
  return bounds;
}

RectF MeasureTextByFontFamily(Graphics* g, const CString& text, const FontFamily* family, float size, int style,
                              float width) {
  Font font(family, size, style, UnitPixel);
  return MeasureText(g, text, &font, width);
}

RectF MeasureTextByFamily(Graphics* g, const CString& text, const char16_t* face, float size, int style, float width) {
  FontFamily family(face);
  return MeasureTextByFontFamily(g, text, &family, size, style, width);
}

Font* CreateFontFromName(const CString& face, float size, int style) {
  const std::u16string wide = AnsiToWide(face);
  // The family is needed only while the font is constructed and is freed on return; the font is
  // the caller's.
  std::unique_ptr<FontFamily> family(new (std::nothrow) FontFamily(wide.c_str()));
  if (!family) return nullptr;
  return new (std::nothrow) Font(family.get(), size, style, UnitPixel);
}
