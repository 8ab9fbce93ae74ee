#include "tools/twmkplugin/ViewsDemoColours.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "tools/twmkplugin/DemoSchematic.h"
#include "views/values/InstColor.h"
#include "views/draw/InstDrawGradients.h"
#include "views/draw/InstDrawShapes.h"
#include "views/values/InstPen.h"
#include "views/draw/InstViewArea.h"

namespace {

constexpr int kModuleInputTypeId = 138;
constexpr int kViewAreaTypeId = 420;
constexpr int kFillRectTypeId = 218;
constexpr int kOutlineRectTypeId = 219;
constexpr int kFillEllipseTypeId = 220;
constexpr int kLinearGradientTypeId = 446;
constexpr int kColourTypeId = 403;
constexpr int kPenTypeId = 214;

// A child module whose front panel sits at the area of the demo's panel, with a view area
// component below the panel. Answers the panel; *viewArea is the view area component.
CInstModuleGui* AddColourPanelModule(CSynth& synth, CInstCustom* parent, CInstModuleGui* parentPanel,
                                     const Gdiplus::RectF& area, const CString& label, int x, int y, CInst** viewArea) {
  auto* child = AddDemoChild(parent, new CInstCustom(1, &synth, parent, x, y), label);
  auto* viewIn = AddDemoChild(child, new CInstAllIn(kModuleInputTypeId, &synth, child, 1, 2), "View");
  viewIn->SetOutputDataType(0, CT_View);
  child->SortBoundaryPrimitives();
  auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, &synth, child, 10, 2);
  child->GetContents()->AddChild(panel);
  panel->SetViewRect(false, area);
  child->LinkChildren(viewIn, 0, panel, 0);
  parent->LinkChildren(parentPanel, 0, child, 0);
  *viewArea = CreatePrimitive(kViewAreaTypeId, &synth, child, 10, 12);
  if (*viewArea) {
    AddToModule(child, *viewArea, "Area");
    child->LinkChildren(panel, 0, *viewArea, ViewAreaPins::In::kView);
  }
  return panel;
}

CInstColor* AddColour(CSynth& synth, CInstCustom* module, uint32_t argb, int x, int y) {
  auto* colour = dynamic_cast<CInstColor*>(CreatePrimitive(kColourTypeId, &synth, module, x, y));
  if (!colour) return nullptr;
  colour->SetColor(argb);
  AddToModule(module, colour, "Colour");
  return colour;
}

// A drawing component below the panel with its Area from the view area and its third input (colour
// or pen) from source.
CInst* AddDrawing(CSynth& synth, CInstModuleGui* panel, CInst* viewArea, int typeId, CInst* source, int sourceInput) {
  CInstCustom* module = panel->GetParent();
  CInst* draw = CreatePrimitive(typeId, &synth, module, 20, 4);
  if (!draw) return nullptr;
  AddToModule(module, draw, "Draw");
  module->LinkChildren(panel, 0, draw, 0);
  if (viewArea) module->LinkChildren(viewArea, ViewAreaPins::Out::kArea, draw, DrawFillPins::In::kArea);
  if (source) module->LinkChildren(source, 0, draw, sourceInput);
  return draw;
}

}  // namespace

void AddViewsDemoColours(CSynth& synth, CInstCustom* module) {
  CInstModuleGui* panel = module->GetCurrentPanel();
  if (!panel) return;
  CInst* area = nullptr;

  CInstModuleGui* fill = AddColourPanelModule(synth, module, panel, kViewsDemoFillArea, "Fill", 24, 40, &area);
  AddDrawing(synth, fill, area, kFillRectTypeId, AddColour(synth, fill->GetParent(), kViewsDemoFillColour, 2, 12),
             DrawFillPins::In::kColour);

  CInstModuleGui* outline =
      AddColourPanelModule(synth, module, panel, kViewsDemoOutlineArea, "Outline", 34, 40, &area);
  if (auto* pen = dynamic_cast<CInstPen*>(CreatePrimitive(kPenTypeId, &synth, outline->GetParent(), 2, 12))) {
    pen->SetPenSpec(CPenSpec{1.0f, kViewsDemoOutlineColour, 0});
    AddToModule(outline->GetParent(), pen, "Pen");
    AddDrawing(synth, outline, area, kOutlineRectTypeId, pen, DrawOutlinePins::In::kPen);
  }

  CInstModuleGui* ellipse =
      AddColourPanelModule(synth, module, panel, kViewsDemoEllipseArea, "Ellipse", 44, 40, &area);
  AddDrawing(synth, ellipse, area, kFillEllipseTypeId,
             AddColour(synth, ellipse->GetParent(), kViewsDemoEllipseColour, 2, 12), DrawFillPins::In::kColour);

  CInstModuleGui* gradient =
      AddColourPanelModule(synth, module, panel, kViewsDemoGradientArea, "Gradient", 54, 40, &area);
  CInstCustom* gradientModule = gradient->GetParent();
  CInst* draw = AddDrawing(synth, gradient, area, kLinearGradientTypeId, nullptr, 0);
  if (draw) {
    if (CInstColor* black = AddColour(synth, gradientModule, 0xFF000000u, 2, 12))
      gradientModule->LinkChildren(black, 0, draw, LinearGradientPins::In::kStartColour);
    if (CInstColor* white = AddColour(synth, gradientModule, 0xFFFFFFFFu, 2, 20))
      gradientModule->LinkChildren(white, 0, draw, LinearGradientPins::In::kEndColour);
  }
}
