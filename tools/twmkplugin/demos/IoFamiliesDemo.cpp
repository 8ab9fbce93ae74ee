/*
 * Adds one component from each of seven input/output families to the module and links their
 * triggers to a single after-load component. A table supplies the type id, label and trigger
 * input, and the HTTP download alone also needs a URL. Components are collected in a grid during
 * the loop and placed together at the end.
 */
#include "tools/twmkplugin/demos/IoFamiliesDemo.h"

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "engine/modules/InstCustom.h"
#include "engine/synth/Synth.h"
#include "io/gameinput/InstGameControllers.h"
#include "io/hid/InstHID.h"
#include "io/media/InstVlcAudioStreamIn.h"
#include "io/net/InstHttpGet.h"
#include "io/serial/InstDMX.h"
#include "io/vision/InstWebCam.h"
#include "io/wii/InstWiiRemotes.h"
#include "plugin/presets/PresetString.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"

namespace {

constexpr int kHttpGetId = 653;

// One family's component: its stored type id, label, and the input the after-load trigger reaches.
struct FamilyPart {
  int typeId;
  const char* label;
  int trigger;
};

// The order here is the order of the grid rows, from 0 for the first entry to 6 for the last.
const FamilyPart kParts[] = {
    {603, "VLC audio", VlcAudioPins::In::kPlay},
    {kHttpGetId, "HTTP download", HttpGetPins::In::kStart},
    {1092, "Game controllers", JoystickListPins::In::kRefresh},
    {1065, "HID device", HidPins::In::kRefresh},
    {1064, "DMX output", DmxPins::In::kOpen},
    {583, "Wii remote", WiimotePins::In::kConnect},
    {648, "Web camera", WebCamPins::In::kOpen},
};

}  // namespace

// A false result can come partway through, and the components added until then stay in the module
// unplaced.
bool AddIoFamiliesDemo(CSynth& synth, CInstCustom* module) {
  if (!module) return false;
  CInst* loaded = CreatePrimitive(kAfterLoadId, &synth, module, 0, 0);
  if (!loaded) return false;
  AddDemoChild(module, loaded, "After load");
  CDemoGrid grid;
  grid.Put(0, 0, loaded);
  // The download's URL: a port on this machine that nothing serves, so a present library fails
  // fast and quietly.
  CInstPresetString* url = AddConstantText(synth, module, "URL", "http://127.0.0.1:9/", kDemoProgramNames.size());
  if (!url) return false;
  int row = 0;
  for (const FamilyPart& part : kParts) {
    CInst* component = CreatePrimitive(part.typeId, &synth, module, 0, 0);
    if (!component) return false;
    AddDemoChild(module, component, part.label);
    if (part.typeId == kHttpGetId) {
      module->LinkChildren(url, 0, component, HttpGetPins::In::kUrl);
      // The URL shares the row of the component it feeds, one column to the left: row 1, as the
      // download is the second entry.
      grid.Put(row, 1, url);
    }
    module->LinkChildren(loaded, AfterLoadPins::Out::kLoaded, component, part.trigger);
    grid.Put(row++, 2, component);
  }
  const Gdiplus::PointF origin = DemoPartOrigin(module);
  grid.Place(origin.X, origin.Y);
  // Runs after Place, when the new components have their final positions.
  PlaceOutputsRight(module);
  return true;
}
