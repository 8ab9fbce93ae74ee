/*
 * Turns a user's DSP code text into a complete module. The text goes into the code component
 * first, because the boundaries are made from the connectors it has afterwards: a Mono boundary
 * for each stream input and output, except that the first input named samplerate gets the sample
 * rate component. The links follow once the boundaries are sorted, and the layout comes last. A
 * failure sets *error and returns null.
 */
#include "tools/twmkplugin/demos/DspDemo.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "dsp/translator/DspTranslator.h"
#include "dsp/component/InstStreamCode.h"
#include "codeedit/text/MultiLineStateData.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "tools/twmkplugin/DemoLayout.h"
#include "tools/twmkplugin/DemoSchematic.h"

namespace {

// A stream input of this name gets the host's sample rate instead of an audio input.
const char kSampleRateInput[] = "samplerate";

CString Numbered(const char* prefix, int n) {
  CString text;
  text.Format("%s %d", prefix, n);
  return text;
}

}  // namespace

CInstCustom* BuildDspModule(CSynth& synth, const CString& label, const CString& code, CString* error) {
  CInstCustom* top = synth.GetRootModule();
  auto* module = AddDemoChild(top, new CInstCustom(1, &synth, top, 10, 10), label);
  auto* component = dynamic_cast<CInstStreamCode*>(CreatePrimitive(kDspCodeId, &synth, module, 0, 0));
  if (!component) {
    *error = "the DSP code component is not available";
    return nullptr;
  }
  AddDemoChild(module, component, "Code");
  CMultiLineStateData state;
  state.text = code;
  component->SetStateData(&state);
  // The message is chosen from the most telling cause down: a translation that succeeded leaves
  // assembly as the failure, then comes the translator's own text, then the line where parsing
  // stopped, and a general message if none of these applies.
  if (component->HasError()) {
    // The component's translation was the process's last one: its verdict names the reason.
    if (!CDspTranslator::LastTranslateFailed())
      *error = "the code does not assemble";
    else if (!CDspTranslator::LastFailureText().IsEmpty())
      *error = "the code does not translate: " + CDspTranslator::LastFailureText();
    else if (CDspTranslator::LastParseStopLine() > 0)
      error->Format("line %d: the code does not parse from this line on", CDspTranslator::LastParseStopLine());
    else
      *error = "the code does not translate";
    return nullptr;
  }
  // Boundaries for the stream connectors, in declaration order (their order from top to bottom,
  // which the layout keeps); value inputs stay unlinked.
  int y = 2;
  std::vector<CInst*> left;
  std::vector<std::pair<CInstAllIn*, int>> inputs;
  CInst* rate = nullptr;
  int rateInput = -1;
  for (int i = 0; i < component->GetInputCount(); ++i) {
    if (!ConnectorTypeInGroup(component->GetInput(i)->GetDataType(), CTG_AllStreams)) continue;
    // Only the first input of this name is taken; rateInput is set by then, so a second one gets
    // an ordinary audio boundary.
    if (rateInput < 0 && component->GetInput(i)->GetName() == kSampleRateInput) {
      rate = CreatePrimitive(kSampleRateId, &synth, module, 1, static_cast<uint16_t>(y));
      if (!rate) {
        *error = "the sample rate component is not available";
        return nullptr;
      }
      left.push_back(AddDemoChild(module, rate, "Sample Rate"));
      rateInput = i;
      y += 4;
      continue;
    }
    // The number counts audio boundaries, not connectors. Stream inputs a, samplerate, b give "In
    // 1" at y 2, the sample rate at y 6 and "In 2" at y 10, while each pair keeps the connector
    // index for the link.
    const int n = static_cast<int>(inputs.size()) + 1;
    inputs.push_back({AddDemoChild(module, new CInstAllIn(kDemoMonoInputId, &synth, module, 1, static_cast<uint16_t>(y)),
                               Numbered("In", n)),
                      i});
    left.push_back(inputs.back().first);
    y += 4;
  }
  const int inputsEnd = y;
  std::vector<std::pair<CInstAllOut*, int>> outputs;
  std::vector<CInst*> right;
  y = 2;
  // Starts at 1 because output 0 is the code component's own and not a declared stream output.
  for (int o = 1; o < component->GetOutputCount(); ++o) {
    if (!ConnectorTypeInGroup(component->GetOutputAt(static_cast<int16_t>(o))->GetDataType(), CTG_AllStreams)) continue;
    const int n = static_cast<int>(outputs.size()) + 1;
    outputs.push_back({AddDemoChild(module, new CInstAllOut(kDemoMonoOutputId, &synth, module, 60, static_cast<uint16_t>(y)),
                                Numbered("Out", n)),
                       o});
    right.push_back(outputs.back().first);
    y += 4;
  }
  // MIDI after the audio boundaries of both sides, however many inputs the code declares.
  const auto midiY = static_cast<uint16_t>(std::max(inputsEnd, y));
  CInstAllIn* midiIn = AddDemoChild(module, new CInstAllIn(kDemoMidiInputId, &synth, module, 1, midiY), "MIDI In");
  CInstAllOut* midiOut = AddDemoChild(module, new CInstAllOut(kDemoMidiOutputId, &synth, module, 60, midiY), "MIDI Out");
  // The sort uses the positions given above, so it has to run before PlaceColumns moves the
  // components.
  module->SortBoundaryPrimitives();
  for (auto& [boundary, index] : inputs) module->LinkChildren(boundary, 0, component, index);
  if (rate) module->LinkChildren(rate, 0, component, rateInput);
  for (auto& [boundary, index] : outputs) module->LinkChildren(component, index, boundary, 0);
  module->LinkChildren(midiIn, 0, midiOut, 0);
  // The inputs left of the code component, its outputs right of it, MIDI below them all.
  const Gdiplus::RectF placed = PlaceColumns({left, {component}, right}, 0.0f, 0.0f);
  // Uses the bottom edge of the placed columns, which replaces the provisional midiY.
  PlaceMidiBelow(module, midiIn, midiOut, placed.Y + placed.Height);
  return module;
}
