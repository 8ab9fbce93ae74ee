#include "theme/drawing/SpriteCache.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "platform/gdiplus/classes/Image.h"
#include "platform/gdiplus/classes/Matrix.h"
#include "platform/gdiplus/classes/Region.h"

using namespace Gdiplus;

namespace {

// Larger drawings are few on screen: a picture of each would cost more memory than it saves.
constexpr float kLargestSide = 160.0f;
constexpr size_t kMostPictures = 2048;

struct SFullKey {
  SSpriteKey key;
  float fracX, fracY;  // the drawing's bounds against the pixel grid
  int width, height;
  int smoothing, pixelOffset, quality;

  bool operator==(const SFullKey& o) const {
    return key.owner == o.key.owner && key.variant == o.key.variant && key.scale == o.key.scale &&
           std::memcmp(key.values, o.key.values, sizeof key.values) == 0 && fracX == o.fracX && fracY == o.fracY &&
           width == o.width && height == o.height && smoothing == o.smoothing && pixelOffset == o.pixelOffset &&
           quality == o.quality;
  }
};

struct SFullKeyHash {
  size_t operator()(const SFullKey& k) const {
    size_t h = std::hash<const void*>()(k.key.owner);
    auto mix = [&h](uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    uint32_t bits = 0;
    mix(static_cast<uint64_t>(k.key.variant));
    std::memcpy(&bits, &k.key.scale, sizeof bits);
    mix(bits);
    for (uint32_t v : k.key.values) mix(v);
    std::memcpy(&bits, &k.fracX, sizeof bits);
    mix(bits);
    std::memcpy(&bits, &k.fracY, sizeof bits);
    mix(bits);
    mix(static_cast<uint64_t>(k.width) << 32 | static_cast<uint32_t>(k.height));
    mix(static_cast<uint64_t>(k.smoothing * 64 + k.pixelOffset * 8 + k.quality));
    return h;
  }
};

using PictureMap = std::unordered_map<SFullKey, std::unique_ptr<Bitmap>, SFullKeyHash>;

PictureMap& Pictures() {
  thread_local PictureMap pictures;
  return pictures;
}

// The whole-pixel move of g's transform, when that is all it does.
bool WholePixelMove(Graphics* g, float* dx, float* dy) {
  Matrix m;
  if (g->GetTransform(&m) != Ok) return false;
  REAL e[6] = {};
  m.GetElements(e);
  if (e[0] != 1.0f || e[1] != 0.0f || e[2] != 0.0f || e[3] != 1.0f) return false;
  if (e[4] != std::floor(e[4]) || e[5] != std::floor(e[5])) return false;
  *dx = e[4];
  *dy = e[5];
  return true;
}

bool Whole(float v) { return v == std::floor(v); }

// A clip lets a copy match when it is one rectangle that either holds the whole picture or has
// its edges on pixel boundaries: a clip edge inside a pixel weighs each drawing step by its
// coverage, which a single copy cannot repeat.
bool ClipAllowsCopy(Graphics* g, float tx, float ty, const RectF& picture) {
  Region clip;
  if (g->GetClip(&clip) != Ok) return false;
  if (clip.IsInfinite(g)) return true;
  RectF b;
  if (clip.GetBounds(&b, g) != Ok) return false;
  Region box(b);
  if (!clip.Equals(&box, g)) return false;
  if (b.X <= picture.X && b.Y <= picture.Y && b.GetRight() >= picture.GetRight() && b.GetBottom() >= picture.GetBottom())
    return true;
  return Whole(b.X + tx) && Whole(b.Y + ty) && Whole(b.GetRight() + tx) && Whole(b.GetBottom() + ty);
}

}  // namespace

void DrawThroughSprite(Graphics* g, const SSpriteKey& key, const RectF& bounds,
                       const std::function<void(Graphics*)>& draw) {
  float tx = 0.0f, ty = 0.0f;
  if (!g || g->GetCompositingMode() != CompositingModeSourceOver || !WholePixelMove(g, &tx, &ty) ||
      !(bounds.Width > 0.0f && bounds.Height > 0.0f) || bounds.Width > kLargestSide || bounds.Height > kLargestSide ||
      !std::isfinite(bounds.X) || !std::isfinite(bounds.Y)) {
    draw(g);
    return;
  }
  // The picture covers the bounds with a pixel to spare on every side; its top-left pixel is
  // the device pixel (left, top).
  const float x = bounds.X + tx, y = bounds.Y + ty;
  const float left = std::floor(x) - 1.0f, top = std::floor(y) - 1.0f;
  const float w = std::ceil(x + bounds.Width) - left + 1.0f, h = std::ceil(y + bounds.Height) - top + 1.0f;
  if (!ClipAllowsCopy(g, tx, ty, RectF(left - tx, top - ty, w, h))) {
    draw(g);
    return;
  }
  SFullKey full{key,
                x - std::floor(x),
                y - std::floor(y),
                static_cast<int>(w),
                static_cast<int>(h),
                static_cast<int>(g->GetSmoothingMode()),
                static_cast<int>(g->GetPixelOffsetMode()),
                static_cast<int>(g->GetCompositingQuality())};
  PictureMap& pictures = Pictures();
  auto it = pictures.find(full);
  if (it == pictures.end()) {
    if (pictures.size() >= kMostPictures) pictures.clear();
    auto picture = std::make_unique<Bitmap>(full.width, full.height, PixelFormat32bppPARGB);
    {
      Graphics pg(picture.get());
      pg.SetSmoothingMode(g->GetSmoothingMode());
      pg.SetPixelOffsetMode(g->GetPixelOffsetMode());
      pg.SetCompositingQuality(g->GetCompositingQuality());
      // The same world coordinates as a direct drawing, moved by whole pixels only.
      pg.TranslateTransform(tx - left, ty - top);
      draw(&pg);
    }
    it = pictures.emplace(full, std::move(picture)).first;
  }
  // Copied pixel for pixel: no filtering, no half-pixel offset.
  const InterpolationMode interpolation = g->GetInterpolationMode();
  const PixelOffsetMode offset = g->GetPixelOffsetMode();
  g->SetInterpolationMode(InterpolationModeNearestNeighbor);
  g->SetPixelOffsetMode(PixelOffsetModeNone);
  g->DrawImage(it->second.get(), RectF(left - tx, top - ty, w, h), 0.0f, 0.0f, w, h, UnitPixel);
  g->SetPixelOffsetMode(offset);
  g->SetInterpolationMode(interpolation);
}
