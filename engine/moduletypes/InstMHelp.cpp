/*
 * Implements the component that supplies a module's help text from its String input, and the
 * lookup of VST 3 sub-category texts by index. The two share no state.
 */
#include "engine/moduletypes/InstMHelp.h"

#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "platform/base/StringTable.h"

CInstMHelp::CInstMHelp(int, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(kTypeId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CString CInstMHelp::GetHelpText() {
  CConnectorIn* in = GetInput(ModuleHelpPins::In::kText);
  if (!in) return CString();
  const CString text = in->GetString(NewTriggerId());
  CString help;
  for (int k = 0; k < text.GetLength(); ++k) {
    // The length test keeps the look-ahead inside the text, so a lone backslash at the end is
    // copied as it is. The extra increment skips the n, which would otherwise appear after the
    // line feed.
    if (text[k] == '\\' && k + 1 < text.GetLength() && text[k + 1] == 'n') {
      help += '\n';
      ++k;
    } else {
      help += text[k];
    }
  }
  return help;
}

CString GetVst3SubCategoryText(int index) {
  static const char* const kTexts[] = {
      "Fx",
      "Fx|Analyzer",
      "Fx|Delay",
      "Fx|Distortion",
      "Fx|Dynamics",
      "Fx|EQ",
      "Fx|Filter",
      "Fx|Generator",
      "Fx|Instrument",
      "Fx|Instrument|External",
      "Fx|Mastering",
      "Fx|Modulation",
      "Fx|Network",
      "Fx|Pitch Shift",
      "Fx|Restoration",
      "Fx|Reverb",
      "Fx|Spatial",
      "Fx|Surround",
      "Fx|Tools",
      "Instrument",
      "Instrument|Drum",
      "Instrument|External",
      "Instrument|Piano",
      "Instrument|Sampler",
      "Instrument|Synth",
      "Instrument|Synth|Sampler",
  };
  // The upper bound must match the table's last index, 25 for its 26 texts; index 0 gets the first
  // text through this branch as well.
  if (index < 1 || index > 25) return kTexts[0];
  return kTexts[index];
}
