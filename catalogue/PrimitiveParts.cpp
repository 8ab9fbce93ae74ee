/*
 * Measures and places the standard text parts for the layout. The subclass sizes add a fixed
 * margin in grid units to the measured text. Constructors turn pin rows into fixed vertical
 * positions, and the title keeps its own height.
 */
#include "catalogue/PrimitiveParts.h"

#include "catalogue/TextMeasurer.h"

Gdiplus::SizeF CGOSingleLineText::GetSize(Gdiplus::Graphics* g, int, int) {
  return MeasureSymbolText(g, m_text, m_fontRole, m_size);
}

CGOStdPrimitiveTitle::CGOStdPrimitiveTitle(const Gdiplus::RectF& rect, const CString& title, int kind)
    : CGOSingleLineText(rect, title, SFR_Title, 1.1f), m_kind(kind) {
  SetAlignment(1, 1);
  CGOStdPrimitiveTitle::SetRect(rect);
}

bool CGOStdPrimitiveTitle::SetRect(const Gdiplus::RectF& rect) {
  return CGOSingleLineText::SetRect(Gdiplus::RectF(rect.X, rect.Y, rect.Width, 1.5f));
}

Gdiplus::SizeF CGOStdPrimitiveTitle::GetSize(Gdiplus::Graphics* g, int arg1, int arg2) {
  Gdiplus::SizeF size = CGOSingleLineText::GetSize(g, arg1, arg2);
  // Kind 0 gets 2 units more, the width of the badge that Draw paints.
  size.Width += m_kind != 0 ? 1.0f : 3.0f;
  return size;
}

// Rows lie 2 units apart: row 3 spans 8.2 to 9.8 and row 4 starts at 10.2.
CGOStdPrimitivePinLabel::CGOStdPrimitivePinLabel(int row, const CString& text, float extraWidth)
    : CGOSingleLineText(Gdiplus::RectF(0, 2.0f * row + 2.2f, 0, 1.6f), text, SFR_Label, 1.1f),
      m_row(row),
      m_extraWidth(extraWidth) {}

Gdiplus::SizeF CGOStdPrimitivePinLabel::GetSize(Gdiplus::Graphics* g, int arg1, int arg2) {
  Gdiplus::SizeF size = CGOSingleLineText::GetSize(g, arg1, arg2);
  size.Width += 1.75f;
  return size;
}

// Three pins from row 1 give 4.2 to 9.8, ending level with the pin label of row 3.
CGOStdPrimitiveGroupLabel::CGOStdPrimitiveGroupLabel(int firstRow, int count, const CString& text)
    : CGOSingleLineText(Gdiplus::RectF(0, 2.0f * firstRow + 2.2f, 0, 2.0f * count - 0.4f), text, SFR_GroupLabel, 1.1f),
      m_firstRow(firstRow),
      m_count(count) {}

Gdiplus::SizeF CGOStdPrimitiveGroupLabel::GetSize(Gdiplus::Graphics* g, int arg1, int arg2) {
  Gdiplus::SizeF size = CGOSingleLineText::GetSize(g, arg1, arg2);
  size.Width += 1.5f;
  return size;
}
