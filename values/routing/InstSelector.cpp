/*
 * Routes one of several value inputs to a single output, chosen by a clamped 0-based index read
 * from input 0. Pulls from the output side re-read the index and go to the selected input; notices
 * from the input side reach the output only when they arrive at that input. Stream passes differ:
 * allocation and data set-up visit every value input, while code comes from the selected one
 * alone. The stored selection is shared by both directions, and stored ids keep a pass from
 * running twice. Linking grows or trims the inputs and settles the one data type they share.
 */
#include "values/routing/InstSelector.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/support/SoundContext.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Pen.h"
#include "engine/core/EngineServices.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"
#include "values/support/FloatListSupport.h"
#include "values/support/GrowingBody.h"
#include "values/any/InstAllBase.h"

namespace {

// Input k sits at pin y 2k + 3; the sheet's pin grid ends at 1020 units.
constexpr int kMaxInputs = (1020 - 3) / 2 + 1;
// Input 0 carries the index, so the value with index n sits at input n + 1; that is the source of
// every m_selected + 1 below.
constexpr int kIndexInput = 0;
constexpr int kOutput = 0;

// A null connector counts as unlinked.
bool HasLinks(const CConnectorBase* c) { return c && !c->GetLinks().empty(); }

}  // namespace

// The first argument goes unused; the base gets a constant in its place. CT_Template as common
// type means that no type has been picked yet, so the first typed link may set it.
CInstSelector::CInstSelector(int, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(137, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)), m_commonType(CT_Template) {}

CInstSelector::~CInstSelector() = default;

// Pulls the index with the caller's id and stores it clamped; the result says whether the
// selection moved, which callers use to decide on notices downstream.
bool CInstSelector::UpdateSelection(TriggerId id) {
  CConnectorIn* index = GetInput(kIndexInput);
  const int32_t wanted = index ? index->GetInt(id) : 0;
  // The index input and the trailing spare are not selectable. Five inputs hold three values, so
  // last is 5 - 3 = 2, and an index of 9 selects 2, which is input 3. With only two inputs the
  // difference is -1; the max lifts it to 0, because std::clamp needs an upper bound not below the
  // lower one.
  const int32_t last = std::max(GetInputCount() - 3, 0);
  const int32_t clamped = std::clamp(wanted, 0, last);
  if (!UpdateIfChanged(clamped, m_selected)) return false;
  // The drawn selection line moved: repaint when the schematic window shows this module.
  IEngineServices* engine = GetEngine();
  if (engine && IsInCurrentModule()) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
  return true;
}

// Refreshes the selection before looking up the input, so a pull never uses an outdated index. The
// result may be null, and callers then answer a default.
CConnectorIn* CInstSelector::Selected(TriggerId id) {
  UpdateSelection(id);
  return GetInput(m_selected + 1);
}

CRouterPins::List<CConnectorIn> CInstSelector::ValueInputs() { return {Inputs(), this, 0}; }

// Without spares, a new input is added past the last one, up to kMaxInputs. With spares in the
// pool, removed connectors are brought back instead of new ones being made, which keeps the links
// they hold.
void CInstSelector::GrowInputs() {
  auto inputs = ValueInputs();
  if (!m_pins.HasSpares()) {
    if (GetInputCount() >= 2) CRouterPins::GrowPastLast(inputs, m_commonType, false, kMaxInputs);
    return;
  }
  // Spares that regained links (undo) come back, last removed first.
  m_pins.Restore(inputs, m_pins.SpareCount() - m_pins.LinkedEarliestSpares(), m_commonType);
}

void CInstSelector::TrimInputs() {
  auto inputs = ValueInputs();
  m_pins.TrimUnlinkedTail(inputs, 3);
}

// Starts at 1 because the index input keeps its own type. The trailing spare is typed along with
// the rest, which is why some callers set it back to template afterwards.
void CInstSelector::ApplyCommonType() {
  for (int k = 1; k < GetInputCount(); ++k) GetInputs()[static_cast<size_t>(k)]->SetDataType(m_commonType);
  if (GetOutputCount() > 0) {
    GetOutputs()[kOutput]->SetDataType(m_commonType);
    // Only the x offset is fixed, at 6; the pin keeps its y.
    GetOutputs()[kOutput]->SetPinOffset(6, GetOutputs()[kOutput]->GetPinY());
  }
}

// Forgets the type once a single value input is left and neither it nor the output is linked, so
// the next link can pick another. A link on the index input does not hold the type.
void CInstSelector::ReleaseTypeWhenEmpty() {
  if (GetInputCount() == 2 && !HasLinks(GetInputs()[1]) && GetOutputCount() > 0 && !HasLinks(GetOutputs()[kOutput])) {
    m_commonType = CT_Template;
    ApplyCommonType();
  }
}

// The order matters: inputs grow first so that the new ones receive the type, trimming follows,
// and only then can the count be down to the two that ReleaseTypeWhenEmpty looks for. The
// selection comes last because its upper limit depends on the final count.
void CInstSelector::UpdateInputType(int i) {
  GrowInputs();
  if (i > 0) {
    const int linked = i < GetInputCount() ? GetInputs()[static_cast<size_t>(i)]->GetSourceDataType() : CT_Template;
    // The first typed link wins. Later links of another type leave m_commonType alone, and an
    // untyped source (template or none) does not settle it.
    if (m_commonType == CT_Template && linked != CT_Template && linked != CT_None) m_commonType = linked;
  }
  ApplyCommonType();
  TrimInputs();
  ReleaseTypeWhenEmpty();
  UpdateSelection(NewTriggerId());
}

// The output's target can settle the type too, but only while no input has done so.
void CInstSelector::UpdateOutputType(int) {
  if (GetOutputCount() > 0) {
    const int target = GetOutputs()[kOutput]->L2R_GetTemplateType(NewTriggerId());
    if (m_commonType == CT_Template && target != CT_Template && target != CT_None) {
      m_commonType = target;
      ApplyCommonType();
    }
  }
  ReleaseTypeWhenEmpty();
  UpdateSelection(NewTriggerId());
  // ApplyCommonType may have typed the last input; this sets it back to template.
  if (GetInputCount() > 0) GetInputs().back()->SetDataType(CT_Template);
}

// kMaxInputs is 1017 / 2 + 1 = 509, so indices run from 0 to 508. Growth stops at index 507, since
// the input after it must still fit as the spare; a higher or negative index is only looked up.
CConnectorIn* CInstSelector::GetInputAt(int16_t i) {
  if (i < 0 || i >= kMaxInputs - 1) return GetInput(i);
  auto inputs = ValueInputs();
  m_pins.GrowThrough(inputs, i, m_commonType);
  return GetInput(i);
}

void CInstSelector::RefreshLinks() { UpdateSelection(NewTriggerId()); }

// Stores the number of value inputs without the index input and the spare: five inputs are saved
// as 3. LoadState reads the two numbers back in this same order.
void CInstSelector::SaveState(CArchive& ar) {
  ar << static_cast<int32_t>(std::max(GetInputCount() - 2, 0)) << static_cast<int32_t>(m_commonType);
}

// Appends the stored number of inputs to those already present: an instance that has two inputs
// and reads 3 ends with five.
void CInstSelector::LoadState(CArchive& ar, int) {
  int32_t count = 0, type = CT_Template;
  ar >> count >> type;
  // The count comes from the archive, so it is checked against the room left before the loop
  // creates any connector.
  count = CRouterPins::CheckedCount(count, kMaxInputs - GetInputCount());  // pins beyond the grid
  auto inputs = ValueInputs();
  for (int32_t k = 0; k < count; ++k) inputs.AppendNew(CT_Template);
  m_commonType = type;
  // Must follow the appending, as the new inputs are created as templates. The last one is then
  // set back to template.
  ApplyCommonType();
  if (GetInputCount() > 0) GetInputs().back()->SetDataType(CT_Template);
}

Gdiplus::RectF CInstSelector::GetRect(float scale) {
  return GrowingRect(GetX(), GetY(), std::max({GetInputCount() + 1, GetOutputCount() + 1, 3}), scale);
}

void CInstSelector::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  // The height follows the longer side: four inputs give 2 * 4 + 3 = 11, two units below the last
  // pin at 2 * 3 + 3 = 9. It is set before each draw because the input count can change between
  // draws.
  SetGrowingBody(GetSymbol(), 6.0f, 2.0f * static_cast<float>(std::max(GetInputCount(), GetOutputCount())) + 3.0f);
  CInst::Draw(g, origin, scale, clip);
}

// Draws the line from the selected input's pin to the output's pin, in the output's type colour.
void CInstSelector::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  if (!g || GetOutputCount() == 0) return;
  Gdiplus::Pen pen(Gdiplus::Color(GetOutputs()[kOutput]->GetTypeColour(0.0f)), 0.4f * scale);
  // The origin is in grid units like the pin positions: both scale together.
  const float y0 = 5.0f + 2.0f * static_cast<float>(m_selected);
  g->DrawLine(&pen, origin.X * scale, (origin.Y + y0) * scale, (origin.X + 6.0f) * scale, (origin.Y + 3.0f) * scale);
}

// --- Triggers and requests -------------------------------------------------------------------

bool CInstSelector::IsStream() const { return ConnectorTypeInGroup(static_cast<unsigned>(m_commonType), CTG_AllStreams); }

// Names this component as the one whose offset changed, since the output answers with another
// source's offset after a switch.
void CInstSelector::SendOffsetChange(TriggerId id) {
  if (GetOutputCount() > 0) GetOutputs()[kOutput]->L2R_OffsetChange(id, this);
}

// The selection is refreshed before the input is compared, so a trigger is judged by the current
// index. A trigger at an unselected value input ends here.
void CInstSelector::L2R_TriggerId(TriggerId id, int i) {
  const bool changed = UpdateSelection(id);
  if (i == kIndexInput) {
    if (!changed) return;
    // The switch goes out under a fresh id, so that receivers which skip an id they have already
    // handled do not skip this one.
    FireOutput(this, kOutput, NewTriggerId());
    // m_allocateId reaches 0 or more only through an allocation pass; before one there are no
    // offsets to correct and nothing to relink.
    if (IsStream() && m_allocateId >= 0 && GetOutputCount() > 0) {
      SendOffsetChange(id);
      IEngineServices* engine = GetEngine();
      if (engine && !engine->IsSuspended()) {
        // The lock is taken at construction and released at the end of this block, so it covers
        // the relink but not the offset notice sent before it.
        CSingleLock lock(&AudioLock(), true);
        GetOutputs()[kOutput]->L2R_ReLink(NewTriggerId());
      }
    }
    return;
  }
  // With m_selected = 1 only input 2 passes its trigger on, under the same id.
  if (i == m_selected + 1) FireOutput(this, kOutput, id);
}

// Pattern of the value pulls below: the caller's id reads the index and then the value, so both
// belong to the same request. Without an input the answer is the type's empty value.
bool CInstSelector::R2L_GetBoolean(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in && in->GetBoolean(id);
}
int32_t CInstSelector::R2L_GetInt(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->GetInt(id) : 0;
}
float CInstSelector::R2L_GetFloat(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->GetFloat(id) : 0.0f;
}
CString CInstSelector::R2L_GetString(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->GetString(id) : CString();
}
AreaValue* CInstSelector::R2L_GetArea(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_GetArea(id) : nullptr;
}
Gdiplus::StringFormat* CInstSelector::R2L_GetStringFormat(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_GetStringFormat(id) : nullptr;
}
ARGBValue* CInstSelector::R2L_GetColor(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->GetColor(id) : nullptr;
}
Gdiplus::Pen* CInstSelector::R2L_GetPen(TriggerId id, float scale, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_GetPen(id, scale) : nullptr;
}
Gdiplus::Font* CInstSelector::R2L_GetFont(TriggerId id, float scale, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_GetFont(id, scale) : nullptr;
}
Gdiplus::Bitmap* CInstSelector::R2L_GetBitmap(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->GetBitmap(id) : nullptr;
}
IntArray* CInstSelector::R2L_GetIntArray(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->GetIntArray(id) : nullptr;
}
FloatArray* CInstSelector::R2L_GetFloatArray(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->GetFloatArray(id) : nullptr;
}
StringArray* CInstSelector::R2L_GetStringArray(TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->GetStringArray(id) : nullptr;
}
// Bus requests follow the same path, with the name handed on unchanged.
float CInstSelector::R2L_BusGetFloat(const CString& name, TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_BusGetFloat(name, id) : 0.0f;
}
int32_t CInstSelector::R2L_BusGetInt(const CString& name, TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_BusGetInt(name, id) : 0;
}
CString CInstSelector::R2L_BusGetString(const CString& name, TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_BusGetString(name, id) : CString();
}
IntArray* CInstSelector::R2L_BusGetIntArray(const CString& name, TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_BusGetIntArray(name, id) : nullptr;
}
FloatArray* CInstSelector::R2L_BusGetFloatArray(const CString& name, TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_BusGetFloatArray(name, id) : nullptr;
}
StringArray* CInstSelector::R2L_BusGetStringArray(const CString& name, TriggerId id, int) {
  CConnectorIn* in = Selected(id);
  return in ? in->R2L_BusGetStringArray(name, id) : nullptr;
}

// --- Further requests and the notices of the selected input ----------------------------------

#define TW_SELECTED_PULL(call, empty) \
  CConnectorIn* in = Selected(id);   \
  return in ? in->call : empty

// The macro expands to a declaration and a return, so it has to be the whole body of a function.
PointArray* CInstSelector::R2L_GetPointArray(TriggerId id, int) { TW_SELECTED_PULL(R2L_GetPointArray(id), nullptr); }
CMemBlock* CInstSelector::R2L_GetMem(TriggerId id, int) { TW_SELECTED_PULL(R2L_GetMem(id), nullptr); }
BitmapArray* CInstSelector::R2L_GetBitmapArray(TriggerId id, int) { TW_SELECTED_PULL(R2L_GetBitmapArray(id), nullptr); }
MemArray* CInstSelector::R2L_GetMemArray(TriggerId id, int) { TW_SELECTED_PULL(R2L_GetMemArray(id), nullptr); }
CInstModuleGui* CInstSelector::R2L_GetView(TriggerId id, int) { TW_SELECTED_PULL(R2L_GetView(id), nullptr); }
Gdiplus::RectF* CInstSelector::R2L_GetViewArea(TriggerId id, int) { TW_SELECTED_PULL(R2L_GetViewArea(id), nullptr); }
CWndArea* CInstSelector::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) {
  TW_SELECTED_PULL(R2L_GetWndArea(id, rect, scale), nullptr);
}
AreaValue* CInstSelector::R2L_BusGetArea(const CString& name, TriggerId id, int) {
  TW_SELECTED_PULL(R2L_BusGetArea(name, id), nullptr);
}
Gdiplus::Pen* CInstSelector::R2L_BusGetPen(const CString& name, TriggerId id, float scale, int) {
  TW_SELECTED_PULL(R2L_BusGetPen(name, id, scale), nullptr);
}
void CInstSelector::R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int) {
  if (CConnectorIn* in = Selected(id)) in->R2L_BusSetInOutType(name, id, type);
}
Gdiplus::ColorMatrix* CInstSelector::R2L_GetColorMatrix(TriggerId id, int) {
  TW_SELECTED_PULL(R2L_GetColorMatrix(id), nullptr);
}
ARGBValue* CInstSelector::R2L_BusGetColor(const CString& name, TriggerId id, int) {
  TW_SELECTED_PULL(R2L_BusGetColor(name, id), nullptr);
}
Gdiplus::ColorMatrix* CInstSelector::R2L_BusGetColorMatrix(const CString& name, TriggerId id, int) {
  TW_SELECTED_PULL(R2L_BusGetColorMatrix(name, id), nullptr);
}
void CInstSelector::R2L_RedrawView(TriggerId id, int) {
  if (CConnectorIn* in = Selected(id)) in->R2L_RedrawView(id);
}
void CInstSelector::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  if (CConnectorIn* in = Selected(id)) in->R2L_RedrawViewArea(id, area);
}
// The link argument is dropped; the selected input's own call needs only the id.
void CInstSelector::R2L_CaptureMouse(TriggerId id, CLink*, int) {
  if (CConnectorIn* in = Selected(id)) in->R2L_CaptureMouse(id);
}
int32_t CInstSelector::R2L_ReleaseMouse(TriggerId id, int) { TW_SELECTED_PULL(R2L_ReleaseMouse(id), 0); }

#undef TW_SELECTED_PULL

// Gate for notices travelling toward the output: null unless they came in at the selected input.
// The index input never passes, because m_selected is at least 0 and the comparison is with
// m_selected + 1.
CConnectorOut* CInstSelector::PassingOutput(TriggerId id, int i) {
  UpdateSelection(id);
  return i == m_selected + 1 && GetOutputCount() > 0 ? GetOutputs()[kOutput] : nullptr;
}

void CInstSelector::L2R_BusTriggerId(TriggerId id, const CString& name, int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_BusTriggerId(id, name);
}
void CInstSelector::L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_TriggerId2(id, message);
}
void CInstSelector::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_TriggerId3(id, event);
}
void CInstSelector::L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_GetGuiItems(id, items);
}
CMousePositionInfo* CInstSelector::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) {
  CConnectorOut* out = PassingOutput(id, i);
  return out ? out->L2R_GetMousePositionInfo(id, point) : nullptr;
}
// Hands on the reporting component as received, unlike SendOffsetChange, which names this one.
void CInstSelector::L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name, int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_BusOffsetChange(id, inst, name);
}
void CInstSelector::L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone,
                                 IVoices* voices, int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_VoiceNew(id, voice, note, velocity, zone, voices);
}
void CInstSelector::L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_VoiceAttack(id, voice, note, velocity, zone);
}
void CInstSelector::L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_VoiceUpdate(id, voice, note, velocity, zone);
}
void CInstSelector::L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone,
                                     int i) {
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_VoiceRelease(id, voice, note, velocity, zone);
}

// --- Stream passes ---------------------------------------------------------------------------

void CInstSelector::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (!IsStream() || !UpdateIfChanged(id, m_allocateId)) return;
  for (int k = 1; k < GetInputCount(); ++k) GetInputs()[static_cast<size_t>(k)]->R2L_AllocateOffsets(id, nextOffset);
}

// Has neither a stream check nor an id check, so each call reaches every value input.
void CInstSelector::R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int) {
  for (int k = 1; k < GetInputCount(); ++k)
    GetInputs()[static_cast<size_t>(k)]->R2L_AllocateOffsets2(name, id, nextOffset);
}

// Each stage remembers its own id, so one pass may run all four stages under the same id. The
// range check has to come before the stage is used as an array index.
void CInstSelector::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (!IsStream() || stage < 0 || stage > 3 || !UpdateIfChanged(id, m_compileIds[stage])) return;
  // The index is re-read only in stage 2; the other stages keep the stored selection. If it moved,
  // the output side is told, as the offset it was given belongs to the previous source.
  if (stage == 2 && UpdateSelection(id)) SendOffsetChange(id);
  if (CConnectorIn* in = GetInput(m_selected + 1)) in->R2L_Compile(id, stage, code, codeSize);
}

// Uses the stored selection without reading the index again.
void CInstSelector::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (CConnectorIn* in = GetInput(m_selected + 1)) in->R2L_Compile2(name, id, stage, code, codeSize);
}

// The selected source is initialised first, the rest afterwards: with five inputs and m_selected =
// 1 the order is 2, 1, 3, 4.
void CInstSelector::R2L_InitSound(TriggerId id, CSoundContext* context, int) {
  if (!IsStream() || !UpdateIfChanged(id, m_initSoundId)) return;
  UpdateSelection(NewTriggerId());
  // A local copy keeps the loop skipping the input already handled, even if a nested call moves
  // m_selected.
  const int selected = m_selected + 1;
  if (CConnectorIn* in = GetInput(selected)) in->R2L_InitSound(id, context);
  // The other inputs take part only in the pass for every source, and never register envelopes.
  if (OnlyRoutedSources(context)) return;
  for (int k = 1; k < GetInputCount(); ++k) {
    if (k == selected) continue;
    // Lives for one turn of the loop, so the context is marked only during this input's call.
    CSoundContextUnrouted unrouted(context);
    GetInputs()[static_cast<size_t>(k)]->R2L_InitSound(id, context);
  }
}

// The process is stored before the checks, so it is also taken over when the type is not a stream
// or the id repeats. Every value input is initialised, as the selection may move to it later.
void CInstSelector::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  SetSoundProcess(process);
  if (!IsStream() || !UpdateIfChanged(id, m_initDataId)) return;
  UpdateSelection(NewTriggerId());
  for (int k = 1; k < GetInputCount(); ++k) GetInputs()[static_cast<size_t>(k)]->R2L_InitData(id, process);
}

void CInstSelector::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int) {
  for (int k = 1; k < GetInputCount(); ++k) GetInputs()[static_cast<size_t>(k)]->R2L_BusInitData(name, id, process);
}

void CInstSelector::R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int) {
  for (int k = 1; k < GetInputCount(); ++k) GetInputs()[static_cast<size_t>(k)]->R2L_BusInitSound(name, id, context);
}

// Collects from all value inputs, so the list can hold names that the selected source does not
// offer.
void CInstSelector::R2L_BusGetNames(TriggerId id, BusNameList* names, int) {
  for (int k = 1; k < GetInputCount(); ++k) GetInputs()[static_cast<size_t>(k)]->R2L_BusGetNames(id, names);
}

// The index is re-read under a new id, while the offset itself is asked for with the caller's.
// Answers 0 when there is no input.
int32_t CInstSelector::R2L_GetOffset(TriggerId id, int) {
  UpdateSelection(NewTriggerId());
  CConnectorIn* in = GetInput(m_selected + 1);
  return in ? in->GetOffset(id) : 0;
}

int32_t CInstSelector::R2L_GetOffset2(const CString& name, TriggerId id, int) {
  UpdateSelection(NewTriggerId());
  CConnectorIn* in = GetInput(m_selected + 1);
  return in ? in->R2L_GetOffset2(name, id) : 0;
}

// The call brings no id, so a new one is made to re-read the index.
void CInstSelector::R2L_PresetFloatAutomation(int32_t index, float value, int) {
  UpdateSelection(NewTriggerId());
  if (CConnectorIn* in = GetInput(m_selected + 1)) in->R2L_PresetFloatAutomation(index, value);
}

void CInstSelector::R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int) {
  UpdateSelection(NewTriggerId());
  if (CConnectorIn* in = GetInput(m_selected + 1)) in->R2L_PresetFloatAutomationRecording(index, flag);
}

// Changes the stream type only within one family, float to float or boolean to boolean; anything
// else leaves all types as they are. A refused call still uses up its id.
void CInstSelector::R2L_SetInOutType(TriggerId id, int type, int) {
  if (!UpdateIfChanged(id, m_inOutTypeId) || GetOutputCount() == 0) return;
  const unsigned current = static_cast<unsigned>(GetOutputs()[kOutput]->GetDataType());
  const unsigned wanted = static_cast<unsigned>(type);
  const bool floats = ConnectorTypeInGroup(current, CTG_FloatStreams) && ConnectorTypeInGroup(wanted, CTG_FloatStreams);
  const bool booleans =
      ConnectorTypeInGroup(current, CTG_BooleanStreams) && ConnectorTypeInGroup(wanted, CTG_BooleanStreams);
  if (!floats && !booleans) return;
  // Stops before the last input: of five inputs, 1 to 3 change and the spare keeps its type. Each
  // one is retyped before the request travels on to its source.
  for (int k = 1; k + 1 < GetInputCount(); ++k) {
    CConnectorIn* in = GetInputs()[static_cast<size_t>(k)];
    in->SetDataType(type);
    in->R2L_SetInOutType(id, type);
  }
  GetOutputs()[kOutput]->SetDataType(type);
  m_commonType = type;
}

// Both directions run the same walk, so it makes no difference from which side the pass arrives.
void CInstSelector::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) {
  L2R_GetPolyStreamEndPoints(passId, set, i);
}

// Spreads to the output and to every value input. Neighbours may call back into this component;
// the stored pass id ends the walk there instead of letting it recurse.
void CInstSelector::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int) {
  if (!IsStream() || !UpdateIfChanged(passId, m_polyPassId)) return;
  if (GetOutputCount() > 0) GetOutputs()[kOutput]->L2R_GetPolyStreamEndPoints(passId, set);
  for (int k = 1; k < GetInputCount(); ++k) GetInputs()[static_cast<size_t>(k)]->R2L_GetPolyStreamEndPoints(passId, set);
}

// Shares m_polyPassId with the plain walk, so a pass id seen by one is skipped by the other.
void CInstSelector::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  if (!UpdateIfChanged(passId, m_polyPassId)) return;
  for (int k = 1; k < GetInputCount(); ++k)
    GetInputs()[static_cast<size_t>(k)]->R2L_BusGetPolyStreamEndPoints(name, passId, set);
  if (GetOutputCount() > 0) GetOutputs()[kOutput]->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}

void CInstSelector::L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  if (GetOutputCount() > 0) GetOutputs()[kOutput]->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}

bool CInstSelector::L2R_StreamIsActive(TriggerId id, int) {
  // One query per id: repeats get the stored answer. The id is stored before the output is asked,
  // so a query that loops back gets the previous answer and does not recurse.
  if (UpdateIfChanged(id, m_streamActiveId))
    m_streamActive = GetOutputCount() > 0 && GetOutputs()[kOutput]->L2R_StreamIsActive(id);
  return m_streamActive;
}

// Passed on from any input, selected or not, but only after an allocation pass and while the
// engine is running. As in L2R_TriggerId, the offset notice precedes the relink.
void CInstSelector::L2R_ReLink(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_relinkId) || m_allocateId < 0 || GetOutputCount() == 0) return;
  IEngineServices* engine = GetEngine();
  if (!engine || engine->IsSuspended()) return;
  SendOffsetChange(id);
  GetOutputs()[kOutput]->L2R_ReLink(id);
}

// The id is recorded before the input is checked, so a notice at an unselected input also uses it
// up.
void CInstSelector::L2R_OffsetChange(TriggerId id, CInst* inst, int i) {
  if (!UpdateIfChanged(id, m_offsetChangeId)) return;
  if (CConnectorOut* out = PassingOutput(id, i)) out->L2R_OffsetChange(id, inst);
}

// Events carry no trigger id, so a new one is made to check the selection.
void CInstSelector::T_Event(CTimedEventBase* event, int i) {
  if (CConnectorOut* out = PassingOutput(NewTriggerId(), i)) out->T_Event(event);
}
