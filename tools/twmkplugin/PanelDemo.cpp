/*
 * Gives the module a front panel at position 20, 24, its view rectangle starting at 0, 0, then
 * sets the zoom on the root module, the panel module's parent.
 */
#include "tools/twmkplugin/PanelDemo.h"

#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/panels/InstModuleGui.h"
#include "engine/synth/Synth.h"

void AddPanelDemo(CSynth& synth, CInstCustom* module) {
  auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, &synth, module, 20, 24);
  module->GetContents()->AddChild(panel);
  panel->SetViewRect(false, Gdiplus::RectF(0.0f, 0.0f, kPanelDemoWidth, kPanelDemoHeight));
  // The editor zoom is the zoom of the module's parent.
  synth.GetRootModule()->SetZoom(kPanelDemoZoom);
}
