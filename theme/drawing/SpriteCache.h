#pragma once
// Small vector drawings kept as pictures: a drawing repeated many times (a connector symbol on
// every pin) is rendered once for each sub-pixel position, scale and colour set, then copied.
// Copies match a direct drawing to within rounding; anything a copy could not match (another
// compositing mode, a transform that is not a whole-pixel move, a large drawing) is drawn
// directly.
#include <cstdint>
#include <functional>

#include "platform/gdiplus/classes/Graphics.h"

// What makes two drawings alike besides their position: the drawing's owner and variant, the
// scale and up to six values (colours, offsets) that change its pixels.
struct SSpriteKey {
  const void* owner = nullptr;
  int variant = 0;
  float scale = 0.0f;
  uint32_t values[6] = {};
};

// Draws draw(graphics) in g, whose pixels stay inside bounds (world coordinates of g): through a
// kept picture when g allows it, else directly. The pictures are per thread.
void DrawThroughSprite(Gdiplus::Graphics* g, const SSpriteKey& key, const Gdiplus::RectF& bounds,
                       const std::function<void(Gdiplus::Graphics*)>& draw);
