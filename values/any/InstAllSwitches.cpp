/*
 * Routes one value or trigger through five small components whose pins can take several types. The
 * L-switch, the select and the T-switch copy an input into the base class's holder with Sample,
 * and output pulls are answered from that copy. The trigger switch and the blocker hold nothing
 * and hand each pull to input 0 under the same id. Every constructor passes a fixed current type
 * id to its base and uses the requested id only to find an input type to fix. Saved state is read
 * in the order it was written, base class part first, because later fields can depend on the types
 * restored there.
 */
#include "values/any/InstAllSwitches.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/mfc/CArchive.h"
#include "values/support/FloatListSupport.h"

using namespace AllTypes;

namespace {

// A retired id and the type it fixes on input 0 (and on input 1 when both).
struct RetiredRow {
  int asked;
  int type;
  bool both;
};
// Asking for 97, for example, builds an L-switch with id 1054 whose input 0 is fixed to F. An id
// without a row, such as 1054 itself, fixes nothing.
const RetiredRow kLSwitchIds[] = {{93, I, false},  {97, F, false},  {125, S, false},  {404, C, false},
                                  {450, FA, false}, {1016, IA, false}, {1017, SA, false}};
const RetiredRow kSelectIds[] = {{94, S, true}, {101, F, true}, {293, I, true}};
const RetiredRow kTriggerSwitchIds[] = {{259, TR, false}};
const RetiredRow kBlockerIds[] = {{67, F, false}, {561, S, false}, {562, I, false}, {563, B, false}};
const RetiredRow kTSwitchIds[] = {{90, I, false},  {100, F, false},  {104, S, false}, {129, A, false},
                                  {496, FA, false}, {497, IA, false}, {498, SA, false}};

// The row count is deduced from the array, so a table can grow without a separate length. Null
// means the id has no row, which the constructors take as no type to fix; a found row lies in a
// static table and stays valid.
template <size_t N>
const RetiredRow* FindRetired(const RetiredRow (&rows)[N], int asked) {
  for (const RetiredRow& r : rows)
    if (r.asked == asked) return &r;
  return nullptr;
}

// Keeps the low 16 bits, so -1 becomes 65535 and 65536 becomes 0.
uint16_t U16(int v) { return static_cast<uint16_t>(v); }

}  // namespace

// --- L-switch --------------------------------------------------------------------------------

CInstAllLSwitch::CInstAllLSwitch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllHolding(1054, synth, parent, U16(x), U16(y)) {
  if (const RetiredRow* r = FindRetired(kLSwitchIds, typeId)) FixInput(AllLSwitchPins::In::kIn0, r->type);
}

// The rows are built on the first call and shared by all instances. Each lists the inputs and then
// the output, so {t, t, t} forces both inputs and the output to one type.
const AllTypeSignatureTable& CInstAllLSwitch::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = [] {
    AllTypeSignatureTable r;
    for (int t : {T, F, I, S, B, C, P, FN, SF, A, FA, IA, SA}) r.push_back({t, t, t});
    return r;
  }();
  return rows;
}
bool CInstAllLSwitch::CanChangeInputType(int i) { return i >= 0 && i < GetInputCount(); }

// A trigger is dropped when both its id and its input repeat the last accepted ones. If id 7
// arrives at input 0 and then at input 1, the second still switches over, so the input triggered
// last wins; id 7 at input 1 once more does nothing.
void CInstAllLSwitch::L2R_TriggerId(TriggerId id, int i) {
  const bool isNew = UpdateIfChanged(id, m_lastTriggerId);
  if ((!isNew && i == m_selectedInput) || m_sendGuard != 0) return;
  if (i != AllLSwitchPins::In::kIn0 && i != AllLSwitchPins::In::kIn1) return;
  m_selectedInput = static_cast<uint8_t>(i);
  Sample(i, id, true);
  // The input was sampled under the incoming id, but the output fires under a fresh one. Receivers
  // that pass each id on once would otherwise ignore the second of two switches made under one id.
  RefreshTriggerId(&id);
  // While the counter is raised, a trigger that loops back from the output into this switch is
  // rejected at the top of the method. The other branch leaves the counter alone, so there only
  // the id and input test applies.
  if (UsesStandardTriggerLimit()) {
    ++m_sendGuard;
    FireOutput(this, AllLSwitchPins::Out::kOut, id);
    --m_sendGuard;
  } else {
    FireOutput(this, AllLSwitchPins::Out::kOut, id);
  }
}

// A value already held is not sampled again, which is what latches it: a change at the selected
// input stays unseen until that input triggers.
void CInstAllLSwitch::PrepareValue(TriggerId id) {
  if (m_holder.GetKind() == AVK_None) Sample(m_selectedInput, id, true);
}

void CInstAllLSwitch::SaveState(CArchive& ar) {
  CInstAllHolding::SaveState(ar);
  ar << m_selectedInput;
}

void CInstAllLSwitch::LoadState(CArchive& ar, int version) {
  CInstAllHolding::LoadState(ar, version);
  uint8_t selected = 0;
  ar >> selected;
  m_selectedInput = selected ? 1 : 0;  // only the two inputs can be selected
  // Dropping the held value makes the next pull sample the restored input, instead of answering
  // with a value from before the load.
  m_holder.Release();
}

// --- Select ----------------------------------------------------------------------------------

CInstAllSelect::CInstAllSelect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllHolding(1057, synth, parent, U16(x), U16(y)) {
  // Both inputs are fixed, so id 101 gives F on A and on B.
  if (const RetiredRow* r = FindRetired(kSelectIds, typeId)) {
    FixInput(AllSelectPins::In::kA, r->type);
    FixInput(AllSelectPins::In::kB, r->type);
  }
}

const AllTypeSignatureTable& CInstAllSelect::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = [] {
    AllTypeSignatureTable r;
    // The third column is the selector, which is Boolean in every row; CanChangeInputType
    // therefore admits only inputs 0 and 1.
    for (int t : {T, F, I, S, B, C, A, FA, IA, SA}) r.push_back({t, t, B, t});
    return r;
  }();
  return rows;
}
bool CInstAllSelect::CanChangeInputType(int i) { return i >= 0 && i < 2; }

// Further pulls under the same id reuse the copy, so all readers of one id see the same choice. A
// missing selector counts as false and selects A.
void CInstAllSelect::PrepareValue(TriggerId id) {
  if (!UpdateIfChanged(id, m_lastPullId)) return;
  CConnectorIn* selector = GetInput(AllSelectPins::In::kSelector);
  const bool b = selector && selector->GetBoolean(id);
  Sample(b ? AllSelectPins::In::kB : AllSelectPins::In::kA, id);
}

// A trigger at A or B passes only if that input is selected. A selector trigger passes only when
// the Boolean differs from the one at the previous selector trigger: after false, a first true
// fires and a second true does not. Nothing is sampled here; PrepareValue does that when the
// output is pulled.
void CInstAllSelect::L2R_TriggerId(TriggerId id, int i) {
  CConnectorIn* selector = GetInput(AllSelectPins::In::kSelector);
  const bool b = selector && selector->GetBoolean(id);
  bool fire = false;
  if (i == AllSelectPins::In::kA) fire = !b;
  if (i == AllSelectPins::In::kB) fire = b;
  if (i == AllSelectPins::In::kSelector) fire = UpdateIfChanged(b, m_lastSelector);
  if (fire) FireOutput(this, AllSelectPins::Out::kOut, id);
}

void CInstAllSelect::SaveState(CArchive& ar) {
  CInstAllHolding::SaveState(ar);
  ar << static_cast<uint8_t>(m_lastSelector ? 1 : 0);
}

void CInstAllSelect::LoadState(CArchive& ar, int version) {
  // The base reads a version 148 file by its rules for 147. The selector byte follows in every
  // version.
  CInstAllHolding::LoadState(ar, version == 148 ? 147 : version);
  uint8_t selector = 0;
  ar >> selector;
  m_lastSelector = selector != 0;
}

// --- T-switch --------------------------------------------------------------------------------

CInstAllTSwitch::CInstAllTSwitch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllHolding(1053, synth, parent, U16(x), U16(y)) {
  if (const RetiredRow* r = FindRetired(kTSwitchIds, typeId)) FixInput(AllTSwitchPins::In::kValue, r->type);
}

const AllTypeSignatureTable& CInstAllTSwitch::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = [] {
    AllTypeSignatureTable r;
    for (int t : {T, F, I, S, B, C, P, FN, SF, A, FA, IA, SA}) r.push_back({t, TR, t});
    return r;
  }();
  return rows;
}
bool CInstAllTSwitch::CanChangeInputType(int i) { return i == AllTSwitchPins::In::kValue; }

// Arrivals at the value input are ignored. The value is read under the trigger's own id before
// that id is refreshed for the output.
void CInstAllTSwitch::L2R_TriggerId(TriggerId id, int i) {
  if (i != AllTSwitchPins::In::kSample) return;
  if (!Sample(AllTSwitchPins::In::kValue, id)) return;  // out of memory: dropped
  RefreshTriggerId(&id);
  FireOutput(this, AllTSwitchPins::Out::kOut, id);
}

void CInstAllTSwitch::SaveState(CArchive& ar) {
  CInstAllHolding::SaveState(ar);
  // The sample itself is stored, because the input may have changed since it was taken. LoadState
  // needs the input type to read it back, so the base part has to come first.
  m_holder.SaveValue(ar, InputType(AllTSwitchPins::In::kValue));
}

void CInstAllTSwitch::LoadState(CArchive& ar, int version) {
  // Versions 148 to 150 are read as 147, while 151 stays 151.
  const int read = version >= 148 && version <= 150 ? 147 : version;
  CInstAllHolding::LoadState(ar, read);
  const int type = InputType(AllTSwitchPins::In::kValue);
  // For an area, versions before 128 have no value to read here, so a zero area is held and the
  // archive is left untouched. Ensure must come first, as Get is dereferenced at once.
  if (type == A && read < 128) {
    m_holder.Ensure(type);
    *m_holder.Get<AreaValue>() = AreaValue(0.0f, 0.0f, 0.0f, 0.0f);
    return;
  }
  m_holder.LoadValue(ar, type);
}

// --- Pass-through ----------------------------------------------------------------------------

CInstAllPassThrough::CInstAllPassThrough(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstAllBase(typeId, synth, parent, x, y) {}

bool CInstAllPassThrough::CanChangeOutputType(int i) { return i >= 0 && i < GetOutputCount(); }

// Every getter below goes through this check. A pull of another kind than the output's type, or a
// missing input, yields null here, and the getter answers false, zero, an empty string or null
// without asking upstream.
CConnectorIn* CInstAllPassThrough::Source(int o, int type) { return OutputIs(o, type) ? GetInput(0) : nullptr; }

bool CInstAllPassThrough::R2L_GetBoolean(TriggerId id, int i) {
  CConnectorIn* in = Source(i, B);
  return in && in->GetBoolean(id);
}
int32_t CInstAllPassThrough::R2L_GetInt(TriggerId id, int i) {
  CConnectorIn* in = Source(i, I);
  return in ? in->GetInt(id) : 0;
}
float CInstAllPassThrough::R2L_GetFloat(TriggerId id, int i) {
  CConnectorIn* in = Source(i, F);
  return in ? in->GetFloat(id) : 0.0f;
}
CString CInstAllPassThrough::R2L_GetString(TriggerId id, int i) {
  CConnectorIn* in = Source(i, S);
  return in ? in->GetString(id) : CString();
}
// The pointer is handed on exactly as the input gave it; no copy is made here.
AreaValue* CInstAllPassThrough::R2L_GetArea(TriggerId id, int i) {
  CConnectorIn* in = Source(i, A);
  return in ? in->R2L_GetArea(id) : nullptr;
}
ARGBValue* CInstAllPassThrough::R2L_GetColor(TriggerId id, int i) {
  CConnectorIn* in = Source(i, C);
  return in ? in->GetColor(id) : nullptr;
}
Gdiplus::StringFormat* CInstAllPassThrough::R2L_GetStringFormat(TriggerId id, int i) {
  CConnectorIn* in = Source(i, CT_StringFormat);
  return in ? in->R2L_GetStringFormat(id) : nullptr;
}
Gdiplus::Pen* CInstAllPassThrough::R2L_GetPen(TriggerId id, float scale, int i) {
  CConnectorIn* in = Source(i, CT_Pen);
  return in ? in->R2L_GetPen(id, scale) : nullptr;
}
Gdiplus::Font* CInstAllPassThrough::R2L_GetFont(TriggerId id, float scale, int i) {
  CConnectorIn* in = Source(i, CT_Font);
  return in ? in->R2L_GetFont(id, scale) : nullptr;
}
Gdiplus::Bitmap* CInstAllPassThrough::R2L_GetBitmap(TriggerId id, int i) {
  CConnectorIn* in = Source(i, CT_Bitmap);
  return in ? in->GetBitmap(id) : nullptr;
}
IntArray* CInstAllPassThrough::R2L_GetIntArray(TriggerId id, int i) {
  CConnectorIn* in = Source(i, IA);
  return in ? in->GetIntArray(id) : nullptr;
}
FloatArray* CInstAllPassThrough::R2L_GetFloatArray(TriggerId id, int i) {
  CConnectorIn* in = Source(i, FA);
  return in ? in->GetFloatArray(id) : nullptr;
}
StringArray* CInstAllPassThrough::R2L_GetStringArray(TriggerId id, int i) {
  CConnectorIn* in = Source(i, SA);
  return in ? in->GetStringArray(id) : nullptr;
}

// --- Trigger switch and blocker --------------------------------------------------------------

CInstAllTriggerSwitch::CInstAllTriggerSwitch(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllPassThrough(1060, synth, parent, U16(x), U16(y)) {
  if (const RetiredRow* r = FindRetired(kTriggerSwitchIds, typeId)) FixInput(AllTriggerSwitchPins::In::kIn, r->type);
}

const AllTypeSignatureTable& CInstAllTriggerSwitch::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = [] {
    AllTypeSignatureTable r;
    for (int t : {T, TR, F, I, S, B, A, C, P, FN, SF, BM, FA, IA, SA})
      r.push_back({t, B, t});
    return r;
  }();
  return rows;
}
bool CInstAllTriggerSwitch::CanChangeInputType(int i) { return i == AllTriggerSwitchPins::In::kIn; }

// The gate is read at the moment a trigger arrives, and a missing gate counts as closed. A trigger
// at the switch input does nothing, so opening the gate does not send triggers stopped earlier.
// Pulls ignore the gate.
void CInstAllTriggerSwitch::L2R_TriggerId(TriggerId id, int i) {
  if (i != AllTriggerSwitchPins::In::kIn) return;
  CConnectorIn* gate = GetInput(AllTriggerSwitchPins::In::kSwitch);
  if (gate && gate->GetBoolean(id)) FireOutput(this, AllTriggerSwitchPins::Out::kOut, id);
}

CInstAllTriggerBlocker::CInstAllTriggerBlocker(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllPassThrough(1056, synth, parent, U16(x), U16(y)) {
  if (const RetiredRow* r = FindRetired(kBlockerIds, typeId)) FixInput(AllTriggerBlockerPins::In::kIn, r->type);
}

// TR has no row here, unlike in the trigger switch, since a bare trigger carries no value to pull.
const AllTypeSignatureTable& CInstAllTriggerBlocker::GetTypeSignatures() {
  static const AllTypeSignatureTable rows = [] {
    AllTypeSignatureTable r;
    for (int t : {T, F, I, S, B, A, C, P, FN, SF, BM, FA, IA, SA}) r.push_back({t, t});
    return r;
  }();
  return rows;
}
bool CInstAllTriggerBlocker::CanChangeInputType(int i) { return i >= 0 && i < GetInputCount(); }
