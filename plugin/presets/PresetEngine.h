#pragma once
// What the preset store needs of the engine beyond IEngineServices: bulk updates, the preset
// managers' registry, the host's parameter automation and version, the program-change and
// external-update flags. The engine implements this interface on the same object as
// IEngineServices; GetPresetEngine finds it there (null without an engine or when the engine does
// not offer it, in which case the preset components behave as without an engine).
#include <cstdint>

#include "engine/core/ProtocolTypes.h"

class CInstPresetManager;

class IPresetEngine {
 public:
  virtual ~IPresetEngine() = default;

  // Bulk updates: (notify, mute, clear voices) / (notify, mute, repaint, recompile).
  virtual void BeginUpdate(bool notify, bool mute, bool clearVoices) = 0;
  virtual void EndUpdate(bool notify, bool mute, bool repaint, bool recompile) = 0;
  // True inside a bulk update begun without notification (the quiet counter is above 0).
  virtual bool IsQuietUpdate() const = 0;
  // Clears the update hold flag so that reactions to a program change may compile again.
  virtual void ClearUpdateHold() = 0;

  virtual void RegisterPresetManager(CInstPresetManager* manager) = 0;
  virtual void UnregisterPresetManager(CInstPresetManager* manager) = 0;
  // With the suspend counter raised, every registered manager re-reads its program inputs.
  virtual void UpdatePresetManagers() = 0;

  // The plug-in interface: automation of a host parameter and the begin/end of an edit gesture.
  virtual void HostSetParameterAutomated(int32_t id, float value) = 0;
  virtual void HostParameterEdit(int32_t id, bool editing) = 0;
  // The plug-in's vendor version; 0 without a plug-in interface.
  virtual int32_t GetPluginVendorVersion() = 0;

  // The run-time context's program-change flag.
  virtual bool GetProgramChangeFlag() const = 0;
  virtual void SetProgramChangeFlag(bool changing) = 0;

  // Repaints the whole schematic view.
  virtual void RefreshSchematicView() = 0;
};

IPresetEngine* GetPresetEngine(CSynth* synth);

// A layer above the engine may serve the interface through an adapter instead: the lookup installed
// here answers GetPresetEngine (null: the engine object itself). Returns the previous lookup.
using PresetEngineLookup = IPresetEngine* (*)(CSynth* synth);
PresetEngineLookup SetPresetEngineLookup(PresetEngineLookup lookup);
