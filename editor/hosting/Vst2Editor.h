#pragma once
// The editor a VST 2 host opens for a plug-in whose root module has a front panel: the schematic
// window in the plug-in's run mode, moved into the host's editor window while open.
#include "editor/hosting/VstEditorBase.h"
#include "platform/vst2/AEffEditor.h"
#include "plugin/vst2/Vst2Synth.h"

class CVst2Editor : public AEffEditor, public CVstEditorBase, public IVst2EngineEditor {
 public:
  // The window exists from here on, hidden and without a parent.
  CVst2Editor(AudioEffect* effect, CSynth* engine, CInstCustom* root);
  ~CVst2Editor() override = default;

  bool getRect(ERect** rect) override;
  // False when the host's window is no window (the editor stays closed).
  bool open(void* ptr) override;
  void close() override;

  // IVst2EngineEditor
  void DetachEngine() override { CVstEditorBase::DetachEngine(); }

 private:
  ERect m_rect{};
};

// The editor factory of the plug-in instance.
AEffEditor* MakeVst2Editor(CVst2Synth* synth, IVst2Engine* engine);
// Makes the plug-in instances of this process open this editor.
void InstallVst2Editor();
