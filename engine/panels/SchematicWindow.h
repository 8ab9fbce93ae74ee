#pragma once
// What panels and modules need of the schematic window (the editor implements it and hands it to
// the engine while the window exists).
#include "platform/base/Geometry.h"

class ISchematicControlParent;

class ISchematicWindow {
 public:
  virtual ~ISchematicWindow() = default;
  // The window part that hosts native control windows over panels.
  virtual ISchematicControlParent* GetControlParent() = 0;
  // The client area, in window pixels.
  virtual CRect GetClientRect() = 0;
  // Repaints a rectangle of window pixels at once.
  virtual void RedrawRect(const CRect& rect) = 0;
};
