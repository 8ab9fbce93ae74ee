#pragma once
// Renders a loaded schematic to a PNG picture as the editor shows it: a module's contents (children
// and links), or a single component record drawn alone.
#include <string>

class CInst;

// The picture spans the bounds of the children and links plus 2 grid units on every side, at scale
// pixels per grid unit, rounded up to whole pixels, on the theme's background colour. Throws
// CSchematicFileError when the picture cannot be made or written.
void RenderSchematic(CInst* top, float scale, const std::string& path);
