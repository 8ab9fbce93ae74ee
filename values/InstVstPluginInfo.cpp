/*
 * Reads the description of a plugin from a component's inputs and turns the texts into the forms
 * its callers need. The getters hold no copy: each call reads the input again under a new trigger
 * id. Most pass a text or flag straight on through Text and Flag, while version, category and GUID
 * are interpreted. Input that cannot be interpreted leads to a fallback value, not an error.
 */
#include "values/InstVstPluginInfo.h"

#include "engine/links/ConnectorIn.h"
#include "engine/modules/InstMHelp.h"
#include "platform/base/StringTable.h"
#include "values/FloatListSupport.h"
#include "values/StringListSupport.h"

namespace {

namespace VpiIn = VstPluginInfoPins::In;

constexpr int kVst3SubCategoryCount = 26;
// Index into the list behind GetVst3SubCategoryText, so it has to move along if that list is
// reordered.
constexpr int kVst3Instrument = 19;

// The value 0 to 15 of a hex digit in either case, or -1 for another character, which the parser
// takes as a failure.
int GuidHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// guid is written only after the whole text has passed, so on false it keeps its former content.
bool ParseRegistryGuid(const CString& text, GUID& guid) {
  const std::string& s = text.str();
  // {8-4-4-4-12}: 38 characters, dashes at 9, 14, 19 and 24.
  if (s.size() != 38 || s.front() != '{' || s.back() != '}') return false;
  uint8_t bytes[16];
  int count = 0;
  for (size_t at = 1; at < 37;) {
    // Steps over the dashes. The groups between them have even lengths, so the pairs read below
    // never straddle a dash, and the last pair is at 35 and 36, just before the closing brace.
    if (at == 9 || at == 14 || at == 19 || at == 24) {
      if (s[at] != '-') return false;
      ++at;
      continue;
    }
    const int high = GuidHexDigit(s[at]);
    const int low = GuidHexDigit(s[at + 1]);
    if (high < 0 || low < 0 || count >= 16) return false;
    // The first digit is the high half: "A" and "f" give 0xAF.
    bytes[count++] = static_cast<uint8_t>(high << 4 | low);
    at += 2;
  }
  if (count != 16) return false;
  // The text shows the first three fields most significant digit first, so they are put together
  // by value whatever the machine's byte order: 00112233-4455 gives Data1 0x00112233 and Data2
  // 0x4455.
  guid.Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
               static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
  guid.Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
  guid.Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
  for (int k = 0; k < 8; ++k) guid.Data4[k] = bytes[8 + k];
  return true;
}

CInstVstPluginInfo::CInstVstPluginInfo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CString CInstVstPluginInfo::GetTypeName() { return LoadResString(26006).c_str(); }
CString CInstVstPluginInfo::GetTypeHelp() { return LoadResString(26008).c_str(); }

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
  // An unlinked version input gives an empty text; without this test it would look the same as a
  // version of 0.
  if (!in || !in->HasLinks()) return CString();
  CString text;
  text.Format("%d", InputInt(this, VpiIn::kVersion, NewTriggerId()));
  return text;
}

bool CInstVstPluginInfo::IsEffect() {
  CString category = Text(VpiIn::kCategory);
  category.MakeLower();
  // Looks for the word anywhere and in any case, so "Instrument|Synth" is not an effect, while an
  // empty category is.
  return category.Find("instrument") < 0;
}

// Unlike IsEffect, this needs the whole category to match a known one, ignoring case and
// surrounding space; the first match wins.
int CInstVstPluginInfo::GetVst3CategoryIndex() {
  CString category = Text(VpiIn::kCategory);
  category.MakeLower();
  category.Trim();
  for (int index = 0; index < kVst3SubCategoryCount; ++index) {
    CString known = GetVst3SubCategoryText(index);
    known.MakeLower();
    if (known == category) return index;
  }
  // An unknown category still keeps its kind: index 0 for an effect, 19 when the text mentions an
  // instrument.
  return IsEffect() ? 0 : kVst3Instrument;
}

// Braces and spaces around the text are optional: both are stripped, with spaces trimmed outside
// and inside the braces, and one pair of braces is put back because ParseRegistryGuid insists on
// it. Text that still does not parse gives GUID().
GUID CInstVstPluginInfo::GetVst3Guid() {
  CString text = Text(VpiIn::kVst3Guid);
  text.TrimLeft(' ');
  text.TrimLeft('{');
  text.TrimLeft(' ');
  text.TrimRight(' ');
  text.TrimRight('}');
  text.TrimRight(' ');
  GUID guid;
  if (!ParseRegistryGuid("{" + text + "}", guid)) return GUID();
  return guid;
}
