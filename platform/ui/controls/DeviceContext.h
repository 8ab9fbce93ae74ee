#pragma once
// A device context in the platform's shape over the drawing layer, for views that paint in
// character cells: a font of whole-pixel cells, opaque text where every character takes exactly
// one cell whatever the face's own advance, solid fills and lines, and memory contexts whose
// bitmap is plain pixel memory, copied to a target context in one operation.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gdiplus/classes/Gdiplus.h"

using COLORREF = uint32_t;  // 0x00BBGGRR
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr Gdiplus::ARGB ColorRefToArgbOpaque(COLORREF c) {
  return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Text alignment of CDC::DrawText (top-aligned single lines only).
enum : unsigned { DT_LEFT = 0x0, DT_CENTER = 0x1, DT_RIGHT = 0x2, DT_SINGLELINE = 0x20 };

class CDC;

// A font whose cell (ascent + descent) is a height in pixels; the cell width is the advance of
// "X" rounded to whole pixels. Characters drawn with it are kept as ready cells per colour pair.
class CFont {
 public:
  CFont();
  ~CFont();
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // ANSI face name; a height below 1 becomes 1. Replaces any font held before.
  bool CreatePixelFont(const std::string& ansiFace, int cellHeight, bool bold = false);
  void DeleteObject();
  bool IsValid() const { return m_font != nullptr; }
  const std::string& GetFaceName() const { return m_face; }
  Gdiplus::Font* GetFont() const { return m_font.get(); }
  CSize GetCellSize() const { return m_cell; }

 private:
  friend class CDC;
  struct Glyphs;
  // The cell of one character in a colour pair: cell width x cell height opaque pixels.
  const uint32_t* Glyph(unsigned char c, Gdiplus::ARGB text, Gdiplus::ARGB back);

  std::string m_face;
  std::unique_ptr<Gdiplus::Font> m_font;
  CSize m_cell;
  std::unique_ptr<Glyphs> m_glyphs;
};

// A bitmap of plain 32-bit pixels (premultiplied, always opaque here).
class CBitmap {
 public:
  CBitmap();
  ~CBitmap();
  CBitmap(const CBitmap&) = delete;
  CBitmap& operator=(const CBitmap&) = delete;

  // dc is accepted for the platform's shape; every bitmap here has the same format.
  bool CreateCompatibleBitmap(CDC* dc, int width, int height);
  void DeleteObject();
  bool IsValid() const { return m_bitmap != nullptr; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  uint32_t* Pixels() { return m_pixels.data(); }
  Gdiplus::Bitmap* GetBitmap() const { return m_bitmap.get(); }

 private:
  int m_width = 0, m_height = 0;
  std::vector<uint32_t> m_pixels;
  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
};

// A pen for MoveTo/LineTo: solid, one pixel wide.
class CPen {
 public:
  explicit CPen(COLORREF colour = 0) : m_colour(colour) {}
  COLORREF GetColor() const { return m_colour; }

 private:
  COLORREF m_colour;
};

class CDC {
 public:
  // A context that draws nowhere until it is made a memory context.
  CDC();
  // A context drawing onto graphics (not owned; its transform and clip apply).
  explicit CDC(Gdiplus::Graphics* graphics);
  ~CDC();
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // Makes this a memory context: it draws into the bitmap selected into it.
  bool CreateCompatibleDC(CDC* dc);
  void DeleteDC();
  bool IsMemoryDC() const { return m_memory; }

  CBitmap* SelectObject(CBitmap* bitmap);
  CFont* SelectObject(CFont* font);
  CPen* SelectObject(CPen* pen);
  CFont* GetCurrentFont() const { return m_font; }

  COLORREF SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return m_text; }
  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return m_back; }

  // The area painting may reach (target coordinates); everything for a memory context.
  CRect GetClipBox() const;
  // A memory context's window origin: the logical point drawn at the bitmap's top-left pixel.
  // Every drawing operation, the clip box, BitBlt and the GDI+ graphics of the context follow it.
  // Contexts over a graphics use that graphics' transform instead.
  CPoint SetWindowOrg(int x, int y);
  CPoint GetWindowOrg() const { return m_origin; }

  // Fills with a colour, which becomes the background colour, as the platform does it.
  void FillSolidRect(const CRect& rect, COLORREF colour);
  // The cells of count characters in the current font: count x cell width, cell height.
  CSize GetTextExtent(const char* text, int count);
  // Opaque text at (x, y): character i fills the cell x + i x cell width .. + cell width with the
  // background colour and its glyph in the text colour; clipped to clip when given.
  void ExtTextOut(int x, int y, const CRect* clip, const char* text, int count);
  // One line in rect with its top at rect.top, aligned by format, opaque, clipped to rect.
  void DrawText(const char* text, int count, const CRect& rect, unsigned format);
  void MoveTo(int x, int y);
  // A line in the selected pen from the current point up to, not including, (x, y); horizontal
  // and vertical lines only.
  void LineTo(int x, int y);
  // Copies width x height pixels of a memory context at (sx, sy) to (x, y).
  bool BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy);

  // GDI+ drawing on this context (the selected bitmap of a memory context); null when there is
  // nothing to draw on. Owned by the context; valid until another bitmap is selected.
  Gdiplus::Graphics* GetGraphics();

 private:
  CFont* FontInUse();
  // Fills the part of rect inside clip and the target.
  void Fill(const CRect& rect, const CRect* clip, COLORREF colour);

  Gdiplus::Graphics* m_graphics = nullptr;
  bool m_memory = false;
  CBitmap* m_bitmap = nullptr;
  CFont* m_font = nullptr;
  CPen* m_pen = nullptr;
  std::unique_ptr<Gdiplus::Graphics> m_ownGraphics;
  COLORREF m_text = RGB(0, 0, 0);
  COLORREF m_back = RGB(255, 255, 255);
  CPoint m_current;
  CPoint m_origin;
};
