#pragma once
// The hatched pen of the error, superseded and purgeable outlines.
#include <memory>

#include "platform/gdiplus/classes/Gdiplus.h"

// The pen keeps its tile and texture brush alive: the drawing layer's pen refers to both.
struct CHatchTile {
  CHatchTile(Gdiplus::ARGB background, Gdiplus::ARGB stripes, float tileScale);
  Gdiplus::Bitmap m_tile;
  Gdiplus::TextureBrush m_brush;
};

class CHatchedPen : private CHatchTile, public Gdiplus::Pen {
 public:
  CHatchedPen(Gdiplus::ARGB background, Gdiplus::ARGB stripes, float tileScale, float width);
};

// A pen of the width filled with a 10 × 10 tile: the background colour crossed by three stripes
// 4 pixels wide, the tile scaled by tileScale. For an inset stroke use DrawHatchedOutline: the
// drawing layer's inset form copies the pen, and the copy loses the texture.
std::unique_ptr<CHatchedPen> CreateHatchedOutlinePen(Gdiplus::ARGB background, Gdiplus::ARGB stripes,
                                                    float tileScale, float width);

// Schematic theme entries of the hatching that marks a component in error.
inline constexpr int kErrorStripes = 102, kErrorGround = 103;

// Strokes the path inside its edge with the hatched pen of the two theme colours (ground and
// stripes) at the theme's outline width (entry 101) × scale.
void DrawHatchedOutline(Gdiplus::Graphics* g, const Gdiplus::GraphicsPath* path, int groundId, int stripesId,
                        float scale);
