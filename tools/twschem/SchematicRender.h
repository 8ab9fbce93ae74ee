#pragma once
// Renders a loaded schematic to a PNG picture as the editor shows it: a module's contents (children
// and links), or a single component record drawn alone.
#include <string>
#include <vector>

class CInst;

// The picture spans the bounds of the children and links plus 2 grid units on every side, at scale
// pixels per grid unit, rounded up to whole pixels, on the theme's background colour. Throws
// CSchematicFileError when the picture cannot be made or written.
void RenderSchematic(CInst* top, float scale, const std::string& path);

// What `render --view` shows: module and selection as child positions from the root, the grid
// size and scroll (schematic pixels) when given, and the client area in pixels.
struct SViewRenderOptions {
  std::vector<int> module;
  std::vector<std::vector<int>> selection;
  bool hasZoom = false;
  float zoom = 0;
  bool hasScroll = false;
  float scrollX = 0, scrollY = 0;
  int width = 800, height = 600;
};

// Paints the client area as the schematic editor's view draws it (background, grid, contents,
// selection overlays with long labels) and writes it as a PNG. Throws CSchematicFileError when a
// path names no module or component of it, or the picture cannot be made or written.
void RenderSchematicView(CInst* top, const SViewRenderOptions& options, const std::string& path);
