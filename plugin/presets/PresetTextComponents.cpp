/*
 * Lets a patch read a preset table text into its parameters, write one from them, or list the
 * parameter names in order. Each component acts on one trigger input, leaves its result in m_text
 * and then fires outputs; R2L_GetString hands m_text out when the text output is pulled. Reading
 * runs through ApplyAsUpdate because it changes stored values, while writing and listing run
 * directly.
 */
#include "plugin/presets/PresetTextComponents.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "platform/base/StringTable.h"
#include "engine/support/TextHelpers.h"
#include "plugin/presets/PresetBase.h"
#include "plugin/presets/PresetPins.h"

namespace {

namespace FromTextIn = PresetFromTextPins::In;
namespace FromTextOut = PresetFromTextPins::Out;
namespace ToTextIn = PresetToTextPins::In;
namespace ToTextOut = PresetToTextPins::Out;

}  // namespace

// --- Reading a table text ---------------------------------------------------------------------------

CInstPresetFromPlainText::CInstPresetFromPlainText(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetStorage(typeId, synth, parent, x, y) {
  AddMissingPins(this, Inputs(), Outputs(), {CT_String, CT_Int, CT_Boolean, CT_Trigger},
                 {CT_Preset, CT_String, CT_Trigger, CT_Trigger});
}

CString CInstPresetFromPlainText::R2L_GetString(TriggerId, int i) {
  return i == FromTextOut::kNames ? m_text : CString();
}

void CInstPresetFromPlainText::L2R_TriggerId(TriggerId, int i) {
  if (i != FromTextIn::kRead) return;
  // All inputs are read before ApplyAsUpdate, so the links are not followed while the audio lock
  // is held.
  CString text = ReadStringInput(FromTextIn::kText);
  const bool oneProgram = ReadBoolInput(FromTextIn::kOneProgram);
  const int32_t flags = ReadIntInput(FromTextIn::kUpdateFlags);
  // Set by the first lambda and read by the second, which runs later in the same call. Without an
  // engine the second does not run, so neither the done nor the failed output fires.
  bool ok = false;
  ApplyAsUpdate(
      flags,
      [&] {
        // Cleared before reading, so a malformed text leaves the names output empty.
        m_text.Empty();
        std::vector<CString> names;
        ok = ReadTableText(text, names, oneProgram);
        if (ok) JoinStrings(names, m_text, "\r\n");
        // The table text names no program to select, so the current one is selected again, now
        // with the new values.
        return FirstCurrentProgram();
      },
      [&] { FireOutput(ok ? FromTextOut::kDone : FromTextOut::kFailed, NewTriggerId()); });
}

// --- Writing a table text ---------------------------------------------------------------------------

CInstPresetToPlainText::CInstPresetToPlainText(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetStorage(typeId, synth, parent, x, y) {
  AddMissingPins(this, Inputs(), Outputs(), {CT_String, CT_Boolean, CT_Trigger}, {CT_Preset, CT_String, CT_Trigger});
}

CString CInstPresetToPlainText::R2L_GetString(TriggerId, int i) {
  return i == ToTextOut::kText ? m_text : CString();
}

void CInstPresetToPlainText::L2R_TriggerId(TriggerId, int i) {
  if (i != ToTextIn::kWrite) return;
  std::vector<CString> names;
  // Missing names are filled in when the table is written: "A,B" with three programs gives the
  // columns "A", "B" and "Program 2".
  SplitString(ReadStringInput(ToTextIn::kNames), names, ",", false, true);
  const bool oneProgram = ReadBoolInput(ToTextIn::kOneProgram);
  WriteTableText(m_text, names, oneProgram);
  // m_text is complete before either output fires, and the text output goes first, so its
  // listeners are up to date when done fires.
  FireOutput(ToTextOut::kText, NewTriggerId());
  FireOutput(ToTextOut::kDone, NewTriggerId());
}

// --- Listing the order ------------------------------------------------------------------------------

CInstPresetShowOrder::CInstPresetShowOrder(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstPresetStorage(typeId, synth, parent, x, y) {
  AddMissingPins(this, Inputs(), Outputs(), {CT_Boolean, CT_Trigger}, {CT_Preset, CT_String});
}

CString CInstPresetShowOrder::R2L_GetString(TriggerId, int i) {
  return i == PresetShowOrderPins::Out::kNames ? m_text : CString();
}

void CInstPresetShowOrder::L2R_TriggerId(TriggerId, int i) {
  if (i != PresetShowOrderPins::In::kList) return;
  // The list is a sorted copy, so listing changes nothing in the components.
  PresetList list;
  if (ReadBoolInput(PresetShowOrderPins::In::kIncludedFirst))
    GetPresetParametersIncludedFirst(list);
  else
    GetPresetParametersByOrder(list);
  m_text.Empty();
  for (CInstPresetBase* inst : list) {
    // The separator is added only once there is text, so the result never starts with a line
    // break.
    if (!m_text.IsEmpty()) m_text += "\r\n";
    m_text += inst->GetName();
  }
  FireOutput(PresetShowOrderPins::Out::kNames, NewTriggerId());
}
