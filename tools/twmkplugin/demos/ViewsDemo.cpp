/*
 * Fills a module with a panel, its background, the panel input and the child modules that draw in
 * the panel, then lays them out. Two grids are filled side by side: one holds the panel and its
 * input, the other the child modules, and the second is placed from the measured result of the
 * first.
 */
#include "tools/twmkplugin/demos/ViewsDemo.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/demos/PanelDemo.h"
#include "tools/twmkplugin/demos/ViewsDemoColours.h"
#include "tools/twmkplugin/demos/ViewsDemoPictures.h"
#include "tools/twmkplugin/demos/ViewsDemoInput.h"
#include "views/draw/InstBackgroundColor.h"

void AddViewsDemo(CSynth& synth, CInstCustom* module) {
  const Gdiplus::PointF origin = DemoPartOrigin(module);
  AddPanelFrame(synth, module);
  CInstModuleGui* panel = module->GetCurrentPanel();
  auto* background = dynamic_cast<CInstBackgroundColor*>(CreatePrimitive(1055, &synth, module, 0, 0));
  // The frame has already been added at this point; without a panel or a background nothing more
  // follows.
  if (!panel || !background) return;
  background->SetColor(kViewsDemoBackground);
  module->GetContents()->AddChild(background);
  CDemoGrid grid, modules;
  grid.Put(viewsdemo::kUpperRow, viewsdemo::kPanelColumn, panel);
  grid.Put(viewsdemo::kUpperRow, viewsdemo::kPanelColumn, background);
  AddViewsDemoPictures(synth, module, &modules);
  AddViewsDemoColours(synth, module, &modules);
  AddViewsDemoInput(synth, module, &grid);
  const Gdiplus::RectF input = grid.Place(origin.X, origin.Y);
  // Read after the first grid is placed, since placing moves the panel. The child modules start
  // one gap right of it, level with the bottom of the input.
  const Gdiplus::RectF frame = DemoRect(panel);
  modules.Place(frame.X + frame.Width + kDemoColumnGap, input.Y + input.Height);
  PlaceOutputsRight(module);
}
