/*
 * Turns SVG text into a bitmap in stages: stored text, parsed image, rendered bitmap, each made
 * from the one before. Loading a file fills the stages at once, while loading a schematic fills
 * only the text and leaves the rest to the first R2L_GetBitmap. A change of size or mode drops
 * just the bitmap, so the next read renders again without parsing. PlaceSvg works out scale and
 * offset and RasteriseSvg draws with them; neither touches the component's state.
 */
#include "views/pictures/InstSvg.h"

#include <cmath>
#include <cstdio>

#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"
#include "theme/drawing/DrawingScopes.h"
#include "views/pictures/BitmapFormats.h"
#include "views/pictures/SvgParser.h"

namespace {

void FireSvgOutput(CInst* inst, int output, TriggerId id) {
  if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(output))) out->Trigger(id);
}

// How far from a bitmap's origin its drawing's points may lie.
constexpr float kFarPixels = 2097152.0f;

// 0xAABBGGRR to 0xAARRGGBB.
uint32_t SwapRedBlue(uint32_t abgr) { return (abgr & 0xFF00FF00u) | (abgr & 0xFF) << 16 | (abgr >> 16 & 0xFF); }

std::string LowerText(const CString& text) {
  std::string s = text.GetString();
  // Changes ASCII letters only, independent of the locale; other bytes stay as they are.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// The drawing's sides dw and dh must be above 0, because "fit" divides by them; CInstSvg checks
// this before it keeps an image.
SvgPlacement PlaceSvg(float dw, float dh, float w, float h, const std::string& horizontal, const std::string& vertical) {
  SvgPlacement p;
  // Written so that NaN fails the comparison and becomes 1, like any size below 1.
  p.bitmapWidth = w > 1.0f ? w : 1.0f;
  p.bitmapHeight = h > 1.0f ? h : 1.0f;
  const float bw = p.bitmapWidth, bh = p.bitmapHeight;
  if (horizontal == "fit")
    p.sx = bw / dw;
  else
    p.tx = (bw - dw) / 2.0f;
  // Takes over the horizontal scale: a 100 x 50 drawing in 200 x 200 with "fit" across has sx = 2,
  // so sy = 2 and ty = (200 - 100) / 2 = 50.
  if (vertical == "aspect" && horizontal != "aspect") {
    p.sy = p.sx;
    p.ty = (bh - dh * p.sx) / 2.0f;
  } else if (vertical == "fit") {
    p.sy = bh / dh;
  } else {
    p.ty = (bh - dh) / 2.0f;
  }
  // Has to come after the vertical block, whose sy it copies. For 100 x 50 in 200 x 200 with
  // vertical "fit", sy = 4 gives tx = (200 - 400) / 2 = -100, so both sides are cut off. With
  // "aspect" on both axes neither copies the other, and the drawing is centred at scale 1.
  if (horizontal == "aspect" && vertical != "aspect") {
    p.sx = p.sy;
    p.tx = (bw - dw * p.sy) / 2.0f;
  }
  return p;
}

std::unique_ptr<Gdiplus::Bitmap> RasteriseSvg(const SvgImage& image, const SvgPlacement& pl) {
  // Sizes out of range (and NaN) give no bitmap before anything is allocated.
  if (!(pl.bitmapWidth < 1e9f) || !(pl.bitmapHeight < 1e9f)) return nullptr;
  std::unique_ptr<Gdiplus::Bitmap> bitmap = NewArgbBitmap(static_cast<int64_t>(std::ceil(pl.bitmapWidth)),
                                                          static_cast<int64_t>(std::ceil(pl.bitmapHeight)));
  if (!bitmap) return nullptr;
  Gdiplus::Graphics g(bitmap.get());
  CGraphicsQualityScope quality(&g, false);
  // A pen has one width, so unequal scales are averaged: sx = 2 and sy = 4 widen a stroke of 1.5
  // to 4.5.
  const float strokeFactor = (pl.sx + pl.sy) / 2.0f;
  // Bitmap coordinates, kept within kFarPixels of the origin (NaN goes to the low end), and pen
  // widths within kFarPixels too: the rasteriser works in fixed point, where a distance of eight
  // million pixels or more overflows, which draws wrong coverage after seconds of work on memory as
  // large as the overflowed drawing. Inside that range nothing moves.
  auto Far = [](float v) { return std::fmin(std::fmax(v, -kFarPixels), kFarPixels); };
  auto X = [&](float x) { return Far(x * pl.sx + pl.tx); };
  auto Y = [&](float y) { return Far(y * pl.sy + pl.ty); };
  for (const SvgShape& shape : image.shapes) {
    if (!shape.visible) continue;
    for (const SvgPath& path : shape.paths) {
      const int count = path.PointCount();
      Gdiplus::GraphicsPath gp(Gdiplus::FillModeAlternate);
      // The points form a chain of cubic curves in which each curve starts at the end point of the
      // one before, hence steps of 3. Seven points give two curves; with six, the second lacks its
      // end point and is left out.
      for (int i = 0; i < count - 1; i += 3) {
        if (i + 3 >= count) break;
        // Points are stored as x, y pairs, so point i starts at float i * 2 and one curve reads
        // eight floats.
        const float* p = &path.points[static_cast<size_t>(i) * 2];
        gp.AddBezier(X(p[0]), Y(p[1]), X(p[2]), Y(p[3]), X(p[4]), Y(p[5]), X(p[6]), Y(p[7]));
      }
      // Filled before it is stroked, so that the fill does not cover the inner half of the line.
      if (shape.fill.kind != SvgPaint::kNone) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(SwapRedBlue(shape.fill.colour))};
        g.FillPath(&brush, &gp);
      }
      if (shape.stroke.kind != SvgPaint::kNone) {
        Gdiplus::Pen pen(Gdiplus::Color(SwapRedBlue(shape.stroke.colour)), Far(shape.strokeWidth * strokeFactor));
        g.DrawPath(&pen, &gp);
      }
    }
  }
  return bitmap;
}

CInstSvg::CInstSvg(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}
CInstSvg::~CInstSvg() = default;

void CInstSvg::LoadFile() {
  const std::string path = SchematicPathToUtf8(GetInput(SvgPins::In::kPath)->GetString(NewTriggerId()));
  if (!IsExistingFile(path)) {
    FireSvgOutput(this, SvgPins::Out::kMissing, NewTriggerId());
    return;
  }
  // At most kMaxFileBytes, with a zero byte after the last one read. A file that cannot be read
  // counts as empty: nothing changes.
  std::vector<char> text(kMaxFileBytes + 1, '\0');
  size_t read = 0;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    read = std::fread(text.data(), 1, kMaxFileBytes, f);
    std::fclose(f);
  }
  if (read == 0) return;
  // Cut to the bytes read plus the zero byte that GetText promises. A file above 1,048,576 bytes
  // is kept only up to that limit.
  text.resize(read + 1);
  text[read] = '\0';
  std::unique_ptr<SvgImage> image = ParseSvgText(text.data(), read);
  // Tested before a member changes, so a file that does not parse leaves the earlier drawing, text
  // and bitmap intact. The negated comparisons also reject NaN.
  if (!image || !(image->width > 0.0f) || !(image->height > 0.0f)) return;
  m_image = std::move(image);
  m_text = std::move(text);
  m_textFailed = false;
  // Must come before the outputs fire, so that receivers find the new bitmap ready.
  Render();
  FireSvgOutput(this, SvgPins::Out::kBitmap, NewTriggerId());
  FireSvgOutput(this, SvgPins::Out::kLoaded, NewTriggerId());
}

void CInstSvg::Render() {
  namespace In = SvgPins::In;
  m_bitmap.reset();
  if (!m_image) return;
  CConnectorIn* wIn = GetInput(In::kWidth);
  CConnectorIn* hIn = GetInput(In::kHeight);
  // An unlinked input means the drawing's own size; a linked one is used even at 0, which PlaceSvg
  // raises to 1.
  const float w = wIn->HasLinks() ? wIn->GetFloat(NewTriggerId()) : m_image->width;
  const float h = hIn->HasLinks() ? hIn->GetFloat(NewTriggerId()) : m_image->height;
  const std::string horizontal = LowerText(GetInput(In::kHorizontalMode)->GetString(NewTriggerId()));
  const std::string vertical = LowerText(GetInput(In::kVerticalMode)->GetString(NewTriggerId()));
  m_bitmap = RasteriseSvg(*m_image, PlaceSvg(m_image->width, m_image->height, w, h, horizontal, vertical));
}

Gdiplus::Bitmap* CInstSvg::R2L_GetBitmap(TriggerId, int) {
  if (!m_bitmap) {
    if (!m_image && !m_text.empty() && !m_textFailed) {
      m_image = ParseSvgText(m_text.data(), m_text.size());
      // The same size rule as in LoadFile, since PlaceSvg may divide by these values.
      if (m_image && !(m_image->width > 0.0f && m_image->height > 0.0f)) m_image.reset();
      m_textFailed = !m_image;
    }
    // If the requested size gives no bitmap, m_bitmap stays null and the next read tries again.
    if (m_image) Render();
  }
  return m_bitmap.get();
}

void CInstSvg::L2R_TriggerId(TriggerId, int i) {
  namespace In = SvgPins::In;
  if (i == In::kLoad) {
    LoadFile();
  } else if (i >= In::kWidth && i <= In::kVerticalMode) {
    // Rendering waits for the next read, so several changes in a row cost one rendering.
    m_bitmap.reset();
    FireSvgOutput(this, SvgPins::Out::kBitmap, NewTriggerId());
  }
}

void CInstSvg::LoadState(CArchive& ar, int) {
  int32_t size = 0;
  ar >> size;
  if (size < 0) ThrowFileCorrupted();
  // Comes before the allocation, so a damaged size is caught while it is still only a number.
  ar.CheckAvailable(static_cast<uint64_t>(size));
  std::vector<char> text(static_cast<size_t>(size));
  if (size > 0) ar.ReadExact(text.data(), text.size());
  m_text = std::move(text);
  // Image and bitmap belong to the previous text and would otherwise be served for the new one.
  m_image.reset();
  m_bitmap.reset();
  m_textFailed = false;
}

void CInstSvg::SaveState(CArchive& ar) {
  // The count includes the closing zero byte: a 500-byte file is stored as 501 bytes.
  ar << static_cast<int32_t>(m_text.size());
  if (!m_text.empty()) ar.Write(m_text.data(), static_cast<unsigned>(m_text.size()));
}
