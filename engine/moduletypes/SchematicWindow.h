#pragma once
// What panels and modules need of the schematic window (the editor implements it and hands it to
// the engine while the window exists).
#include "platform/base/Geometry.h"

class CInst;
class CInstModuleGui;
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
  // The editor's view operations the engine's services use; a window without the feature keeps
  // the defaults.
  virtual bool IsVisible() { return true; }
  virtual void RepaintView() {}
  virtual void RepaintInstance(CInst* inst) { (void)inst; }
  // rect: window pixels of the instance's part to repaint.
  virtual void RepaintInstanceRect(CInst* inst, const CRect& rect) { (void)inst, (void)rect; }
  virtual void ScrollToInstance(CInst* inst) { (void)inst; }
  virtual void UpdateNavigator(bool flag) { (void)flag; }
  virtual void TakeFocus() {}
  // Handles the notifications already waiting for the window before the engine goes on.
  virtual void ProcessPendingNotifications() {}
  virtual void CaptureMouse() {}
  // Any thread: a GUI event was posted to the engine's queue (a window whose timers rest wakes).
  virtual void OnGuiEventPosted() {}
};
