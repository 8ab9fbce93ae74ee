#pragma once
// What the schematic view asks of the window that shows it. Without a window these requests do
// nothing.
#include "editor/handle/InstHandle.h"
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

  // --- Performing editing actions: the window's part -------------------------------------------
  // True while a recovery copy is written: an action given meanwhile is dropped unperformed.
  virtual bool IsAutoSaving() { return false; }
  // The window is busy with an action between the two calls.
  virtual void SetActionBusy(bool) {}
  // Leaves sync painting and forgets the module the painter started from.
  virtual void LeaveSyncPainter() {}
  // The module whose front-panel items are being edited; empty when none.
  virtual CInstHandle GetGuiEditModule() { return CInstHandle(); }
  // Tells the main window whether the schematic differs from when the undo history began.
  virtual void NotifyModified(bool) {}
  // True while a key is held down: an action it caused is shown at once.
  virtual bool RedrawsAfterAction() { return false; }
  // Starts the auto-save timer unless it runs, a pass is in progress or auto-save is off.
  virtual void ArmAutoSave() {}
  // The selection changed (components added to it, taken off it, or all of it cleared).
  virtual void OnSelectionChanged() {}
};
