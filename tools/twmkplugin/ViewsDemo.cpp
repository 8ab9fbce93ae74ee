/*
 * Assembles the demo in one module, the panel frame first because the colour and input parts add
 * nothing when they find no panel. Without the background component it stops after the frame;
 * otherwise the pictures, colours and input follow.
 */
#include "tools/twmkplugin/ViewsDemo.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "tools/twmkplugin/PanelDemo.h"
#include "tools/twmkplugin/ViewsDemoColours.h"
#include "tools/twmkplugin/ViewsDemoPictures.h"
#include "tools/twmkplugin/ViewsDemoInput.h"
#include "views/draw/InstBackgroundColor.h"

void AddViewsDemo(CSynth& synth, CInstCustom* module) {
  AddPanelFrame(synth, module);
  auto* background = dynamic_cast<CInstBackgroundColor*>(CreatePrimitive(1055, &synth, module, 4, 30));
  if (!background) return;
  background->SetColor(kViewsDemoBackground);
  module->GetContents()->AddChild(background);
  AddViewsDemoPictures(synth, module);
  AddViewsDemoColours(synth, module);
  AddViewsDemoInput(synth, module);
}
