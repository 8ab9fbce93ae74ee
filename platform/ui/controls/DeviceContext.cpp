/*
 * Paints text in fixed character cells, solid rectangles, straight lines and bitmap copies. A
 * memory context writes straight into the pixel array of its selected bitmap; other contexts go
 * through a Graphics. Text for a Graphics is first composed in a temporary memory context and then
 * copied over by BitBlt. The font supplies ready-drawn cells, cached per colour pair, which text
 * output copies row by row. GDI+ objects wrap the same pixel arrays, so both ways of drawing meet
 * in one memory.
 */
#include "platform/ui/controls/DeviceContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/gdiplus/base/WideText.h"
#include "platform/mfc/CString.h"
#include "platform/ui/controls/EditControl.h"

using namespace Gdiplus;

namespace {

// Measures and draws glyphs without padding around them.
StringFormat* GlyphFormat() {
  static StringFormat* format = [] {
    StringFormat* f = StringFormat::GenericTypographic();
    if (f) f->SetFormatFlags(f->GetFormatFlags() | StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoWrap);
    return f;
  }();
  return format;
}

// The font of contexts that have none selected.
CFont& StockFont() {
  // Created on first use and never deleted, so the reference handed out stays good until the
  // process ends.
  static CFont* font = [] {
    auto* f = new CFont();
    f->CreatePixelFont("Courier New", 16);
    return f;
  }();
  return *font;
}

// When the rectangles don't meet, the result is empty; callers test for that rather than for
// IntersectRect's return value.
CRect CommonPart(const CRect& a, const CRect& b) {
  CRect r;
  r.IntersectRect(a, b);
  return r;
}

}  // namespace

// ---- CFont ----

struct CFont::Glyphs {
  // Cells by (text colour, background colour), each a table of 256 characters drawn on demand.
  using Table = std::array<std::vector<uint32_t>, 256>;
  // Nothing is evicted: each new colour pair adds a table that stays until the font is deleted or
  // created again.
  std::map<std::pair<ARGB, ARGB>, std::unique_ptr<Table>> tables;
  std::pair<ARGB, ARGB> lastKey{0, 0};
  // The table found last, so that a run in one colour pair searches the map once. The tables sit
  // behind unique_ptr, so adding others doesn't move this one. Null means lastKey holds no real
  // key yet.
  Table* last = nullptr;
  std::unique_ptr<Bitmap> scratchBitmap;
  std::vector<uint32_t> scratch;
};

CFont::CFont() = default;
CFont::~CFont() = default;

bool CFont::CreatePixelFont(const std::string& ansiFace, int cellHeight, bool bold) {
  DeleteObject();
  const int height = std::max(1, cellHeight);
  m_font = CreateFontForCellHeight(ansiFace, height, bold ? FontStyleBold : FontStyleRegular);
  if (!m_font || !m_font->IsAvailable()) {
    // With m_font empty IsValid turns false, and contexts that have this font selected fall back
    // to the stock font.
    m_font.reset();
    return false;
  }
  m_face = ansiFace;
  // The advance of "X" in whole pixels; the cell height is the font's cell by construction.
  Bitmap probe(4, 4, PixelFormat32bppPARGB);
  Graphics g(&probe);
  RectF bounds;
  const WCHAR x[] = {u'X', 0};
  // Stays 0 if measuring fails, and the cell then becomes one pixel wide. An advance of 9.6 gives
  // 10.
  float advance = 0;
  if (g.MeasureString(x, 1, m_font.get(), RectF(0, 0, 10000, 10000), GlyphFormat(), &bounds) == Ok) advance = bounds.Width;
  m_cell = CSize(std::max(1, static_cast<int>(std::lround(advance))), height);
  // Cached cells depend on face and size, so a new font starts with an empty cache.
  m_glyphs = std::make_unique<Glyphs>();
  return true;
}

void CFont::DeleteObject() {
  m_font.reset();
  m_glyphs.reset();
  m_face.clear();
  m_cell = CSize();
}

// Returns the cached cell, drawing it on first request. The pointer stays usable until the font is
// deleted or created again; it is null when the font holds none.
const uint32_t* CFont::Glyph(unsigned char c, ARGB text, ARGB back) {
  if (!m_glyphs) return nullptr;
  Glyphs& glyphs = *m_glyphs;
  const std::pair<ARGB, ARGB> key(text, back);
  if (!glyphs.last || glyphs.lastKey != key) {
    std::unique_ptr<Glyphs::Table>& table = glyphs.tables[key];
    if (!table) table = std::make_unique<Glyphs::Table>();
    glyphs.last = table.get();
    glyphs.lastKey = key;
  }
  std::vector<uint32_t>& cell = (*glyphs.last)[c];
  // An empty vector marks a cell not drawn yet; a drawn one has at least one pixel, as both cell
  // sides are at least 1.
  if (!cell.empty()) return cell.data();
  const int w = m_cell.cx, h = m_cell.cy;
  // The background goes in first: the glyph is blended over it, and the characters skipped below
  // stay plain background.
  cell.assign(static_cast<size_t>(w) * h, back);
  if (c > ' ' && c != 0x7F && c != 0xA0) {
    // Drawn on a bitmap wrapping the cell's own pixels.
    Bitmap bitmap(w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(cell.data()));
    Graphics g(&bitmap);
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    SolidBrush brush{Color(text)};
    // The byte is a Windows-1252 code: 0x80 becomes U+20AC, the euro sign.
    const std::u16string wide = Utf8ToWide(Cp1252ToUtf8(std::string(1, static_cast<char>(c))));
    g.DrawString(reinterpret_cast<const WCHAR*>(wide.c_str()), static_cast<INT>(wide.size()), m_font.get(),
                 PointF(0, 0), GlyphFormat(), &brush);
  }
  return cell.data();
}

// ---- CBitmap ----

CBitmap::CBitmap() = default;
CBitmap::~CBitmap() = default;

bool CBitmap::CreateCompatibleBitmap(CDC*, int width, int height) {
  DeleteObject();
  // The upper bound also keeps the row length in bytes small: 32767 * 4 = 131068.
  if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return false;
  m_width = width;
  m_height = height;
  // A new bitmap starts as opaque black.
  m_pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  // Premultiplied pixels are what the drawing layer uses in place, without a converted copy.
  m_bitmap = std::make_unique<Bitmap>(width, height, width * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(m_pixels.data()));
  if (!m_bitmap->IsValid()) {
    DeleteObject();
    return false;
  }
  return true;
}

void CBitmap::DeleteObject() {
  // The Bitmap wraps the memory of m_pixels, so it goes first.
  m_bitmap.reset();
  m_pixels.clear();
  m_width = m_height = 0;
}

// ---- CDC ----

CDC::CDC() = default;
CDC::CDC(Graphics* graphics) : m_graphics(graphics) {}
CDC::~CDC() = default;

bool CDC::CreateCompatibleDC(CDC*) {
  m_memory = true;
  // Any Graphics given at construction is dropped; drawing does nothing until a bitmap is
  // selected.
  m_graphics = nullptr;
  return true;
}

void CDC::DeleteDC() {
  m_ownGraphics.reset();
  m_bitmap = nullptr;
  m_memory = false;
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
  CBitmap* previous = m_bitmap;
  // The context's own Graphics is bound to the old bitmap; GetGraphics makes another when asked.
  // Selecting the same bitmap again keeps it.
  if (bitmap != m_bitmap) m_ownGraphics.reset();
  m_bitmap = bitmap;
  return previous;
}

CFont* CDC::SelectObject(CFont* font) {
  CFont* previous = m_font;
  m_font = font;
  return previous;
}

CPen* CDC::SelectObject(CPen* pen) {
  CPen* previous = m_pen;
  m_pen = pen;
  return previous;
}

COLORREF CDC::SetTextColor(COLORREF colour) {
  COLORREF previous = m_text;
  m_text = colour & 0xFFFFFF;
  return previous;
}

COLORREF CDC::SetBkColor(COLORREF colour) {
  COLORREF previous = m_back;
  m_back = colour & 0xFFFFFF;
  return previous;
}

CFont* CDC::FontInUse() {
  if (m_font && m_font->IsValid()) return m_font;
  return &StockFont();
}

CRect CDC::GetClipBox() const {
  if (m_memory) {
    if (!m_bitmap) return CRect();
    // The bitmap's area in logical coordinates: with origin (10, 20), a 100 x 50 bitmap gives (10,
    // 20, 110, 70).
    return CRect(m_origin.x, m_origin.y, m_origin.x + m_bitmap->GetWidth(), m_origin.y + m_bitmap->GetHeight());
  }
  if (!m_graphics) return CRect();
  RectF bounds;
  if (m_graphics->GetClipBounds(&bounds) != Ok) return CRect();
  // Rounded outwards so that partly covered pixels count: 0.5 to 10.2 becomes 0 to 11.
  return CRect(static_cast<int>(std::floor(bounds.X)), static_cast<int>(std::floor(bounds.Y)),
               static_cast<int>(std::ceil(bounds.X + bounds.Width)), static_cast<int>(std::ceil(bounds.Y + bounds.Height)));
}

CPoint CDC::SetWindowOrg(int x, int y) {
  const CPoint previous = m_origin;
  m_origin = CPoint(x, y);
  if (m_ownGraphics) {
    // Reset first, as translations add up; a transform the caller had set on this Graphics is lost
    // as well. With origin (10, 20), logical (10, 20) lands on pixel (0, 0).
    m_ownGraphics->ResetTransform();
    m_ownGraphics->TranslateTransform(static_cast<REAL>(-x), static_cast<REAL>(-y));
  }
  return previous;
}

// Both rect and clip are logical, so they are intersected before the shift to bitmap pixels. The
// cut to the bitmap then keeps the direct writes inside the pixel array.
void CDC::Fill(const CRect& rect, const CRect* clip, COLORREF colour) {
  CRect r = rect;
  r.NormalizeRect();
  if (clip) r = CommonPart(r, *clip);
  const ARGB argb = ColorRefToArgbOpaque(colour);
  if (m_memory) {
    if (!m_bitmap || !m_bitmap->IsValid()) return;
    r.OffsetRect(-m_origin.x, -m_origin.y);
    r = CommonPart(r, CRect(0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight()));
    if (r.IsRectEmpty()) return;
    uint32_t* pixels = m_bitmap->Pixels();
    const int stride = m_bitmap->GetWidth();
    for (int y = r.top; y < r.bottom; ++y) std::fill_n(pixels + static_cast<size_t>(y) * stride + r.left, r.Width(), argb);
    return;
  }
  if (!m_graphics || r.IsRectEmpty()) return;
  SolidBrush brush{Color(argb)};
  // The Graphics belongs to the caller, so its mode is put back after the fill.
  const CompositingMode mode = m_graphics->GetCompositingMode();
  m_graphics->SetCompositingMode(CompositingModeSourceCopy);
  m_graphics->FillRectangle(&brush, static_cast<REAL>(r.left), static_cast<REAL>(r.top), static_cast<REAL>(r.Width()),
                            static_cast<REAL>(r.Height()));
  m_graphics->SetCompositingMode(mode);
}

void CDC::FillSolidRect(const CRect& rect, COLORREF colour) {
  SetBkColor(colour);
  Fill(rect, nullptr, colour);
}

// The text is not read, so it may be null; a negative count measures as 0.
CSize CDC::GetTextExtent(const char*, int count) {
  const CSize cell = FontInUse()->GetCellSize();
  return CSize(cell.cx * std::max(0, count), cell.cy);
}

void CDC::ExtTextOut(int x, int y, const CRect* clip, const char* text, int count) {
  if (!text || count <= 0) return;
  CFont* font = FontInUse();
  const CSize cell = font->GetCellSize();
  if (cell.cx <= 0 || cell.cy <= 0) return;
  const CRect run(x, y, x + cell.cx * count, y + cell.cy);
  if (!m_memory) {
    // Composed in memory over the visible part, then copied in one operation.
    CRect area = clip ? CommonPart(run, *clip) : run;
    // Limits the temporary bitmap to what can be seen, however long the text is.
    area = CommonPart(area, GetClipBox());
    if (area.IsRectEmpty() || !m_graphics) return;
    CBitmap scratch;
    if (!scratch.CreateCompatibleBitmap(this, area.Width(), area.Height())) return;
    CDC memory;
    memory.CreateCompatibleDC(this);
    memory.SelectObject(&scratch);
    memory.SelectObject(font);
    memory.SetTextColor(m_text);
    memory.SetBkColor(m_back);
    const CRect inScratch(0, 0, area.Width(), area.Height());
    // The shifted x may be negative when the start of the run is cut off; the memory path then
    // skips the hidden characters. The area lies within the run, so each scratch pixel is
    // overwritten.
    memory.ExtTextOut(x - area.left, y - area.top, &inScratch, text, count);
    BitBlt(area.left, area.top, area.Width(), area.Height(), &memory, 0, 0);
    return;
  }
  if (!m_bitmap || !m_bitmap->IsValid()) return;
  // From here on in bitmap pixels.
  x -= m_origin.x;
  y -= m_origin.y;
  // run was built from x and y before their shift, so it needs the same offset here.
  CRect visible = run;
  visible.OffsetRect(-m_origin.x, -m_origin.y);
  visible = CommonPart(visible, CRect(0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight()));
  if (clip) {
    CRect inBitmap = *clip;
    inBitmap.OffsetRect(-m_origin.x, -m_origin.y);
    visible = CommonPart(visible, inBitmap);
  }
  if (visible.IsRectEmpty()) return;
  const ARGB fore = ColorRefToArgbOpaque(m_text), back = ColorRefToArgbOpaque(m_back);
  uint32_t* pixels = m_bitmap->Pixels();
  const int stride = m_bitmap->GetWidth();
  // Only characters touching the visible part are visited. With cells 10 wide, x = -25 and visible
  // 0 to 40, first is 25 / 10 = 2 and last is (39 + 25) / 10 = 6; right is exclusive, hence the -
  // 1.
  const int first = std::max(0, (visible.left - x) / cell.cx);
  const int last = std::min(count - 1, (visible.right - 1 - x) / cell.cx);
  for (int i = first; i <= last; ++i) {
    const int cx = x + i * cell.cx;
    // Cuts partly visible end cells. In the example above, cell 2 starts at -5, so left is 0 and
    // copying begins at glyph column 5.
    const int left = std::max(cx, visible.left), right = std::min(cx + cell.cx, visible.right);
    if (left >= right) continue;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Spaces bypass the cache and are filled with the background below, as is a cell the font
    // can't supply.
    const uint32_t* glyph = c == ' ' ? nullptr : font->Glyph(c, fore, back);
    for (int py = visible.top; py < visible.bottom; ++py) {
      uint32_t* out = pixels + static_cast<size_t>(py) * stride + left;
      if (glyph) {
        std::copy_n(glyph + static_cast<size_t>(py - y) * cell.cx + (left - cx), right - left, out);
      } else {
        std::fill_n(out, right - left, back);
      }
    }
  }
}

// Paints only the cells of the text; the rest of rect keeps its pixels. A negative count means the
// text ends at its null character, and DT_RIGHT wins over DT_CENTER.
void CDC::DrawText(const char* text, int count, const CRect& rect, unsigned format) {
  if (!text) return;
  if (count < 0) count = static_cast<int>(std::strlen(text));
  const int width = GetTextExtent(text, count).cx;
  int x = rect.left;
  if (format & DT_RIGHT) {
    x = rect.right - width;
  } else if (format & DT_CENTER) {
    // In a rect from 100 to 200, text 60 wide starts at 120. Text 140 wide starts at 80 and loses
    // both ends to the clip.
    x = rect.left + (rect.Width() - width) / 2;
  }
  ExtTextOut(x, rect.top, &rect, text, count);
}

void CDC::MoveTo(int x, int y) { m_current = CPoint(x, y); }

void CDC::LineTo(int x, int y) {
  const COLORREF colour = m_pen ? m_pen->GetColor() : RGB(0, 0, 0);
  const CPoint from = m_current;
  // Moves even when the line is slanted and nothing gets drawn.
  m_current = CPoint(x, y);
  CRect r;
  if (from.x == x) {
    // The start pixel is drawn and the end pixel left out in both directions: from y = 2 to 8
    // fills rows 2 to 7, from 8 to 2 rows 8 down to 3. Equal points give an empty rectangle.
    r = y >= from.y ? CRect(x, from.y, x + 1, y) : CRect(x, y + 1, x + 1, from.y + 1);
  } else if (from.y == y) {
    r = x >= from.x ? CRect(from.x, y, x, y + 1) : CRect(x + 1, y, from.x + 1, y + 1);
  } else {
    return;
  }
  Fill(r, nullptr, colour);
}

// Copies without scaling, and only from a memory context. False also when no part of the source
// area lies in the source bitmap, or none of it reaches the target bitmap.
bool CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy) {
  if (!source || !source->m_memory || !source->m_bitmap || !source->m_bitmap->IsValid() || width <= 0 || height <= 0) return false;
  CBitmap& from = *source->m_bitmap;
  sx -= source->m_origin.x;
  sy -= source->m_origin.y;
  // Only a memory target is shifted by hand; a Graphics applies its own transform.
  if (m_memory) x -= m_origin.x, y -= m_origin.y;
  // The source area inside the source bitmap, and the destination moved with it.
  CRect src = CommonPart(CRect(sx, sy, sx + width, sy + height), CRect(0, 0, from.GetWidth(), from.GetHeight()));
  if (src.IsRectEmpty()) return false;
  // Keeps the pixels aligned after the cut: with sx = -5 the source starts at 0 and the
  // destination moves 5 to the right.
  x += src.left - sx;
  y += src.top - sy;
  if (m_memory) {
    if (!m_bitmap || !m_bitmap->IsValid()) return false;
    CRect dst = CommonPart(CRect(x, y, x + src.Width(), y + src.Height()), CRect(0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight()));
    if (dst.IsRectEmpty()) return false;
    for (int row = dst.top; row < dst.bottom; ++row) {
      // Whatever the target's edge cuts off is skipped in the source too: with x = -3, dst.left is
      // 0 and reading starts at src.left + 3.
      const uint32_t* in = from.Pixels() + static_cast<size_t>(src.top + row - y) * from.GetWidth() + (src.left + dst.left - x);
      std::copy_n(in, dst.Width(), m_bitmap->Pixels() + static_cast<size_t>(row) * m_bitmap->GetWidth() + dst.left);
    }
    return true;
  }
  if (!m_graphics) return false;
  const CompositingMode mode = m_graphics->GetCompositingMode();
  const InterpolationMode interpolation = m_graphics->GetInterpolationMode();
  // Source copy and nearest neighbour carry pixels over unblended and unsmoothed; both settings
  // are restored afterwards.
  m_graphics->SetCompositingMode(CompositingModeSourceCopy);
  m_graphics->SetInterpolationMode(InterpolationModeNearestNeighbor);
  const Status s = m_graphics->DrawImage(
      from.GetBitmap(), RectF(static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(src.Width()), static_cast<REAL>(src.Height())),
      static_cast<REAL>(src.left), static_cast<REAL>(src.top), static_cast<REAL>(src.Width()), static_cast<REAL>(src.Height()), UnitPixel);
  m_graphics->SetInterpolationMode(interpolation);
  m_graphics->SetCompositingMode(mode);
  return s == Ok;
}

Graphics* CDC::GetGraphics() {
  if (!m_memory) return m_graphics;
  if (!m_bitmap || !m_bitmap->IsValid()) return nullptr;
  // Made on first demand, with the origin set so far; later changes reach it through SetWindowOrg.
  if (!m_ownGraphics) {
    m_ownGraphics = std::make_unique<Graphics>(m_bitmap->GetBitmap());
    m_ownGraphics->TranslateTransform(static_cast<REAL>(-m_origin.x), static_cast<REAL>(-m_origin.y));
  }
  return m_ownGraphics.get();
}
