/*
 * Adds a bar that turns when the user drags over an area of the panel. The panel's View passes
 * through the rotate to the bar, while a mouse area feeds its events to a drag, whose value
 * becomes the rotate's angle and whose after-move trigger causes the redraw. Text and float boxes
 * supply the constants. Add may answer null for a component that cannot be made, and Link then
 * does nothing, so the wiring carries on with what exists.
 */
#include "tools/twmkplugin/ViewsDemoInput.h"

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
#include "tools/twmkplugin/ViewsDemo.h"
#include "values/any/InstAllEdit.h"
#include "views/draw/InstDrawShapes.h"
#include "views/draw/InstDrawTransforms.h"
#include "views/input/InstMouseDrags.h"
#include "views/input/InstMouseEvents.h"
#include "views/draw/InstRedraw.h"

namespace {

CInst* Add(CSynth& synth, CInstCustom* module, int typeId, int x, int y) {
  CInst* inst = CreatePrimitive(typeId, &synth, module, x, y);
  if (inst) module->GetContents()->AddChild(inst);
  return inst;
}

// Checks both components and both connectors before linking, so callers can pass the result of Add
// straight in. Both ends are told of the new link afterwards.
void Link(CInstCustom* module, CInst* from, int output, CInst* to, int input) {
  if (!from || !to) return;
  CConnectorOut* out = from->GetOutputAt(static_cast<int16_t>(output));
  CConnectorIn* in = to->GetInput(input);
  if (!out || !in) return;
  module->LinkConnectors(out, in);
  out->OnLinksChanged();
  in->OnLinksChanged();
}

// An edit box holding a value, loaded from the record it stores: its width, the property flags
// (none) and the value.
CInst* FloatBox(CSynth& synth, CInstCustom* module, float value) {
  CInst* box = Add(synth, module, CInstAllEdit::kFloatTypeId, 0, 0);
  if (!box) return nullptr;
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    // The record has no field names, so order and width matter: a float, two single bytes and the
    // value. Without the casts each 0 would be stored as a four-byte int and shift the value.
    out << 6.0f << static_cast<uint8_t>(0) << static_cast<uint8_t>(0) << value;
  }
  // The inner block has ended the storing archive, which writes out what it still buffered. The
  // file position is then at the end, so it must go back to the start before loading.
  file.Seek(0, CFile::begin);
  CArchive in(&file, CArchive::load);
  box->LoadState(in, in.GetFileVersion());
  return box;
}

CInst* TextBox(CSynth& synth, CInstCustom* module, const char* text) {
  CInst* box = Add(synth, module, CInstAllEdit::kStringTypeId, 0, 0);
  if (!box) return nullptr;
  CMemFile file;
  {
    CArchive out(&file, CArchive::store);
    // The same layout as in FloatBox with a text as the value. The CString makes the archive store
    // the string itself with its length, which is the form the load expects.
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
  CInstModuleGui* panel = nullptr;
  // A failed cast sets panel back to null on each pass, so after the loop it is either the first
  // panel found or null.
  for (CInst* child : module->GetContents()->GetChildren())
    if ((panel = dynamic_cast<CInstModuleGui*>(child)) != nullptr) break;
  if (!panel) return;
  constexpr int kPanelView = 0;

  // Drawn: a black bar turned by the rotate.
  CInst* rotate = grid->Put(kUpperRow, kRotateColumn, Add(synth, module, 107, 0, 0));
  CInst* bar = grid->Put(kUpperRow, kBarColumn, Add(synth, module, 218, 0, 0));
  Link(module, panel, kPanelView, rotate, DrawRotatePins::In::kView);
  Link(module, rotate, DrawRotatePins::Out::kView, bar, DrawFillPins::In::kView);
  // The centre of the bar: its area "8,29,8,2" starts at 8, 29 and is 8 wide and 2 high, so the
  // centre is 8 + 8 / 2 = 12 and 29 + 2 / 2 = 30. Moving the bar means changing these two values
  // with it, or it swings around another point.
  CInst* centreX = FloatBox(synth, module, 12.0f);
  CInst* centreY = FloatBox(synth, module, 30.0f);
  Link(module, centreX, 0, rotate, DrawRotatePins::In::kCentreX);
  Link(module, centreY, 0, rotate, DrawRotatePins::In::kCentreY);
  Link(module, grid->Put(kUpperRow, kBarValueColumn, TextBox(synth, module, "8,29,8,2")), 0, bar,
       DrawFillPins::In::kArea);
  Link(module, grid->Put(kUpperRow, kBarValueColumn, TextBox(synth, module, "BLACK")), 0, bar, DrawFillPins::In::kColour);

  // Input: the mouse area's events drive the drag, whose value is the angle.
  CInst* invalidate = grid->Put(kLowerRow, kRotateColumn, Add(synth, module, 132, 0, 0));
  Link(module, panel, kPanelView, invalidate, DrawInvalidatePins::In::kView);
  CInst* area = grid->Put(kLowerRow, kAreaColumn, Add(synth, module, 65, 0, 0));
  CInst* drag = grid->Put(kLowerRow, kDragColumn, Add(synth, module, 110, 0, 0));
  // The rotate's centre below the drag, whose angle joins it there.
  grid->Put(kLowerRow, kDragColumn, centreX);
  grid->Put(kLowerRow, kDragColumn, centreY);
  Link(module, panel, kPanelView, area, MouseAreaPins::In::kView);
  // This area spans 2 to 22 across and 26 to 34 down, so it encloses the unturned bar.
  Link(module, grid->Put(kLowerRow, kAreaValueColumn, TextBox(synth, module, "2,26,20,8")), 0, area,
       MouseAreaPins::In::kArea);
  Link(module, area, MouseAreaPins::Out::kMouse, drag, MouseDragAcuPins::In::kMouse);
  Link(module, grid->Put(kLowerRow, kAreaValueColumn, FloatBox(synth, module, 0.0f)), 0, drag,
       MouseDragAcuPins::In::kMinimum);
  Link(module, grid->Put(kLowerRow, kAreaValueColumn, FloatBox(synth, module, 90.0f)), 0, drag,
       MouseDragAcuPins::In::kMaximum);
  Link(module, grid->Put(kLowerRow, kAreaValueColumn, FloatBox(synth, module, 9.0f)), 0, drag,
       MouseDragAcuPins::In::kScale);
  Link(module, drag, MouseDragAcuPins::Out::kValue, rotate, DrawRotatePins::In::kAngle);
  // The trigger comes after the move, so the redraw sees the new angle.
  Link(module, drag, MouseDragAcuPins::Out::kAfterMove, invalidate, DrawInvalidatePins::In::kTrigger);
}
