#pragma once
// What modules and their contents need of the engine beyond IEngineServices: the root module for
// the sync-id searches, the save/load progress record, the purge-on-save flag, the current
// module, view redraws and the schematic window's selection. The engine implements this interface
// on the same object as IEngineServices; GetModuleEngine finds it there (null without an engine
// or when the engine does not offer it).
#include "engine/core/ProtocolTypes.h"

class CSaveProgress;
class CMutex;

class IModuleEngine {
 public:
  virtual ~IModuleEngine() = default;
  virtual CInstCustom* GetRootModule() = 0;
  // The engine's progress record (CSaveProgress registers and unregisters itself).
  virtual CSaveProgress* GetSaveProgress() = 0;
  virtual void SetSaveProgress(CSaveProgress* progress) = 0;
  // The engine's collecting-relinks flag (set while a schematic loads).
  virtual void SetCollectingRelinks(bool collecting) = 0;
  // Purgeable modules are written as empty slots while this is set.
  virtual bool IsPurgeOnSave() const = 0;
  // Clears the engine's current module when it is this module.
  virtual void ClearCurrentModule(CInstCustom* module) = 0;
  // Redraw of a component in the schematic view (an empty area: the whole component).
  virtual void QueueViewRedraw(CInst* inst, const Gdiplus::RectF& area, int flags) = 0;
  // Stored export settings of a module that goes away.
  virtual void ForgetExportSettings(CInstCustom* module) = 0;
  // One of the two component pointers of the schematic window's selection.
  virtual CInst* GetSelectionPointer(bool second) = 0;
  // The engine mutex, held while a module's contents draw; null without one.
  virtual CMutex* GetDrawingMutex() { return nullptr; }
};

IModuleEngine* GetModuleEngine(CSynth* synth);
