#pragma once
// The module help component (type 170): placed directly inside a module, its one String input
// carries the module's help text, which the editor shows as the module's tooltip. Also the list
// of VST 3 sub-category texts shared by the VST 3 export and the plug-in information component.
#include "engine/component/Inst.h"

class CInstMHelp : public CInst {
 public:
  static constexpr int kTypeId = 170;

  CInstMHelp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  // Linking or unlinking its input does not fire it.
  bool TriggerOnLinkChange(int) override { return false; }

  // Input 0's text, every backslash-n pair turned into a line feed.
  CString GetHelpText();
};

// The sub-category text of a VST 3 export type (0..25); "Fx" for any other index.
CString GetVst3SubCategoryText(int index);
