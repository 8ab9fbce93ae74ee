#pragma once
// What view and script components need of the engine's editor side: the schematic window, the
// mouse (capture, the component holding it for a drag, the components waiting for the left
// button's release), the module the window shows, the view that sent the last mouse event, the
// hosting application and the window's idle tasks. The engine implements this interface itself; IEngineServices::GetEditor
// hands it out.
#include "engine/core/EngineServices.h"
#include "engine/core/ProtocolTypes.h"

class IAppHost;
class ISchematicWindow;

// Work the schematic window's idle timer runs; a task that answers true is done and leaves.
class IIdleTask {
 public:
  virtual ~IIdleTask() = default;
  virtual bool OnIdle() = 0;
};

class IEngineEditor {
 public:
  virtual ~IEngineEditor() = default;
  // The schematic window, null while there is none.
  virtual ISchematicWindow* GetSchematicWindow() const = 0;
  // The schematic window takes the mouse; nothing without a window.
  virtual void CaptureMouse() = 0;
  // The component that last took the mouse for a drag (null: none).
  virtual CInst* GetCaptureHolder() const = 0;
  virtual void SetCaptureHolder(CInst* inst) = 0;
  // The left button's release reaches these components once (an entry already present is not
  // added again).
  virtual void AddMouseUpWaiter(CInst* inst) = 0;
  virtual void RemoveMouseUpWaiter(CInst* inst) = 0;
  // The module the schematic window shows (null: none).
  virtual CInstCustom* GetCurrentModule() const = 0;
  // The component whose window sent the last mouse event.
  virtual void SetCurrentView(CInst* view) = 0;
  // Scrolls the schematic window to the instance and updates its navigator as set.
  virtual void ShowInstanceInSchematic(CInst* inst, bool scroll, bool updateNavigator) = 0;
  // The hosting application's window services (null unless it sets them).
  virtual IAppHost* GetAppHost() const = 0;
  // Tasks for the schematic window's idle timer (a task already queued is not added again).
  virtual void AddIdleTask(IIdleTask* task) = 0;
  virtual void RemoveIdleTask(IIdleTask* task) = 0;
};

// The editor side of a component's engine; null without an engine.
inline IEngineEditor* GetEngineEditor(IEngineServices* engine) { return engine ? engine->GetEditor() : nullptr; }
