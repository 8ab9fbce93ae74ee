#pragma once
// A stand-in engine for the module tests: the engine services of the engine test kit's stand-in,
// plus the module services of IModuleEngine (root, save progress, purge flag, redraw requests,
// selection), with nothing behind them. Tests pass it to components as their CSynth through AsSynth.
#include <vector>

#include "engine/moduletypes/ModuleEngine.h"
#include "tests/engine/kit/EngineTestKit.h"

class FakeEngine : public CFakeSynth, public IModuleEngine {
 public:
  // The save progress's cancel flag; a state snapshot is dropped (no undo stack here).
  bool IsSaveCancelled() const override;
  void RecordStateForUndo(CInst*, CStateData* state) override;

  CInstCustom* GetRootModule() override { return root; }
  CSaveProgress* GetSaveProgress() override { return progress; }
  void SetSaveProgress(CSaveProgress* p) override { progress = p; }
  void SetCollectingRelinks(bool collecting) override { collectingRelinks = collecting; }
  bool IsPurgeOnSave() const override { return purgeOnSave; }
  void ClearCurrentModule(CInstCustom* module) override {
    if (currentModule == module) currentModule = nullptr;
  }
  void QueueViewRedraw(CInst* inst, const Gdiplus::RectF&, int) override { redraws.push_back(inst); }
  void ForgetExportSettings(CInstCustom*) override {}
  CInst* GetSelectionPointer(bool second) override { return second ? selection[1] : selection[0]; }

  CRuntimeContext& context = *runtime;
  bool purgeOnSave = false;
  std::vector<CInst*> redraws;
  CInstCustom* root = nullptr;
  CSaveProgress* progress = nullptr;
  CInst* selection[2] = {nullptr, nullptr};
};
