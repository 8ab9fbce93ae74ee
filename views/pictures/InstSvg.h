#pragma once
// CInstSvg: an SVG drawing loaded from a file, kept as text in the schematic and rendered into a
// bitmap of a chosen size and fit. The text is parsed when first needed after loading; the
// bitmap is rendered once per size and mode and dropped when either changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component/Inst.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "views/pictures/SvgModel.h"

// 1185 CInstSvg
namespace SvgPins {
namespace In { enum : int { kPath, kWidth, kHeight, kHorizontalMode, kVerticalMode, kLoad }; }
namespace Out { enum : int { kBitmap, kLoaded, kMissing }; }
}  // namespace SvgPins

// Where the drawing goes in a bitmap: its size and the drawing's scale and offset.
struct SvgPlacement {
  float bitmapWidth = 1.0f;
  float bitmapHeight = 1.0f;
  float sx = 1.0f, sy = 1.0f;
  float tx = 0.0f, ty = 0.0f;
};

// Size and fit: W x H requested (the drawing's own size when not given), modes "fit", "aspect"
// or anything else (centred at natural size), already lower-cased.
SvgPlacement PlaceSvg(float drawingWidth, float drawingHeight, float w, float h, const std::string& horizontal,
                      const std::string& vertical);
// Renders the drawing into a new bitmap of the placement's size (rounded up); null for a size of
// more than kMaxBitmapBytes.
std::unique_ptr<Gdiplus::Bitmap> RasteriseSvg(const SvgImage& image, const SvgPlacement& placement);

class CInstSvg : public CInst {
 public:
  // Files are read up to this many bytes.
  static constexpr size_t kMaxFileBytes = 0x100000;

  CInstSvg(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstSvg() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  // The stored text, with its terminating zero byte.
  const std::vector<char>& GetText() const { return m_text; }

 private:
  void LoadFile();
  void Render();

  std::unique_ptr<Gdiplus::Bitmap> m_bitmap;
  std::vector<char> m_text;
  std::unique_ptr<SvgImage> m_image;
  bool m_textFailed = false;  // the stored text did not parse: not tried again
};
