/*
 * Adds a front panel, a white background, a scripted component and a filled rectangle to a module,
 * and links them so that the script decides where the rectangle lies and what colour it has. The
 * script component is created by writing a record into memory and loading it back, which gives it
 * its code and connectors together. Positions are only entered in the caller's grid; the caller
 * has to place the grid afterwards.
 */
#include "tools/twmkplugin/demos/RubyDemoPanel.h"

#include <string>
#include <utility>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "ruby/component/InstRubyEdit.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"
#include "tools/twmkplugin/demos/RubyDemoDrawing.h"
#include "views/draw/InstBackgroundColor.h"
#include "views/draw/InstDrawShapes.h"

namespace rubydemopanel {

constexpr int kFillRectId = 218;
constexpr int kBackgroundId = 1055;
// The front panel's View output.
constexpr int kPanelView = 0;

// Spot's connectors, in the order of its stored record.
namespace SpotPins {
namespace In { enum : int { kView }; }
namespace Out { enum : int { kView, kSpot, kColour }; }
}  // namespace SpotPins

// Spot's input handling: the whole panel answers the mouse; a left press places the square.
constexpr const char* kSpotMouse =
    "def isInMousePoint(i, x, y)\n"
    "  true\n"
    "end\n"
    "def mouseCursor(i, x, y)\n"
    "  'handpointer'\n"
    "end\n"
    "def mouseLDown(i, x, y)\n"
    "  output 'colour', Color.new(255, 0, 255)\n"
    "  output 'spot', [x.floor, y.floor, 2, 2]\n"
    "  redraw\n"
    "  true\n"
    "end\n";

// A Ruby component loaded from the record a schematic stores: code, size, pane, flags, then the
// connectors (type and name), inputs first.
CInstRubyEdit* MakeRubyComponent(CSynth& synth, CInstCustom* module, const char* label,
                                 const std::string& code, const std::vector<std::pair<int, const char*>>& ins,
                                 const std::vector<std::pair<int, const char*>>& outs) {
  auto* ruby = dynamic_cast<CInstRubyEdit*>(CreatePrimitive(CInstRubyEdit::kTypeId, &synth, module, 0, 0));
  if (!ruby) return nullptr;
  AddDemoChild(module, ruby, label);
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    ar << CString(code.c_str()) << 24.0f << 10.0f << 3.0f << 0.5f << uint8_t{0};
    // The counts come before the connectors and are taken from the lists, so they always agree
    // with the pairs that follow. Spot writes 1 and 3.
    ar << static_cast<int32_t>(ins.size()) << static_cast<int32_t>(outs.size());
    // The order of the lists becomes the connector numbering, so the lists given for Spot must
    // stay in step with the SpotPins enums.
    for (const auto& [type, name] : ins) ar << static_cast<uint16_t>(type) << CString(name);
    for (const auto& [type, name] : outs) ar << static_cast<uint16_t>(type) << CString(name);
    ar << int32_t{0} << int32_t{0};
    // The archive is closed before the file's data and length are read, because it may still hold
    // buffered bytes.
    ar.Close();
  }
  CMemFile in(file.GetData(), file.GetLength());
  CArchive ar(&in, CArchive::load);
  ruby->LoadState(ar, CInstRubyEdit::kFileVersion);
  // A component that reports an error after loading is returned as null, so the caller treats it
  // like one that could not be created.
  return ruby->HasError() ? nullptr : ruby;
}

}  // namespace rubydemopanel

// Returns false when the background, Spot or the square cannot be made; the grid is then untouched
// and nothing is linked. The grid pointer is used without a test, so it must not be null.
bool AddRubyDemoPanel(CSynth& synth, CInstCustom* module, CDemoGrid* grid) {
  using namespace rubydemopanel;
  auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, &synth, module, 0, 0);
  module->GetContents()->AddChild(panel);
  panel->SetViewRect(false, Gdiplus::RectF(0.0f, 0.0f, kRubyDemoPanelWidth, kRubyDemoPanelHeight));
  // The editor zoom is the zoom of the module's parent.
  synth.GetRootModule()->SetZoom(kRubyDemoPanelZoom);
  auto* background = dynamic_cast<CInstBackgroundColor*>(AddDemoPrimitive(synth, module, kBackgroundId, 0, 0));
  // All four bytes are 255, which is fully opaque white whatever the order of the channels.
  if (background) background->SetColor(0xFFFFFFFFu);

  // The mouse methods and the draw method are joined into one script. The first text ends with a
  // newline, so "def draw" starts on a line of its own.
  CInstRubyEdit* spot = MakeRubyComponent(synth, module, "Spot", std::string(kSpotMouse) + RubyDemoSpotDraw(),
                                          {{CT_View, "view"}}, {{CT_View, "view"}, {CT_Area, "spot"}, {CT_Colour, "colour"}});
  CInst* square = AddDemoPrimitive(synth, module, kFillRectId, 0, 0);
  if (!background || !spot || !square) return false;
  grid->Put(kRubyDemoLowerRow, kRubyDemoScriptColumn - 1, panel);
  // The background goes into the panel's cell after the panel, which puts it below the panel in
  // the layout.
  grid->Put(kRubyDemoLowerRow, kRubyDemoScriptColumn - 1, background);
  grid->Put(kRubyDemoLowerRow, kRubyDemoScriptColumn, spot);
  grid->Put(kRubyDemoLowerRow, kRubyDemoScriptColumn + 1, square);
  module->LinkChildren(panel, kPanelView, spot, SpotPins::In::kView);
  module->LinkChildren(spot, SpotPins::Out::kView, square, DrawFillPins::In::kView);
  // The script rounds the click down to whole grid units and adds a size of 2 by 2: a press at x
  // 10.7, y 5.2 sends the area [10, 5, 2, 2].
  module->LinkChildren(spot, SpotPins::Out::kSpot, square, DrawFillPins::In::kArea);
  module->LinkChildren(spot, SpotPins::Out::kColour, square, DrawFillPins::In::kColour);
  return true;
}
