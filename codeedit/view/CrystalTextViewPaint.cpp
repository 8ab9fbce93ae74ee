// Painting of the text view: rows composed one at a time in a one-row bitmap (margin cell, then
// text cell) and copied to the target, the colour table, line colours and marks.
#include <algorithm>
#include <cstdio>

#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/CrystalTextView.h"

namespace {

// RGB leaves the top byte zero, so no real colour can equal this value.
constexpr COLORREF kNoColour = static_cast<COLORREF>(-1);

// The colours of the view by index; kNoColour stands for the normal colour.
constexpr COLORREF kColours[] = {
    RGB(255, 255, 255),  // 0 normal background
    RGB(0, 0, 0),        // 1 normal text
    RGB(248, 248, 248),  // 2 margin strip
    RGB(200, 200, 200),  // 3 line numbers
    RGB(230, 230, 230),  // 4 margin separator
    RGB(50, 105, 195),   // 5 selection background
    RGB(255, 255, 255),  // 6 selected text
    RGB(220, 220, 220),  // 7 bookmark circle
    RGB(150, 150, 150),  // 8 bookmark digit
    RGB(0, 0, 220),      // 9 mark group B circle
    RGB(255, 255, 255),  // 10 mark group B symbol
    RGB(220, 220, 0),    // 11 mark group A circle
    RGB(0, 0, 0),        // 12 mark group A symbol
    RGB(220, 0, 0),      // 13 error circle
    RGB(255, 255, 255),  // 14 error symbol
    RGB(255, 240, 240),  // 15 background of an error line
    kNoColour,           // 16 its text
    RGB(255, 235, 110),  // 17 background of a group A line
    kNoColour,           // 18 its text
    RGB(210, 235, 255),  // 19 background of a group B line
    kNoColour,           // 20 its text
    RGB(235, 245, 235),  // 21 background of a line with the plain bookmark
    kNoColour,           // 22 its text
    RGB(240, 240, 240),  // 23 background of a line with a numbered bookmark
    kNoColour,           // 24 its text
};

// Every reachable point of every painted row lies in the target's clip (the dirty area of a
// window): rows outside it are skipped, since the target would drop their pixels anyway.
bool RowShown(const CRect& row, const CRect& clip) {
  // The edges are half open: a row ending at 32 does not count as shown in a clip that starts at
  // 32.
  return row.bottom > clip.top && row.top < clip.bottom && row.right > clip.left && row.left < clip.right;
}

}  // namespace

COLORREF CCrystalTextView::GetColor(int index) {
  // An index outside the table gives red instead of a read past its end.
  if (index >= 0 && index < static_cast<int>(std::size(kColours))) return kColours[index];
  return RGB(255, 0, 0);
}

COLORREF CCrystalTextView::PaintColor(int index) {
  const COLORREF colour = GetColor(index);
  // The qualified call goes to this class's own table even if GetColor is overridden. The result
  // can still be kNoColour, as for the text entries 16 to 24, so callers of GetLineColors have to
  // test for it.
  return colour == kNoColour ? CCrystalTextView::GetColor(index) : colour;
}

// The first matching flag decides, with errors ahead of marks and marks ahead of bookmarks. Each
// pair is a background index with its text index right after it: an error line takes 15 and 16.
void CCrystalTextView::GetLineColors(int line, COLORREF& background, COLORREF& text) {
  const uint32_t flags = GetLineFlags(line);
  int pair = -1;
  if (flags & LF_ERRORS) {
    pair = 15;
  } else if (flags & LF_MARKS_A) {
    pair = 17;
  } else if (flags & LF_MARKS_B) {
    pair = 19;
  } else if (flags & LF_BOOKMARK) {
    pair = 21;
  } else if (flags & LF_NUMBERED_BOOKMARKS) {
    pair = 23;
  }
  if (pair < 0) {
    // An unmarked line gets no colours of its own; DrawMargin and DrawLine then fall back to the
    // normal ones.
    background = text = kNoColour;
    return;
  }
  background = PaintColor(pair);
  text = PaintColor(pair + 1);
}

// The rectangle passed in is not needed, because PaintRows asks the target for its clip box.
void CCrystalTextView::OnPaint(Window&, Gdiplus::Graphics& graphics, const CRect&) {
  CDC dc(&graphics);
  OnDraw(&dc);
}

void CCrystalTextView::OnDraw(CDC* dc) {
  const CRect client = GetClientRect();
  PaintRows(dc, client.left, client.top, client.right, client.bottom, false);
}

void CCrystalTextView::PaintRows(CDC* dc, int left, int top, int right, int bottom, bool dropBitmap) {
  if (!dc) return;
  const int rowHeight = GetRowHeight(dc);
  // The drawing methods below compare against m_ptShownSelStart and m_ptShownSelEnd, so the
  // selection is normalised once before the first row.
  NormalizeSelection();
  const int width = right - left;
  if (width <= 0 || bottom <= top) return;
  CDC memory;
  memory.CreateCompatibleDC(dc);
  // The bitmap is kept between paints and replaced only when the width or row height differs. A
  // caller painting to a target of another size can have it dropped at the end with dropBitmap.
  if (!m_pRowBitmap || m_pRowBitmap->GetWidth() != width || m_pRowBitmap->GetHeight() != rowHeight) {
    m_pRowBitmap = std::make_unique<CBitmap>();
    m_pRowBitmap->CreateCompatibleBitmap(dc, width, rowHeight);
  }
  CBitmap* oldBitmap = memory.SelectObject(m_pRowBitmap.get());
  CFont* oldFont = memory.SelectObject(m_font.IsValid() ? &m_font : nullptr);
  const int margin = GetMarginWidth();
  const CRect marginCell(0, 0, margin, rowHeight);
  const CRect textCell(margin, 0, width, rowHeight);
  const CRect clip = dc->GetClipBox();
  CRect row(left, top, right, top + rowHeight);
  // The loop runs to the bottom edge, not to the last line: a height of 100 with 16 pixel rows
  // takes seven passes, the last one cut off. Rows after the text are still painted, so no old
  // pixels remain there.
  for (int line = m_nTopRow; row.top < bottom; ++line) {
    if (RowShown(row, clip)) {
      DrawMargin(&memory, marginCell, line);
      DrawLine(&memory, textCell, line);
      // The two cells are in bitmap coordinates starting at 0; the row's place in the target
      // enters only here.
      dc->BitBlt(row.left, row.top, width, rowHeight, &memory, 0, 0);
    }
    row.OffsetRect(0, rowHeight);
  }
  // The old objects go back before the context is deleted. Otherwise the row bitmap would still be
  // selected in it when it is dropped or used for the next paint.
  memory.SelectObject(oldFont);
  memory.SelectObject(oldBitmap);
  memory.DeleteDC();
  if (dropBitmap) m_pRowBitmap.reset();
}

void CCrystalTextView::DrawMargin(CDC* dc, const CRect& rect, int line) {
  const bool inText = line >= 0 && line < GetLineCount();
  COLORREF background = kNoColour, text = kNoColour;
  if (inText) GetLineColors(line, background, text);
  if (background == kNoColour) background = PaintColor(0);
  dc->FillSolidRect(rect, background);
  // Without line numbers the margin is just background in the line's colour, and marks are not
  // drawn either.
  if (!m_bLineNumbers) return;

  const int cell = GetCellWidth();
  // The last cell of the margin keeps the line's background as a gap before the text. With a
  // margin of 48 and 8 pixel cells the strip covers 0 to 40, the separator stands at 40 and the
  // content fits between 2 and 38.
  const CRect strip(rect.left, rect.top, rect.right - cell, rect.bottom);
  dc->FillSolidRect(strip, PaintColor(2));
  CPen pen(PaintColor(4));
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(rect.right - cell, rect.top);
  dc->LineTo(rect.right - cell, rect.bottom);
  // The pen is a local object, so it must be out of the context before it is destroyed.
  dc->SelectObject(oldPen);
  const CRect inner(strip.left + cell / 4, strip.top, strip.right - cell / 4, strip.bottom);
  if (line < 0) return;
  const uint32_t flags = inText ? GetLineFlags(line) : 0;

  // The mark shown: errors over group A over group B over bookmarks.
  int circle = -1, symbolColour = -1;
  char symbol[8] = "";
  // The blocks run from the lowest rank to the highest, each overwriting the one before, so their
  // order is the ranking.
  if (flags & LF_ANY_BOOKMARK) {
    circle = 7;
    symbolColour = 8;
    // A plain bookmark keeps an empty circle. Otherwise the lowest number wins: with 3 and 7 both
    // set, the digit is 3.
    if (!(flags & LF_BOOKMARK)) {
      for (int n = 0; n < 10; ++n) {
        if (flags & (LF_BOOKMARK_FIRST << n)) {
          std::snprintf(symbol, sizeof symbol, "%d", n);
          break;
        }
      }
    }
  }
  if (flags & LF_MARKS_B) {
    circle = 9, symbolColour = 10;
    std::snprintf(symbol, sizeof symbol, "?");
  }
  if (flags & LF_MARKS_A) {
    circle = 11, symbolColour = 12;
    std::snprintf(symbol, sizeof symbol, "?");
  }
  if (flags & LF_ERRORS) {
    circle = 13, symbolColour = 14;
    std::snprintf(symbol, sizeof symbol, "!");
  }

  if (circle < 0) {
    char number[32];
    std::snprintf(number, sizeof number, "%0*d", std::clamp(m_nNumberDigits, 0, 12), line + 1);
    dc->SetTextColor(PaintColor(3));
    dc->DrawText(number, -1, inner, DT_RIGHT | DT_SINGLELINE);
    return;
  }
  Gdiplus::Graphics* g = dc->GetGraphics();
  if (!g) return;
  // The Graphics object belongs to the context and outlives this call, so both settings are saved
  // here and put back at the end.
  const Gdiplus::SmoothingMode smoothing = g->GetSmoothingMode();
  const Gdiplus::TextRenderingHint hint = g->GetTextRenderingHint();
  g->SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
  g->SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  // The circle is nine tenths of the row height and sits at the right edge: a height of 20 and a
  // right edge of 38 give an 18 pixel circle from 20 to 38.
  const float h = static_cast<float>(inner.Height()) * 0.9f;
  const Gdiplus::RectF square(static_cast<float>(inner.right) - h, static_cast<float>(inner.top), h, h);
  {
    Gdiplus::SolidBrush brush{Gdiplus::Color(ColorRefToArgbOpaque(PaintColor(circle)))};
    g->FillEllipse(&brush, square);
  }
  if (symbol[0]) {
    Gdiplus::Font font("Arial", h * 0.8f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    const Gdiplus::RectF layout(square.X + h * 0.04f, square.Y + h * 0.12f, square.Width, square.Height);
    Gdiplus::SolidBrush brush{Gdiplus::Color(ColorRefToArgbOpaque(PaintColor(symbolColour)))};
    g->DrawString(symbol, &font, layout, &format, &brush);
  }
  g->SetTextRenderingHint(hint);
  g->SetSmoothingMode(smoothing);
}

void CCrystalTextView::DrawLine(CDC* dc, const CRect& rect, int line) {
  if (line < 0 || line >= GetLineCount()) {
    dc->FillSolidRect(rect, PaintColor(0));
    return;
  }
  COLORREF background = kNoColour, text = kNoColour;
  GetLineColors(line, background, text);
  const COLORREF effective = background == kNoColour ? PaintColor(0) : background;
  int x = rect.left;
  const int length = GetLineLength(line);
  if (length > 0) {
    dc->SetBkColor(effective);
    dc->SetTextColor(text == kNoColour ? PaintColor(1) : text);
    // Scrolling sideways just moves the origin left: with first column 10 and 8 pixel cells the
    // text starts 80 pixels before the cell, and DrawChars skips what is hidden.
    CPoint origin(rect.left - m_nFirstCol * GetCellWidth(), rect.top);
    DrawSingleLine(dc, origin, rect, line, background, text);
    // Drawing has advanced origin to the end of the text. If the line ends left of the view, that
    // lies before the cell, and max keeps the fill below off the margin.
    x = std::max<int>(rect.left, origin.x);
  }
  if (x >= rect.right) return;
  // The position behind the last character stands for the line break. When it is selected, one
  // cell in the selection colour shows it, on empty lines too.
  if ((m_bHasFocus || m_bShowSelUnfocused) && IsInSelection(length, line)) {
    const int cell = GetCellWidth();
    dc->FillSolidRect(CRect(x, rect.top, x + cell, rect.bottom), PaintColor(5));
    x += cell;
    if (x >= rect.right) return;
  }
  dc->FillSolidRect(CRect(x, rect.top, rect.right, rect.bottom), effective);
}

void CCrystalTextView::DrawSingleLine(CDC* dc, CPoint& origin, const CRect& clip, int line, COLORREF, COLORREF) {
  // Tab stops count from the start of the line, so the column starts at 0 and is carried through
  // each run. The two colours are unused here because DrawLine has already set them in the
  // context.
  int column = 0;
  DrawCharsWithSelection(dc, origin, clip, GetLineChars(line), 0, GetLineLength(line), CPoint(0, line), column);
}

void CCrystalTextView::DrawCharsWithSelection(CDC* dc, CPoint& origin, const CRect& clip, const char* chars, int offset,
                                              int count, CPoint textPos, int& column) {
  if (count < 1) return;
  if (m_bHasFocus || m_bShowSelUnfocused) {
    const CPoint& s = m_ptShownSelStart;
    const CPoint& e = m_ptShownSelEnd;
    int selBegin = 0, selEnd = 0;
    if (textPos.y < s.y) {
      selBegin = count;
    } else if (textPos.y == s.y) {
      selBegin = std::clamp(s.x - textPos.x, 0, count);
    }
    if (textPos.y < e.y) {
      selEnd = count;
    } else if (textPos.y == e.y) {
      selEnd = std::clamp(e.x - textPos.x, 0, count);
    }
    if (selBegin > 0) DrawChars(dc, origin, clip, chars, offset, selBegin, column);
    if (selBegin < selEnd) {
      const COLORREF back = dc->SetBkColor(PaintColor(5));
      const COLORREF text = dc->SetTextColor(PaintColor(6));
      DrawChars(dc, origin, clip, chars, offset + selBegin, selEnd - selBegin, column);
      dc->SetBkColor(back);
      dc->SetTextColor(text);
    }
    if (selEnd >= count) return;
    offset += selEnd;
    count -= selEnd;
  }
  DrawChars(dc, origin, clip, chars, offset, count, column);
}

void CCrystalTextView::DrawChars(CDC* dc, CPoint& origin, const CRect& clip, const char* chars, int offset, int count,
                                 int& column) {
  if (count <= 0) return;
  const int cell = GetCellWidth();
  // Characters and columns differ because of tabs: with tab width 4, a tab and a letter starting
  // at column 2 end at column 5 and take three columns.
  const int end = AdvanceColumn(chars, offset, offset + count, column);
  const int columns = end - column;
  // Only the columns inside the clip are expanded and drawn: a long run mostly left or right of
  // the view costs its walk, not its text.
  int skip = 0, shown = columns;
  if (cell > 0) {
    // The division rounds down, so a partly hidden column is still drawn: an origin 35 pixels left
    // of the clip with 8 pixel cells skips four columns, and the fifth starts at -3. The added 1
    // below does the same at the right edge.
    if (origin.x < clip.left) skip = std::min(columns, (clip.left - origin.x) / cell);
    const int room = clip.right - (origin.x + skip * cell);
    shown = room > 0 ? std::min(columns - skip, room / cell + 1) : 0;
  }
  if (shown > 0) {
    std::string text;
    ExpandTabs(chars + offset, count, column, text);
    dc->ExtTextOut(origin.x + skip * cell, origin.y, &clip, text.data() + skip, shown);
  }
  // The origin moves by the full width, drawn or not, because the next run and DrawLine's fill
  // start from it.
  origin.x += cell * columns;
  column = end;
}

int CCrystalTextView::AdvanceColumn(const char* chars, int from, int to, int column) const {
  if (!chars) return column;
  // A tab goes to the next multiple of the tab width, and by a full width if already on one: with
  // width 4, column 6 goes to 8 and so does column 4. The width must not be 0.
  for (int i = from; i < to; ++i) column += chars[i] == '\t' ? m_nTabWidth - column % m_nTabWidth : 1;
  return column;
}

void CCrystalTextView::ExpandTabs(const char* run, int count, int column, std::string& out) {
  out.clear();
  if (count <= 0 || !run) return;
  if (std::find(run, run + count, '\t') == run + count) {
    out.assign(run, static_cast<size_t>(count));
    return;
  }
  out.reserve(static_cast<size_t>(count) + 16);
  for (int i = 0; i < count; ++i) {
    if (run[i] == '\t') {
      // Each byte in out fills one column, so column plus its size is the current column. This has
      // to agree with AdvanceColumn, whose count DrawChars uses to index into the text: "a", tab,
      // "b" at column 2 with width 4 gets one space.
      out.append(static_cast<size_t>(m_nTabWidth - (column + static_cast<int>(out.size())) % m_nTabWidth), ' ');
    } else {
      out += run[i];
    }
  }
}

void CCrystalTextView::InvalidateRows(int line1, int line2) {
  Window* window = GetWindow();
  if (!window) return;
  const CRect client = GetClientRect();
  const int rowHeight = GetRowHeight();
  CRect rows;
  // A second line of -1 means everything from line1 down to the bottom. Otherwise the order of the
  // two is free: 12 and 10 with top row 8 and 16 pixel rows give 32 to 80.
  if (line2 == -1) {
    rows = CRect(0, (line1 - m_nTopRow) * rowHeight, client.right, client.bottom);
  } else {
    const int first = std::min(line1, line2), last = std::max(line1, line2);
    rows = CRect(0, (first - m_nTopRow) * rowHeight, client.right, (last - m_nTopRow + 1) * rowHeight);
  }
  rows.top = std::max(rows.top, client.top);
  window->Invalidate(&rows);
}
