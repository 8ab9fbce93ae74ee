#pragma once
// What the schematic view keeps for drawing: the cached grid tile, and the marks of the two
// badges (the synchronised copy reached by stepping, the wireless partner being followed).
#include <cstdint>
#include <memory>

class CInst;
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

// Where the badges stand. The stepping and following code fills them; drawing only reads them.
struct SDrawingMarks {
  // The copy reached by stepping through a module's synchronised copies: its position among them
  // (from 0), their count, and whether the copies no longer match.
  CInst* syncCopy = nullptr;
  int syncPosition = 0;
  int syncCount = 0;
  bool outOfSync = false;
  // The wireless component being followed and its current partner; the partner's position among
  // the source's partners (below 1: the caption reads "SOURCE") and their count.
  CInst* followSource = nullptr;
  CInst* followPartner = nullptr;
  int followPosition = 0;
  int followCount = 0;
};
