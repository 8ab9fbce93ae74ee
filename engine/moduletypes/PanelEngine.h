#pragma once
// What module panels need of the engine beyond IEngineServices and IModuleEngine: the schematic
// window's view flags kept on the engine, the panel under the mouse, the suspend counter, the
// window itself and the host editor's size. The engine implements this interface on the object
// behind IEngineServices; GetPanelEngine finds it there (null without an engine or when the engine
// does not offer it).
#include "engine/core/ProtocolTypes.h"

class ISchematicWindow;

class IPanelEngine {
 public:
  virtual ~IPanelEngine() = default;
  // The panel the schematic window last passed a mouse event to (null: none).
  virtual CInstModuleGui* GetPanelUnderMouse() const = 0;
  virtual void SetPanelUnderMouse(CInstModuleGui* panel) = 0;
  // Set at creation; cleared for an engine built from an exported payload. While set, panels
  // whose area changed tell the primitives below them.
  virtual bool IsViewAreaNotificationOn() const = 0;
  // Panels rebuild their cached picture on every drawing while set (cleared while the user drags).
  virtual bool IsLivePanelRendering() const = 0;
  // Set around the schematic view's drawing pass that bypasses the panel caches.
  virtual bool IsDirectDrawing() const = 0;
  // No schematic-view repaints while above 0.
  virtual int GetSuspendCount() const = 0;
  // The schematic window, null while there is none.
  virtual ISchematicWindow* GetSchematicView() = 0;
  // A front panel changed its size: the host's editor follows when the panel's module lies
  // directly in the root module.
  virtual void OnFrontPanelResized(CInstModuleGui* panel) = 0;
};

IPanelEngine* GetPanelEngine(CSynth* synth);
