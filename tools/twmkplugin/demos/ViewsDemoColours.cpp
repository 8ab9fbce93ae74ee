#include "tools/twmkplugin/demos/ViewsDemoColours.h"

#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"
#include "views/values/InstColor.h"
#include "views/draw/InstDrawGradients.h"
#include "views/draw/InstDrawShapes.h"
#include "views/values/InstPen.h"
#include "views/draw/InstViewArea.h"

namespace {

constexpr int kViewAreaTypeId = 420;
constexpr int kFillRectTypeId = 218;
constexpr int kOutlineRectTypeId = 219;
constexpr int kFillEllipseTypeId = 220;
constexpr int kLinearGradientTypeId = 446;
constexpr int kColourTypeId = 403;
constexpr int kPenTypeId = 214;

// A child module whose front panel sits at the area of the demo's panel, with a view area
// component below the panel; the module goes into the grid's first cell. Answers the panel;
// *viewArea is the view area component.
CInstModuleGui* AddColourPanelModule(CSynth& synth, CInstCustom* parent, CInstModuleGui* parentPanel,
                                     const Gdiplus::RectF& area, const CString& label, CDemoGrid* modules,
                                     CInst** viewArea) {
  auto* child = modules->Put(0, 0, AddDemoChild(parent, new CInstCustom(1, &synth, parent, 0, 0), label));
  auto* viewIn = AddDemoChild(child, new CInstAllIn(kModuleInputTypeId, &synth, child, 1, 2), "View");
  viewIn->SetOutputDataType(0, CT_View);
  child->SortBoundaryPrimitives();
  auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, &synth, child, 0, 0);
  child->GetContents()->AddChild(panel);
  panel->SetViewRect(false, area);
  child->LinkChildren(viewIn, 0, panel, 0);
  parent->LinkChildren(parentPanel, 0, child, 0);
  *viewArea = CreatePrimitive(kViewAreaTypeId, &synth, child, 0, 0);
  if (*viewArea) {
    AddToModule(child, *viewArea, "Area");
    child->LinkChildren(panel, 0, *viewArea, ViewAreaPins::In::kView);
  }
  return panel;
}

CInstColor* AddColour(CSynth& synth, CInstCustom* module, uint32_t argb) {
  auto* colour = dynamic_cast<CInstColor*>(CreatePrimitive(kColourTypeId, &synth, module, 0, 0));
  if (!colour) return nullptr;
  colour->SetColor(argb);
  AddToModule(module, colour, "Colour");
  return colour;
}

// A drawing component right of the panel with its Area from the view area and its third input
// (colour or pen) from source.
CInst* AddDrawing(CSynth& synth, CInstModuleGui* panel, CInst* viewArea, int typeId, CInst* source, int sourceInput) {
  CInstCustom* module = panel->GetParent();
  CInst* draw = CreatePrimitive(typeId, &synth, module, 0, 0);
  if (!draw) return nullptr;
  AddToModule(module, draw, "Draw");
  module->LinkChildren(panel, 0, draw, 0);
  if (viewArea) module->LinkChildren(viewArea, ViewAreaPins::Out::kArea, draw, DrawFillPins::In::kArea);
  if (source) module->LinkChildren(source, 0, draw, sourceInput);
  return draw;
}

// The child module: its View input, the panel and the drawing on the upper row; below the panel
// the values, and the view area in a column of its own, below the panel's link to the drawing.
void PlaceChild(CInstModuleGui* panel, CInst* viewArea, const std::vector<CInst*>& values, CInst* draw) {
  CDemoGrid grid;
  grid.Put(0, 0, panel->GetParent()->InputBoundaries().front());
  grid.Put(0, 1, panel);
  grid.Put(0, 3, draw);
  for (CInst* value : values) grid.Put(1, 1, value);
  grid.Put(1, 2, viewArea);
  grid.Place(0.0f, 0.0f);
}

}  // namespace

void AddViewsDemoColours(CSynth& synth, CInstCustom* module, CDemoGrid* modules) {
  CInstModuleGui* panel = module->GetCurrentPanel();
  if (!panel) return;
  CInst* area = nullptr;

  CInstModuleGui* fill = AddColourPanelModule(synth, module, panel, kViewsDemoFillArea, "Fill", modules, &area);
  CInst* colour = AddColour(synth, fill->GetParent(), kViewsDemoFillColour);
  PlaceChild(fill, area, {colour}, AddDrawing(synth, fill, area, kFillRectTypeId, colour, DrawFillPins::In::kColour));

  CInstModuleGui* outline = AddColourPanelModule(synth, module, panel, kViewsDemoOutlineArea, "Outline", modules, &area);
  if (auto* pen = dynamic_cast<CInstPen*>(CreatePrimitive(kPenTypeId, &synth, outline->GetParent(), 0, 0))) {
    pen->SetPenSpec(CPenSpec{1.0f, kViewsDemoOutlineColour, 0});
    AddToModule(outline->GetParent(), pen, "Pen");
    PlaceChild(outline, area, {pen}, AddDrawing(synth, outline, area, kOutlineRectTypeId, pen, DrawOutlinePins::In::kPen));
  }

  CInstModuleGui* ellipse = AddColourPanelModule(synth, module, panel, kViewsDemoEllipseArea, "Ellipse", modules, &area);
  colour = AddColour(synth, ellipse->GetParent(), kViewsDemoEllipseColour);
  PlaceChild(ellipse, area, {colour},
             AddDrawing(synth, ellipse, area, kFillEllipseTypeId, colour, DrawFillPins::In::kColour));

  CInstModuleGui* gradient =
      AddColourPanelModule(synth, module, panel, kViewsDemoGradientArea, "Gradient", modules, &area);
  CInstCustom* gradientModule = gradient->GetParent();
  CInst* draw = AddDrawing(synth, gradient, area, kLinearGradientTypeId, nullptr, 0);
  if (draw) {
    CInstColor* black = AddColour(synth, gradientModule, 0xFF000000u);
    if (black) gradientModule->LinkChildren(black, 0, draw, LinearGradientPins::In::kStartColour);
    CInstColor* white = AddColour(synth, gradientModule, 0xFFFFFFFFu);
    if (white) gradientModule->LinkChildren(white, 0, draw, LinearGradientPins::In::kEndColour);
    PlaceChild(gradient, area, {black, white}, draw);
  }
}
