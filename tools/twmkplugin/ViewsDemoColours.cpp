/*
 * Shows four drawings on the demo's panel: a filled rectangle, an outlined one, a filled ellipse
 * and a gradient. Each gets a child module with its own front panel, fed by the View of the
 * parent's panel, and a view area component that gives the drawing its Area. The parent's panel
 * must exist beforehand. A component that cannot be made is left out with its links, and the
 * remaining drawings are still built.
 */
#include "tools/twmkplugin/ViewsDemoColours.h"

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

constexpr int kModuleInputTypeId = 138;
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
  // The position 0, 0 given to the constructor is a placeholder, since the caller's grid decides
  // where the module goes. All four child modules are put into this same cell.
  auto* child = modules->Put(0, 0, AddDemoChild(parent, new CInstCustom(1, &synth, parent, 0, 0), label));
  auto* viewIn = AddDemoChild(child, new CInstAllIn(kModuleInputTypeId, &synth, child, 1, 2), "View");
  // This boundary's type id does not fix its data type, unlike the Mono and MIDI ones, so the type
  // is set here before the View links are made.
  viewIn->SetOutputDataType(0, CT_View);
  child->SortBoundaryPrimitives();
  auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, &synth, child, 0, 0);
  child->GetContents()->AddChild(panel);
  panel->SetViewRect(false, area);
  child->LinkChildren(viewIn, 0, panel, 0);
  // Input 0 of the child is its View boundary, the only input it has, so the boundary must be in
  // the child before this link.
  parent->LinkChildren(parentPanel, 0, child, 0);
  *viewArea = CreatePrimitive(kViewAreaTypeId, &synth, child, 0, 0);
  // When the component is missing, *viewArea is null and AddDrawing leaves out the Area link.
  if (*viewArea) {
    AddToModule(child, *viewArea, "Area");
    child->LinkChildren(panel, 0, *viewArea, ViewAreaPins::In::kView);
  }
  return panel;
}

// Answers null when the component cannot be made; AddDrawing accepts that as a source and leaves
// the colour input unlinked.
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
  // The drawing goes into the panel's own module, because LinkChildren joins components inside one
  // module.
  CInstCustom* module = panel->GetParent();
  CInst* draw = CreatePrimitive(typeId, &synth, module, 0, 0);
  if (!draw) return nullptr;
  AddToModule(module, draw, "Draw");
  module->LinkChildren(panel, 0, draw, 0);
  if (viewArea) module->LinkChildren(viewArea, ViewAreaPins::Out::kArea, draw, DrawFillPins::In::kArea);
  if (source) module->LinkChildren(source, 0, draw, sourceInput);
  return draw;
}

}  // namespace

void AddViewsDemoColours(CSynth& synth, CInstCustom* module, CDemoGrid* modules) {
  CInstModuleGui* panel = module->GetCurrentPanel();
  if (!panel) return;
  // Each AddColourPanelModule call overwrites this with its own view area, so a drawing must be
  // added before the next module is made.
  CInst* area = nullptr;

  CInstModuleGui* fill = AddColourPanelModule(synth, module, panel, kViewsDemoFillArea, "Fill", modules, &area);
  CInst* draw = AddDrawing(synth, fill, area, kFillRectTypeId, AddColour(synth, fill->GetParent(), kViewsDemoFillColour),
                           DrawFillPins::In::kColour);
  if (draw) PlaceFeedingColumns(fill->GetParent(), draw);

  CInstModuleGui* outline = AddColourPanelModule(synth, module, panel, kViewsDemoOutlineArea, "Outline", modules, &area);
  // The pen takes the place of the colour as the source. Without it the outline module keeps its
  // panel and view area but gets no drawing.
  if (auto* pen = dynamic_cast<CInstPen*>(CreatePrimitive(kPenTypeId, &synth, outline->GetParent(), 0, 0))) {
    pen->SetPenSpec(CPenSpec{1.0f, kViewsDemoOutlineColour, 0});
    AddToModule(outline->GetParent(), pen, "Pen");
    if ((draw = AddDrawing(synth, outline, area, kOutlineRectTypeId, pen, DrawOutlinePins::In::kPen)) != nullptr)
      PlaceFeedingColumns(outline->GetParent(), draw);
  }

  CInstModuleGui* ellipse = AddColourPanelModule(synth, module, panel, kViewsDemoEllipseArea, "Ellipse", modules, &area);
  draw = AddDrawing(synth, ellipse, area, kFillEllipseTypeId,
                    AddColour(synth, ellipse->GetParent(), kViewsDemoEllipseColour), DrawFillPins::In::kColour);
  if (draw) PlaceFeedingColumns(ellipse->GetParent(), draw);

  CInstModuleGui* gradient =
      AddColourPanelModule(synth, module, panel, kViewsDemoGradientArea, "Gradient", modules, &area);
  CInstCustom* gradientModule = gradient->GetParent();
  // A gradient takes two colours where AddDrawing links one source, so it is given none here and
  // both colours are linked below.
  draw = AddDrawing(synth, gradient, area, kLinearGradientTypeId, nullptr, 0);
  if (draw) {
    // Opaque black at the start and opaque white at the end; the top byte FF is the alpha. The
    // columns are placed after both links are made.
    if (CInstColor* black = AddColour(synth, gradientModule, 0xFF000000u))
      gradientModule->LinkChildren(black, 0, draw, LinearGradientPins::In::kStartColour);
    if (CInstColor* white = AddColour(synth, gradientModule, 0xFFFFFFFFu))
      gradientModule->LinkChildren(white, 0, draw, LinearGradientPins::In::kEndColour);
    PlaceFeedingColumns(gradientModule, draw);
  }
}
