/*
 * Reads export settings from the component's inputs at the moment a getter is called. Text and
 * Flag do the plain pulls, and the other methods turn raw input into a version text, an effect or
 * instrument choice, a sub-category index or a GUID. Nothing is cached, so two calls can differ
 * when an input changes between them.
 */
#include "values/system/InstVstPluginInfo.h"

#include "engine/component/ConnectorIn.h"
#include "engine/moduletypes/InstMHelp.h"
#include "platform/base/GuidText.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"
#include "values/support/StringListSupport.h"

namespace {

namespace VpiIn = VstPluginInfoPins::In;

// Bounds the search over indexes 0 to 25; the instrument fallback below must stay an index of the
// same table.
constexpr int kVst3SubCategoryCount = 26;
constexpr int kVst3Instrument = 19;

}  // namespace

CInstVstPluginInfo::CInstVstPluginInfo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// No incoming trigger supplies an id here, so each pull makes its own.
CString CInstVstPluginInfo::Text(int i) { return InputString(this, i, NewTriggerId()); }
bool CInstVstPluginInfo::Flag(int i) { return InputBoolean(this, i, NewTriggerId()); }

CString CInstVstPluginInfo::GetPluginName() { return Text(VpiIn::kName); }
CString CInstVstPluginInfo::GetVendor() { return Text(VpiIn::kVendor); }
CString CInstVstPluginInfo::GetVst2Id() { return Text(VpiIn::kVst2Id); }
CString CInstVstPluginInfo::GetEmail() { return Text(VpiIn::kEmail); }
CString CInstVstPluginInfo::GetUrl() { return Text(VpiIn::kUrl); }
CString CInstVstPluginInfo::GetOutputFolder() { return Text(VpiIn::kOutputFolder); }
bool CInstVstPluginInfo::GetHostEditorResizing() { return Flag(VpiIn::kHostEditorResizing); }
bool CInstVstPluginInfo::GetCreateWavetableFiles() { return Flag(VpiIn::kCreateWavetableFiles); }
bool CInstVstPluginInfo::GetEmbedDlls() { return Flag(VpiIn::kEmbedDlls); }

CString CInstVstPluginInfo::GetVersionText() {
  CConnectorIn* in = GetInput(VpiIn::kVersion);
  // The link test keeps "no version given" (empty text) apart from a linked input that yields 0
  // (text "0").
  if (!in || !in->HasLinks()) return CString();
  CString text;
  text.Format("%d", InputInt(this, VpiIn::kVersion, NewTriggerId()));
  return text;
}

// Find answers a negative number when the word is absent, so an empty category counts as an
// effect, while "My Instrument" does not.
bool CInstVstPluginInfo::IsEffect() {
  CString category = Text(VpiIn::kCategory);
  category.MakeLower();
  return category.Find("instrument") < 0;
}

int CInstVstPluginInfo::GetVst3CategoryIndex() {
  CString category = Text(VpiIn::kCategory);
  category.MakeLower();
  category.Trim();
  // A full match is tried first, with both sides lower-cased. Text that matches no entry falls
  // back on IsEffect, which pulls the category again.
  for (int index = 0; index < kVst3SubCategoryCount; ++index) {
    CString known = GetVst3SubCategoryText(index);
    known.MakeLower();
    if (known == category) return index;
  }
  return IsEffect() ? 0 : kVst3Instrument;
}

GUID CInstVstPluginInfo::GetVst3Guid() {
  CString text = Text(VpiIn::kVst3Guid);
  // The order matters: outer blanks hide the braces, and the braces hide inner blanks. " { X } "
  // is thus reduced to "X", and exactly one pair of braces is put back for parsing.
  text.TrimLeft(' ');
  text.TrimLeft('{');
  text.TrimLeft(' ');
  text.TrimRight(' ');
  text.TrimRight('}');
  text.TrimRight(' ');
  GUID guid;
  // A failed parse returns a fresh GUID, so whatever the parser left in guid does not get out.
  if (!ParseGuidText("{" + text + "}", guid)) return GUID();
  return guid;
}
