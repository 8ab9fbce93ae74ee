#pragma once
// What the schematic view asks of the window that shows it. Without a window these requests do
// nothing.
#include "platform/base/Geometry.h"

namespace Gdiplus {
class Graphics;
}

class ISchematicViewWindow {
 public:
  virtual ~ISchematicViewWindow() = default;
  virtual void RedrawAll() = 0;
  virtual void ResetGuiEdit() = 0;
  // Zooms about the selection's centre or the window's centre from the old grid size, and repaints.
  virtual void ZoomAboutCentre(float oldGridSize) = 0;
  // The client rectangle in client pixels.
  virtual Gdiplus::RectF GetClientRect() = 0;
  // A graphics of the window on which texts are measured; null: the view measures on a bitmap.
  virtual Gdiplus::Graphics* GetTextGraphics() { return nullptr; }
  // The flash of the selection: the back buffer made anew, then the selection's area repainted.
  virtual void RebuildBackBuffer() {}
  virtual void RedrawSelectionArea() {}
};
