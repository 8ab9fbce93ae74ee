#pragma once
// Serves the preset components' view of the engine (IPresetEngine) for the schematic engine:
// bulk updates, the quiet-update test and the update hold map to CSynth's own; the preset
// managers are kept in the engine's registry; automation and edit gestures go to the engine's
// plug-in interface. One adapter per engine, created before the schematic is loaded so that the
// preset managers find it while they are built.
#include "plugin/presets/PresetEngine.h"

class CSynth;

class CSynthPresetEngine : public IPresetEngine {
 public:
  // Registers the adapter for the engine; the engine must outlive it.
  explicit CSynthPresetEngine(CSynth* synth);
  ~CSynthPresetEngine() override;
  CSynthPresetEngine(const CSynthPresetEngine&) = delete;
  CSynthPresetEngine& operator=(const CSynthPresetEngine&) = delete;

  void BeginUpdate(bool notify, bool mute, bool clearVoices) override;
  void EndUpdate(bool notify, bool mute, bool repaint, bool recompile) override;
  bool IsQuietUpdate() const override;
  void ClearUpdateHold() override;

  void RegisterPresetManager(CInstPresetManager* manager) override;
  void UnregisterPresetManager(CInstPresetManager* manager) override;
  void UpdatePresetManagers() override;

  void HostSetParameterAutomated(int32_t id, float value) override;
  void HostParameterEdit(int32_t id, bool editing) override;
  int32_t GetPluginVendorVersion() override;

  bool GetProgramChangeFlag() const override { return m_programChange; }
  // Kept on the engine's run-time context too, where components read it.
  void SetProgramChangeFlag(bool changing) override;
  // Nothing in this engine depends on whether a value comes from outside the schematic.

  void RefreshSchematicView() override;

  // The adapter registered for the engine; null when there is none.
  static CSynthPresetEngine* Find(CSynth* synth);

 private:
  CSynth* m_synth;
  bool m_programChange = false;
};

// Every registered preset manager of the engine re-reads its program inputs quietly (the caller
// raises the suspend counter).
void ReadPresetManagerInputs(CSynth* synth);

// Installs the lookup through which the preset components find the adapters (engines without
// one are asked directly). Once per process; repeated calls do nothing.
void InstallSynthPresetEngineLookup();
