#pragma once
// What the schematic view keeps for drawing: the cached grid tile.
#include <cstdint>
#include <memory>

namespace Gdiplus {
class Bitmap;
class Graphics;
}  // namespace Gdiplus

// One tile of the background grid, rebuilt only when the grid size or a grid colour changes.
struct SGridTile {
  float gridSize = 0.0f;  // the grid size it was built at (0: none built)
  int wrap = 0;           // the period of the pattern: tile size / 2
  uint32_t majorColour = 0;
  uint32_t minorColour = 0;
  std::shared_ptr<Gdiplus::Bitmap> bitmap;
};
