#pragma once
// A data sheet describing the plug-in or application a schematic will be exported as. It fires
// nothing and stores nothing; the export dialogs read its inputs on demand.
#include "engine/component/Inst.h"
#include "platform/base/Guid.h"

namespace VstPluginInfoPins {
namespace In {
enum : int {
  kCategory,
  kName,
  kVendor,
  kVersion,
  kVst2Id,
  kVst3Guid,
  kEmail,
  kUrl,
  kHostEditorResizing,
  kCreateWavetableFiles,
  kEmbedDlls,
  kOutputFolder,
};
}
}

class CInstVstPluginInfo : public CInst {
 public:
  CInstVstPluginInfo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetPluginName();
  CString GetVendor();
  CString GetVst2Id();
  CString GetEmail();
  CString GetUrl();
  CString GetOutputFolder();
  bool GetHostEditorResizing();
  bool GetCreateWavetableFiles();
  bool GetEmbedDlls();
  // Empty while the version input has no link; else its number in decimal.
  CString GetVersionText();
  // True unless the category, lower-cased, contains "instrument".
  bool IsEffect();
  // The VST 3 sub-category whose text equals the trimmed category (letter case ignored); else 19
  // ("Instrument") for an instrument and 0 ("Fx") for an effect.
  int GetVst3CategoryIndex();
  // The class id text without blanks and braces around it, read as a GUID; all zero when it is
  // not one.
  GUID GetVst3Guid();

 private:
  CString Text(int i);
  bool Flag(int i);
};
