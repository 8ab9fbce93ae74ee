/*
 * Adds a bar that turns as the mouse is dragged, wired as two chains from the same panel. The view
 * runs from the panel through the rotate to the bar; the mouse runs from the area through the
 * drag, whose value becomes the rotate's angle and whose move event triggers a repaint. Constants
 * come from edit boxes that are filled by writing a record to memory and loading it back.
 */
#include "tools/twmkplugin/demos/ViewsDemoInput.h"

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
#include "tools/twmkplugin/demos/ViewsDemo.h"
#include "values/any/InstAllEdit.h"
#include "views/draw/InstDrawShapes.h"
#include "views/draw/InstDrawTransforms.h"
#include "views/input/InstMouseDrags.h"
#include "views/input/InstMouseEvents.h"
#include "views/draw/InstRedraw.h"

namespace {

// An edit box holding a value, loaded from the record it stores: its width, the property flags
// (none) and the value.
CInst* FloatBox(CSynth& synth, CInstCustom* module, float value) {
  // The box joins the module before its state is loaded; null here means that it could not be
  // made.
  CInst* box = AddDemoPrimitive(synth, module, CInstAllEdit::kFloatTypeId, 0, 0);
  if (!box) return nullptr;
  CMemFile file;
  {
    // The inner scope destroys the storing archive, which flushes its buffered bytes into the file
    // before the file is rewound and read. The record is 4 + 1 + 1 + 4 = 10 bytes.
    CArchive out(&file, CArchive::store);
    out << 6.0f << static_cast<uint8_t>(0) << static_cast<uint8_t>(0) << value;
  }
  file.Seek(0, CFile::begin);
  CArchive in(&file, CArchive::load);
  box->LoadState(in, in.GetFileVersion());
  return box;
}

// Works as FloatBox does, with a wider box and the value stored as a CString, whose archive form
// carries its own length.
CInst* TextBox(CSynth& synth, CInstCustom* module, const char* text) {
  CInst* box = AddDemoPrimitive(synth, module, CInstAllEdit::kStringTypeId, 0, 0);
  if (!box) return nullptr;
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    out << 10.0f << static_cast<uint8_t>(0) << static_cast<uint8_t>(0) << CString(text);
  }
  file.Seek(0, CFile::begin);
  CArchive in(&file, CArchive::load);
  box->LoadState(in, in.GetFileVersion());
  return box;
}

}  // namespace

void AddViewsDemoInput(CSynth& synth, CInstCustom* module, CDemoGrid* grid) {
  using namespace viewsdemo;
  // The first panel among the children is taken. Each pass overwrites the pointer, so it is null
  // after the loop if no child is a panel, and then nothing is added.
  CInstModuleGui* panel = nullptr;
  for (CInst* child : module->GetContents()->GetChildren())
    if ((panel = dynamic_cast<CInstModuleGui*>(child)) != nullptr) break;
  if (!panel) return;
  constexpr int kPanelView = 0;

  // Drawn: a black bar turned by the rotate.
  CInst* rotate = grid->Put(kUpperRow, kRotateColumn, AddDemoPrimitive(synth, module, 107, 0, 0));
  CInst* bar = grid->Put(kUpperRow, kBarColumn, AddDemoPrimitive(synth, module, 218, 0, 0));
  LinkDemo(module, panel, kPanelView, rotate, DrawRotatePins::In::kView);
  // The bar takes its view from the rotate and not from the panel; linked to the panel directly it
  // would not turn.
  LinkDemo(module, rotate, DrawRotatePins::Out::kView, bar, DrawFillPins::In::kView);
  // The centre is the middle of the bar: 8 + 8 / 2 = 12 and 29 + 2 / 2 = 30. At 90 degrees the bar
  // therefore covers x 11 to 13 and y 26 to 34, the full height of the mouse area. Both boxes
  // enter the grid only after the drag, so that they stand below it.
  CInst* centreX = FloatBox(synth, module, 12.0f);
  CInst* centreY = FloatBox(synth, module, 30.0f);
  LinkDemo(module, centreX, 0, rotate, DrawRotatePins::In::kCentreX);
  LinkDemo(module, centreY, 0, rotate, DrawRotatePins::In::kCentreY);
  LinkDemo(module, grid->Put(kUpperRow, kBarValueColumn, TextBox(synth, module, "8,29,8,2")), 0, bar,
       DrawFillPins::In::kArea);
  LinkDemo(module, grid->Put(kUpperRow, kBarValueColumn, TextBox(synth, module, "BLACK")), 0, bar, DrawFillPins::In::kColour);

  // Input: the mouse area's events drive the drag, whose value is the angle.
  CInst* invalidate = grid->Put(kLowerRow, kRotateColumn, AddDemoPrimitive(synth, module, 132, 0, 0));
  LinkDemo(module, panel, kPanelView, invalidate, DrawInvalidatePins::In::kView);
  CInst* area = grid->Put(kLowerRow, kAreaColumn, AddDemoPrimitive(synth, module, 65, 0, 0));
  CInst* drag = grid->Put(kLowerRow, kDragColumn, AddDemoPrimitive(synth, module, 110, 0, 0));
  // The rotate's centre below the drag, whose angle joins it there.
  grid->Put(kLowerRow, kDragColumn, centreX);
  grid->Put(kLowerRow, kDragColumn, centreY);
  LinkDemo(module, panel, kPanelView, area, MouseAreaPins::In::kView);
  LinkDemo(module, grid->Put(kLowerRow, kAreaValueColumn, TextBox(synth, module, "2,26,20,8")), 0, area,
       MouseAreaPins::In::kArea);
  LinkDemo(module, area, MouseAreaPins::Out::kMouse, drag, MouseDragAcuPins::In::kMouse);
  LinkDemo(module, grid->Put(kLowerRow, kAreaValueColumn, FloatBox(synth, module, 0.0f)), 0, drag,
       MouseDragAcuPins::In::kMinimum);
  LinkDemo(module, grid->Put(kLowerRow, kAreaValueColumn, FloatBox(synth, module, 90.0f)), 0, drag,
       MouseDragAcuPins::In::kMaximum);
  // With this scale a drag of 5 grid units gives 5 x 9 = 45 degrees, and the maximum of 90 is
  // reached at 10.
  LinkDemo(module, grid->Put(kLowerRow, kAreaValueColumn, FloatBox(synth, module, 9.0f)), 0, drag,
       MouseDragAcuPins::In::kScale);
  LinkDemo(module, drag, MouseDragAcuPins::Out::kValue, rotate, DrawRotatePins::In::kAngle);
  // This link is the only request for a repaint made here; the angle travels on the link before
  // it.
  LinkDemo(module, drag, MouseDragAcuPins::Out::kAfterMove, invalidate, DrawInvalidatePins::In::kTrigger);
}
