/*
 * Puts a scripted signal source into a demo module that already has a preset float and outputs
 * labelled "Out L" and "Out R". These are looked up first, so when one is missing the function
 * returns false before creating anything. The Ruby component and its bridge are then made and
 * linked between them. The panel parts go into the same grid before it is placed, so that a single
 * Place call lays out everything.
 */
#include "tools/twmkplugin/demos/RubyDemo.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "ruby/component/InstRubyEdit.h"
#include "ruby/bridges/InstRubyStreamBridges.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"
#include "tools/twmkplugin/demos/RubyDemoPanel.h"

namespace {

constexpr int kRubyToMonoId = 1033;

// Each event answers with a whole frame: a level of 0.25 gives 8192 samples of 0.25. The name
// 'frame' has to match the output name written in the record below.
constexpr const char* kDemoCode =
    "def event(i, v, t)\n"
    "  output 'frame', Frame.new(Array.new(8192, v))\n"
    "end\n";

// Returns the first child of the type in the module's child order; a null label accepts any label.
CInst* FindChild(CInstCustom* module, int typeId, const char* label) {
  for (CInst* child : module->GetContents()->GetChildren())
    if (child && child->GetTypeId() == typeId && (!label || child->GetLabel() == label)) return child;
  return nullptr;
}

// The Ruby component with its Float input "level" and Value output "frame", as a stored record
// gives them.
CInstRubyEdit* MakeRuby(CSynth& synth, CInstCustom* module) {
  auto* ruby = dynamic_cast<CInstRubyEdit*>(CreatePrimitive(CInstRubyEdit::kTypeId, &synth, module, 0, 0));
  if (!ruby) return nullptr;
  AddDemoChild(module, ruby, "Level to Frame");
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    // The two ones at the end count the inputs and outputs, and must agree with the connector
    // pairs written next.
    ar << CString(kDemoCode) << 24.0f << 10.0f << 3.0f << 0.5f << uint8_t{0} << int32_t{1} << int32_t{1};
    ar << static_cast<uint16_t>(CT_Float) << CString("level") << static_cast<uint16_t>(CT_Value) << CString("frame");
    ar << int32_t{0} << int32_t{0};
    // Closing flushes what the archive still buffers, so the data and length read below cover the
    // whole record.
    ar.Close();
  }
  CMemFile in(file.GetData(), file.GetLength());
  CArchive ar(&in, CArchive::load);
  ruby->LoadState(ar, CInstRubyEdit::kFileVersion);
  return ruby->HasError() ? nullptr : ruby;
}

}  // namespace

bool AddRubyDemo(CSynth& synth, CInstCustom* module) {
  CInst* level = FindChild(module, kPresetFloatId, nullptr);
  CInst* left = nullptr;
  CInst* right = nullptr;
  for (CInst* child : module->GetContents()->GetChildren()) {
    if (!child) continue;
    // There is no break, so if several children carry the same label the last one is used.
    if (child->GetLabel() == "Out L") left = child;
    if (child->GetLabel() == "Out R") right = child;
  }
  if (!level || !left || !right) return false;
  const Gdiplus::PointF origin = DemoPartOrigin(module);
  CInstRubyEdit* ruby = MakeRuby(synth, module);
  CInst* bridge = CreatePrimitive(kRubyToMonoId, &synth, module, 0, 0);
  if (!ruby || !bridge) {
    // The bridge has not been added to the module yet, so it is deleted here; deleting null does
    // nothing. The Ruby component was already added in MakeRuby and is left alone.
    delete bridge;
    return false;
  }
  AddDemoChild(module, bridge, "Frame to Mono");
  module->LinkChildren(level, 0, ruby, RubyEditPins::In::kFirst);
  module->LinkChildren(ruby, RubyEditPins::Out::kFirst, bridge, StreamRubyToMonoPins::In::kValue);
  module->LinkChildren(bridge, StreamRubyToMonoPins::Out::kStream, left, 0);
  module->LinkChildren(bridge, StreamRubyToMonoPins::Out::kStream, right, 0);
  // The script and its bridge on the upper row, the panel's drawing below them.
  CDemoGrid grid;
  grid.Put(kRubyDemoUpperRow, kRubyDemoScriptColumn, ruby);
  grid.Put(kRubyDemoUpperRow, kRubyDemoScriptColumn + 1, bridge);
  if (!AddRubyDemoPanel(synth, module, &grid)) return false;
  grid.Place(origin.X, origin.Y);
  PlaceOutputsRight(module);
  return true;
}
