#pragma once
// The application settings the engine core reads. The application's settings record answers
// through this interface once it is bound (SetEngineSettings); until then the defaults apply.
#include <cstdint>

#include "platform/mfc/CString.h"

class IEngineSettings {
 public:
  virtual ~IEngineSettings() = default;
  virtual int32_t GetTriggerLimit() const = 0;           // "Trigger Limit", default 1000
  virtual bool GetDisplayExactFloats() const = 0;        // "Display exact floats", default off
  virtual bool GetSavePositionsAsBytes() const = 0;      // "Save Positions as Bytes for conversion to V1", default off
  virtual float GetLinkCurvature() const = 0;            // "Link Curvature", default 0.5
  virtual bool GetAnimateModules() const { return true; }          // "Animate modules", default on
  virtual int32_t GetModuleAnimationSpeed() const { return 3; }    // "Module animation speed", default 3
  virtual bool GetAutoCloseProperties() const { return true; }     // "Auto close properties", default on
  virtual bool GetLinksOnTop() const { return false; }             // "Links on top", default off
  virtual int32_t GetNavigatorUpdates() const { return 2; }        // "Navigator Updates", default 2
  virtual float GetDefaultZoom() const { return 8.0f; }            // "Default Zoom": a new module's zoom
  virtual int32_t GetAutoLinkProximity() const { return 8; }       // "Auto Link Proximity", grid units
  // The largest stream program: the exported plug-in's header value when it gives one, else
  // "Last max code size", default 500000.
  virtual int32_t GetMaxCodeSize() const { return 500000; }
  virtual bool GetRubyInterpreterOn() const { return true; }       // "ADV Ruby Interpreter On", default on
  // "Ruby timeout" in ms, default 8000: negative bounds a poster's wait in the editor's run mode,
  // positive bounds each script method call.
  virtual int32_t GetRubyTimeout() const { return 8000; }
  virtual bool GetForceOnAllRubyComponents() const { return false; }   // "ADV Force On All Ruby Components"
  virtual bool GetForceOffAllRubyComponents() const { return false; }  // "ADV Force Off All Ruby Components"
  virtual bool GetAllowSaveIoWhenRubyOff() const { return true; }      // "Allow Save IO When Ruby Component Is Off"
  // "Brackenbox": the name of the last I/O board opened over USB (empty by default).
  virtual CString GetBrackenbox() const { return CString(); }
  virtual void SetBrackenbox(const CString&) {}
  virtual bool GetCompileAsYouType() const { return false; }       // "Compile as you type", default off
};

// The bound settings, or an object answering the defaults. Never null.
IEngineSettings& EngineSettings();
// Binds the settings (null restores the defaults); returns the previous binding.
IEngineSettings* SetEngineSettings(IEngineSettings* settings);
