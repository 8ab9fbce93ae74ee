// SVG pictures: the input is the text of an SVG file as the SVG component loads it. What parses is
// placed and drawn as the component draws it, onto a bitmap of at most kMaxSide pixels a side, so
// that the drawing code walks every shape, paint and stroke the parser produced.
#include <algorithm>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "views/pictures/InstSvg.h"
#include "views/pictures/SvgParser.h"

namespace {

constexpr float kMaxSide = 256.0f;

// The size modes a component may be given; "centre" stands for any other text (natural size).
const char* const kModes[] = {"fit", "aspect", "centre"};

}  // namespace

TW_FUZZ_TARGET(svg) {
  static const bool started = (Gdiplus::GdiplusStartupOnce(), true);
  (void)started;
  std::unique_ptr<SvgImage> image = ParseSvgText(reinterpret_cast<const char*>(data), size);
  // The component keeps only drawings with a positive size.
  if (!image || !(image->width > 0.0f) || !(image->height > 0.0f)) return;
  // The modes and the requested size follow from the input's length, so that every combination
  // is reached without taking bytes away from the text: either the drawing's own size (as an
  // unlinked component asks) or a small fixed one, both within kMaxSide.
  const size_t choice = size % 18;
  const std::string horizontal = kModes[choice % 3];
  const std::string vertical = kModes[choice / 3 % 3];
  float w = 64.0f, h = 48.0f;
  if (choice / 9 == 0) {
    w = std::min(image->width, kMaxSide);
    h = std::min(image->height, kMaxSide);
  }
  const SvgPlacement placement = PlaceSvg(image->width, image->height, w, h, horizontal, vertical);
  std::unique_ptr<Gdiplus::Bitmap> bitmap = RasteriseSvg(*image, placement);
  (void)bitmap;
}
