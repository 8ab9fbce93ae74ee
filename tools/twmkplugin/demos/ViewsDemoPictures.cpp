#include "tools/twmkplugin/demos/ViewsDemoPictures.h"

#include <cstring>
#include <memory>
#include <string>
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
#include "views/pictures/InstBitmapFile.h"
#include "views/draw/InstDrawBitmaps.h"
#include "views/pictures/InstSvg.h"

namespace {

constexpr int kDrawBitmapTypeId = 106;

const char kDemoSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
    "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#ffff00\"/>"
    "<rect x=\"20\" y=\"0\" width=\"20\" height=\"20\" fill=\"#0000ff\"/></svg>";

// A child module of the demo module whose front panel, placed at the area in the demo's panel,
// is reached from the demo panel's View output through the child's View input. Answers the
// child's panel.
CInstModuleGui* AddPanelModule(CSynth& synth, CInstCustom* parent, CInstModuleGui* parentPanel,
                               const Gdiplus::RectF& area, const CString& label) {
  auto* child = AddDemoChild(parent, new CInstCustom(1, &synth, parent, 0, 0), label);
  auto* viewIn = AddDemoChild(child, new CInstAllIn(kModuleInputTypeId, &synth, child, 1, 2), "View");
  viewIn->SetOutputDataType(0, CT_View);
  child->SortBoundaryPrimitives();
  auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, &synth, child, 0, 0);
  child->GetContents()->AddChild(panel);
  panel->SetViewRect(false, area);
  child->LinkChildren(viewIn, 0, panel, 0);
  parent->LinkChildren(parentPanel, 0, child, 0);
  return panel;
}

// A bitmap drawing component, its bitmap from the source's output 0; the child module laid out in
// columns: its View input, the panel above the source, the drawing.
void DrawBelow(CSynth& synth, CInstModuleGui* panel, CInst* source) {
  CInstCustom* module = panel->GetParent();
  CInst* draw = CreatePrimitive(kDrawBitmapTypeId, &synth, module, 0, 0);
  if (!draw) return;
  AddToModule(module, draw, "Draw");
  module->LinkChildren(panel, 0, draw, DrawBitmapPins::In::kView);
  module->LinkChildren(source, 0, draw, DrawBitmapPins::In::kBitmap);
  PlaceColumns({{module->InputBoundaries().front()}, {panel, source}, {draw}}, 0.0f, 0.0f);
}

// 32 x 16: left half opaque magenta, right half opaque cyan.
std::unique_ptr<Gdiplus::Bitmap> DemoPicture() {
  auto bitmap = std::make_unique<Gdiplus::Bitmap>(32, 16, Gdiplus::PixelFormat32bppARGB);
  Gdiplus::Graphics g(bitmap.get());
  Gdiplus::SolidBrush left{Gdiplus::Color(0xFFFF00FFu)};
  Gdiplus::SolidBrush right{Gdiplus::Color(0xFF00FFFFu)};
  g.FillRectangle(&left, 0.0f, 0.0f, 16.0f, 16.0f);
  g.FillRectangle(&right, 16.0f, 0.0f, 16.0f, 16.0f);
  return bitmap;
}

}  // namespace

void AddViewsDemoPictures(CSynth& synth, CInstCustom* module, CDemoGrid* modules) {
  CInstModuleGui* panel = module->GetCurrentPanel();
  if (!panel) return;

  CInstModuleGui* picturePanel = AddPanelModule(synth, module, panel, kViewsDemoPictureArea, "Picture");
  modules->Put(0, 0, picturePanel->GetParent());
  auto* file = dynamic_cast<CInstBitmapFile*>(CreatePrimitive(105, &synth, picturePanel->GetParent(), 0, 0));
  if (file) {
    AddToModule(picturePanel->GetParent(), file, "Bitmap");
    std::unique_ptr<Gdiplus::Bitmap> picture = DemoPicture();
    file->SetImageFromBitmap(picture.get());
    DrawBelow(synth, picturePanel, file);
  }

  CInstModuleGui* svgPanel = AddPanelModule(synth, module, panel, kViewsDemoSvgArea, "SVG");
  modules->Put(0, 0, svgPanel->GetParent());
  CInst* svg = CreatePrimitive(1185, &synth, svgPanel->GetParent(), 0, 0);
  if (svg) {
    AddToModule(svgPanel->GetParent(), svg, "SVG");
    // The stored record: size (text and its zero byte), then the text.
    const size_t size = sizeof(kDemoSvg);
    std::vector<uint8_t> record(4 + size);
    const uint32_t length = static_cast<uint32_t>(size);
    std::memcpy(record.data(), &length, 4);
    std::memcpy(record.data() + 4, kDemoSvg, size);
    ReplaceRecordTail(svg, 4, record);
    DrawBelow(synth, svgPanel, svg);
  }
}
