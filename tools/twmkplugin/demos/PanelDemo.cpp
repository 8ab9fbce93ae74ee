#include "tools/twmkplugin/demos/PanelDemo.h"

#include "catalogue/PrimitiveFactory.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"
#include "values/any/InstAllEdit.h"
#include "values/logic/InstCounters.h"
#include "values/routing/InstSelector.h"
#include "views/draw/InstDrawShapes.h"
#include "views/draw/InstDrawText.h"
#include "views/input/InstMouseEvents.h"
#include "views/draw/InstRedraw.h"

namespace {

constexpr int kFillRoundRectId = 53;
constexpr int kDrawTextId = 96;
constexpr int kMouseAreaId = 65;
constexpr int kLeftPressId = 89;
constexpr int kInvalidateId = 132;
constexpr int kUpDownCounterId = 257;
constexpr int kSelectorId = 137;
constexpr int kRecordVersion = 161;

// Loads a component from the record it stores.
template <typename Write>
void LoadRecord(CInst* inst, Write write) {
  if (!inst) return;
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    out.SetFileVersion(kRecordVersion);
    write(out);
    out.Close();
  }
  file.Seek(0, CFile::begin);
  CArchive in(&file, CArchive::load);
  in.SetFileVersion(kRecordVersion);
  inst->LoadState(in, kRecordVersion);
}

// A text box holding a constant text (areas are written "x,y,width,height", colours by name).
CInst* Text(CSynth& synth, CInstCustom* module, const char* text) {
  CInst* box = AddDemoPrimitive(synth, module, CInstAllEdit::kStringTypeId, 0, 0);
  LoadRecord(box, [&](CArchive& ar) { ar << 10.0f << static_cast<uint8_t>(0) << static_cast<uint8_t>(0) << CString(text); });
  return box;
}

// A selector choosing between two constant texts by the index on its input 0; the texts go into
// the grid cell given, the selector into the one after it.
CInst* Choice(CSynth& synth, CInstCustom* module, CDemoGrid* grid, int row, int column, const char* first,
              const char* second) {
  CInst* selector = AddDemoPrimitive(synth, module, kSelectorId, 0, 0);
  LinkDemo(module, grid->Put(row, column, Text(synth, module, first)), 0, selector, 1);
  LinkDemo(module, grid->Put(row, column, Text(synth, module, second)), 0, selector, 2);
  return grid->Put(row, column + 1, selector);
}

}  // namespace

void AddPanelFrame(CSynth& synth, CInstCustom* module) {
  auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, &synth, module, 0, 0);
  module->GetContents()->AddChild(panel);
  panel->SetViewRect(false, Gdiplus::RectF(0.0f, 0.0f, kPanelDemoWidth, kPanelDemoHeight));
  // The editor zoom is the zoom of the module's parent.
  synth.GetRootModule()->SetZoom(kPanelDemoZoom);
}

void AddPanelDemo(CSynth& synth, CInstCustom* module) {
  const Gdiplus::PointF origin = DemoPartOrigin(module);
  AddPanelFrame(synth, module);
  CInstModuleGui* panel = nullptr;
  for (CInst* child : module->GetContents()->GetChildren())
    if ((panel = dynamic_cast<CInstModuleGui*>(child)) != nullptr) break;
  if (!panel) return;
  constexpr int kPanelView = 0;
  // One row per drawing, its values left of it; the texts a selector chooses from left of the
  // selector. The panel stands in a column of its own before the drawings, so its view runs down
  // beside them; the state, which the press steps, below the choices.
  enum Column { kChoices, kValues, kPanel, kDrawings, kPress };
  CDemoGrid grid;
  grid.Put(0, kPanel, panel);

  // The state: an up-and-down counter between 0 and 1 (mode 2) that each click steps, so it
  // turns 0, 1, 0 ... Stored: count, direction, maximum, minimum, mode, reset value.
  CInst* state = AddDemoPrimitive(synth, module, kUpDownCounterId, 0, 0);
  LoadRecord(state, [](CArchive& ar) {
    ar << int32_t{0} << static_cast<uint8_t>(1) << int32_t{1} << int32_t{0} << int32_t{2} << int32_t{0};
  });

  // Drawn: the label above the switch, the switch's body in the colour of its state and the
  // state's name on it.
  CInst* label = grid.Put(0, kDrawings, AddDemoPrimitive(synth, module, kDrawTextId, 0, 0));
  LinkDemo(module, panel, kPanelView, label, DrawTextPins::In::kView);
  LinkDemo(module, grid.Put(0, kValues, Text(synth, module, "4,4,12,3")), 0, label, DrawTextPins::In::kArea);
  LinkDemo(module, grid.Put(0, kValues, Text(synth, module, "BLACK")), 0, label, DrawTextPins::In::kColour);
  LinkDemo(module, grid.Put(0, kValues, Text(synth, module, "Bypass")), 0, label, DrawTextPins::In::kText);

  CInst* body = grid.Put(1, kDrawings, AddDemoPrimitive(synth, module, kFillRoundRectId, 0, 0));
  LinkDemo(module, panel, kPanelView, body, FillRoundRectPins::In::kView);
  LinkDemo(module, grid.Put(1, kValues, Text(synth, module, "4,8,12,6")), 0, body, FillRoundRectPins::In::kArea);
  CInst* colour = Choice(synth, module, &grid, 1, kChoices, "GREY", "(255:30:150:60)");
  LinkDemo(module, state, CounterUpDownPins::Out::kCount, colour, 0);
  LinkDemo(module, colour, 0, body, FillRoundRectPins::In::kColour);

  CInst* name = grid.Put(2, kDrawings, AddDemoPrimitive(synth, module, kDrawTextId, 0, 0));
  LinkDemo(module, panel, kPanelView, name, DrawTextPins::In::kView);
  LinkDemo(module, grid.Put(2, kValues, Text(synth, module, "4,8,12,6")), 0, name, DrawTextPins::In::kArea);
  LinkDemo(module, grid.Put(2, kValues, Text(synth, module, "WHITE")), 0, name, DrawTextPins::In::kColour);
  CInst* word = Choice(synth, module, &grid, 2, kChoices, "Off", "On");
  LinkDemo(module, state, CounterUpDownPins::Out::kCount, word, 0);
  LinkDemo(module, word, 0, name, DrawTextPins::In::kText);

  // Input: every left press inside the switch steps the state, which repaints the panel (the
  // second press of a quick pair arrives as a press too, before its double click).
  CInst* area = grid.Put(3, kDrawings, AddDemoPrimitive(synth, module, kMouseAreaId, 0, 0));
  LinkDemo(module, panel, kPanelView, area, MouseAreaPins::In::kView);
  LinkDemo(module, grid.Put(3, kValues, Text(synth, module, "4,8,12,6")), 0, area, MouseAreaPins::In::kArea);
  CInst* press = grid.Put(3, kPress, AddDemoPrimitive(synth, module, kLeftPressId, 0, 0));
  LinkDemo(module, area, MouseAreaPins::Out::kMouse, press, MouseClickPins::In::kMouse);
  LinkDemo(module, press, MouseClickPins::Out::kTrigger, state, CounterUpDownPins::In::kStep);
  CInst* repaint = grid.Put(4, kDrawings, AddDemoPrimitive(synth, module, kInvalidateId, 0, 0));
  LinkDemo(module, panel, kPanelView, repaint, DrawInvalidatePins::In::kView);
  LinkDemo(module, state, CounterUpDownPins::Out::kCount, repaint, DrawInvalidatePins::In::kTrigger);
  grid.Put(4, kChoices, state);
  grid.Place(origin.X, origin.Y);
  PlaceOutputsRight(module);
}
