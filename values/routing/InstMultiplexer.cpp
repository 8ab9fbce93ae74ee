/*
 * Joins one value input to whichever of several outputs an index input picks; the other outputs
 * read as empty, or as silence for streams. Pulls from the right and notices from the left first
 * refresh the shared selection, then go on only along the picked path. Stream passes mostly ignore
 * the selection: the source is laid out and compiled whatever the index, and switching only
 * changes which offset an output reports. The type starts as a template and is taken from the
 * first real link. The last output is a spare that the index cannot reach.
 */
#include "values/routing/InstMultiplexer.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineServices.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/support/SoundContext.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"
#include "values/support/GrowingBody.h"
#include "values/any/InstAllBase.h"

namespace multiplexer_detail {
// Output i sits at pin y 2i + 3; the sheet's pin grid ends at 1020 units.
constexpr int kMaxOutputs = (1020 - 3) / 2 + 1;
constexpr int16_t kOutputPinX = 6;
// Template and none mean that no type has been settled, so neither may be adopted as the type of
// the node.
bool IsRealType(int type) { return type != CT_Template && type != CT_None; }
}  // namespace multiplexer_detail

namespace muxd = multiplexer_detail;

// The first parameter is ignored because the base always gets type number 149. The type stays a
// template until a link or a loaded state supplies one.
CInstMultiplexer::CInstMultiplexer(int, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(149, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_type(CT_Template),
      m_zero(nullptr, "zero", 0.0, 0.0, 0.0, 0.0) {
  QueueForRelink();
}

CInstMultiplexer::~CInstMultiplexer() = default;

// Depends on the current type, so the answer can change when a link is made or a type pass runs.
// The stream passes below do nothing while it is false.
bool CInstMultiplexer::IsStream() const { return ConnectorTypeInGroup(static_cast<unsigned>(m_type), CTG_AllStreams); }

CConnectorIn* CInstMultiplexer::ValueInput() { return GetInput(MultiplexerPins::In::kValue); }

// Reads the index with the caller's id, limits it to the usable outputs and returns true only when
// the stored selection moved. A missing index input counts as 0. Other methods call this before
// they rely on m_selected.
bool CInstMultiplexer::UpdateMuxSelection(TriggerId id) {
  CConnectorIn* index = GetInput(MultiplexerPins::In::kIndex);
  const int32_t wanted = index ? index->GetInt(id) : 0;
  // The last output is the spare, so the highest choice is the count minus 2: with 4 outputs an
  // index of 7 gives 2 and an index of -1 gives 0. One output or none is handled apart, because
  // std::clamp needs an upper bound that is not below the lower one.
  const int32_t selected = GetOutputCount() <= 1 ? 0 : std::clamp(wanted, 0, GetOutputCount() - 2);
  if (!UpdateIfChanged(selected, m_selected)) return false;
  if (IEngineServices* engine = GetEngine()) {
    // The body draws a line to the selected pin, so the picture is out of date as soon as the
    // selection moves. An m_allocateId of -1 below means no allocation pass has run and there are
    // no offsets to fetch again.
    if (IsInCurrentModule()) engine->RefreshSchematicView(this, false, 0, 0, 0, 0, false, false);
    // Readers of every output fetch their offsets again: the source moved.
    if (IsStream() && m_allocateId != -1)
      for (CConnectorOut* out : GetOutputs()) out->L2R_OffsetChange(id, this);
  }
  return true;
}

// Gate for the pulls: returns the value input only if output i is the selected one after the
// refresh. A null result means either that the output is not selected or that the input is absent,
// and callers answer both with their empty value.
CConnectorIn* CInstMultiplexer::SourceFor(int i, TriggerId id) {
  UpdateMuxSelection(id);
  return i == m_selected ? ValueInput() : nullptr;
}

// Goes through GetOutputAt, which can add pins, and may still return null, so callers test the
// result.
CConnectorOut* CInstMultiplexer::SelectedOutput(TriggerId id) {
  UpdateMuxSelection(id);
  return GetOutputAt(static_cast<int16_t>(m_selected));
}

// --- Pins and types ------------------------------------------------------------------------------

CRouterPins::List<CConnectorOut> CInstMultiplexer::MuxOutputs() { return {Outputs(), this, muxd::kOutputPinX}; }

// Adds outputs in one of two ways: without held spares the list grows past its last pin, up to the
// grid limit, and with held spares those are put back instead.
void CInstMultiplexer::ExtendMuxOutputs(bool forced) {
  auto outputs = MuxOutputs();
  if (!m_pins.HasSpares()) {
    CRouterPins::GrowPastLast(outputs, m_type, forced, muxd::kMaxOutputs);
    return;
  }
  // Unless forced, the spares counted as linked at the early end are left out of the number to
  // restore. With 3 held and 1 of them counted, 2 are restored.
  const size_t count = m_pins.SpareCount() - (forced ? 0 : m_pins.LinkedEarliestSpares());
  m_pins.Restore(outputs, count, m_type);
}

void CInstMultiplexer::TrimMuxOutputs() {
  auto outputs = MuxOutputs();
  m_pins.TrimUnlinkedTail(outputs, 2);
}

// Gives the value input and all outputs the same type, the spare included; callers that want the
// spare open to any type must set it back to a template afterwards. The pin keeps its own y while
// x is set again.
void CInstMultiplexer::ApplyMuxType() {
  for (CConnectorOut* out : GetOutputs()) {
    out->SetDataType(m_type);
    out->SetPinOffset(muxd::kOutputPinX, out->GetPinY());
  }
  if (CConnectorIn* in = ValueInput()) in->SetDataType(m_type);
}

// Forgets the type once a single output remains and neither it nor the value input is linked, so
// that the next link can bring a different type. It has to run after trimming, since only then can
// the count have dropped to 1.
void CInstMultiplexer::ReleaseTypeWhenEmpty() {
  CConnectorIn* in = ValueInput();
  if (GetOutputCount() == 1 && !(in && in->HasLinks()) && !GetOutputs()[0]->HasLinks()) {
    m_type = CT_Template;
    ApplyMuxType();
  }
}

// Takes the source's type only while none is settled; a later source of another type does not
// replace it. The type is settled before the outputs are extended, because new pins are created
// with it.
void CInstMultiplexer::UpdateInputType(int) {
  CConnectorIn* in = ValueInput();
  const int source = in ? in->GetSourceDataType() : CT_None;
  if (m_type == CT_Template && muxd::IsRealType(source)) {
    m_type = source;
    ApplyMuxType();
  }
  ExtendMuxOutputs(false);
  TrimMuxOutputs();
  ReleaseTypeWhenEmpty();
  UpdateMuxSelection(NewTriggerId());
  // Undoes the type that ApplyMuxType may have put on the spare.
  if (GetOutputCount() > 0) GetOutputs().back()->SetDataType(CT_Template);
}

// Mirrors the input case, taking the type from what output i feeds. The outputs are extended
// first, and an index outside the list yields a template, which leaves the node's type as it was.
void CInstMultiplexer::UpdateOutputType(int i) {
  ExtendMuxOutputs(false);
  const int target = i >= 0 && i < GetOutputCount() ? GetOutputs()[static_cast<size_t>(i)]->L2R_GetTemplateType(NewTriggerId())
                                                    : CT_Template;
  if (m_type == CT_Template && muxd::IsRealType(target)) m_type = target;
  ApplyMuxType();
  TrimMuxOutputs();
  ReleaseTypeWhenEmpty();
  UpdateMuxSelection(NewTriggerId());
}

// Asking for an output can create it: the list is grown through i before the base looks it up. The
// highest index grown this way is 507, one below the last grid place, 508. Negative or larger
// indexes, and a node without outputs, go straight to the base.
CConnectorOut* CInstMultiplexer::GetOutputAt(int16_t i) {
  if (i < 0 || i >= muxd::kMaxOutputs - 1 || GetOutputCount() == 0) return CInst::GetOutputAt(i);
  auto outputs = MuxOutputs();
  m_pins.GrowThrough(outputs, i, m_type);
  return CInst::GetOutputAt(i);
}

// The new id makes this a fresh read of the index rather than part of a pull already under way.
void CInstMultiplexer::RefreshLinks() { UpdateMuxSelection(NewTriggerId()); }

// Stores the outputs without the spare, then the type; LoadState must read them in this order.
void CInstMultiplexer::SaveState(CArchive& ar) {
  ar << static_cast<int32_t>(std::max(GetOutputCount() - 1, 0)) << static_cast<int32_t>(m_type);
}

// Appends the stored number of pins to those the node already has. A node with 4 outputs stores 3,
// and loading that into a node that holds one pin gives 4 again.
void CInstMultiplexer::LoadState(CArchive& ar, int) {
  int32_t count = 0, type = CT_Template;
  ar >> count >> type;
  count = CRouterPins::CheckedCount(count, muxd::kMaxOutputs - GetOutputCount());  // pins beyond the grid
  m_type = type;
  auto outputs = MuxOutputs();
  for (int32_t k = 0; k < count; ++k) outputs.AppendNew(type != CT_None ? type : CT_Template);
  ApplyMuxType();
  // The last pin becomes the spare again, after ApplyMuxType has typed the whole list.
  if (GetOutputCount() > 0) GetOutputs().back()->SetDataType(CT_Template);
}

// --- Drawing -------------------------------------------------------------------------------------

Gdiplus::RectF CInstMultiplexer::GetRect(float scale) {
  // Counts one row more than the longer pin side and never fewer than 3.
  return GrowingRect(GetX(), GetY(), std::max({GetInputCount() + 1, GetOutputCount() + 1, 3}), scale);
}

Gdiplus::RectF CInstMultiplexer::GetLabelRect(Gdiplus::PointF p) { return Gdiplus::RectF(p.X, p.Y - 1.5f, 8.0f, 2.0f); }

void CInstMultiplexer::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  // The body is resized before the base draws it, because the pin count may have changed since the
  // last time. With 4 pins on the longer side the height is 11 units.
  SetGrowingBody(GetSymbol(), 6.0f, 2.0f * static_cast<float>(std::max(GetInputCount(), GetOutputCount())) + 3.0f);
  CInst::Draw(g, origin, scale, clip);
}

void CInstMultiplexer::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  // The pen takes its colour from output 0, so there must be at least one output. The index is not
  // read here: the line shows the stored selection, and for output 2 it ends at y 7, the height of
  // that pin.
  if (!g || GetOutputCount() == 0) return;
  Gdiplus::Pen pen(Gdiplus::Color(GetOutputs()[0]->GetTypeColour(0.0f)), 0.4f * scale);
  // The origin is in grid units like the pin positions: both scale together.
  const float y1 = 2.0f * static_cast<float>(m_selected) + 3.0f;
  g->DrawLine(&pen, origin.X * scale, (origin.Y + 5.0f) * scale, (origin.X + 6.0f) * scale, (origin.Y + y1) * scale);
}

// --- Triggers and pulls --------------------------------------------------------------------------

void CInstMultiplexer::L2R_TriggerId(TriggerId id, int i) {
  // Refreshed for a trigger on either input, so a value trigger also lands on the output that the
  // index names now.
  const bool changed = UpdateMuxSelection(id);
  if (i == MultiplexerPins::In::kIndex) {
    // An index trigger that leaves the selection alone goes no further, which spares the targets
    // needless work.
    if (!changed) return;
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(m_selected))) out->Trigger(id);
    IEngineServices* engine = GetEngine();
    // Stream readers have the old offset built in, so a moved selection needs a relink, but only
    // if offsets were ever allocated and compiling is not being held back. All outputs are
    // relinked, since one lost the source and another gained it.
    if (IsStream() && m_allocateId != -1 && engine && !engine->IsCompileHeld()) {
      for (CConnectorOut* out : GetOutputs()) {
        // The audio lock is taken anew for each output, so it is free between two relinks.
        CSingleLock lock(&AudioLock(), true);
        out->L2R_ReLink(id);
      }
    }
    return;
  }
  if (i == MultiplexerPins::In::kValue)
    if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(m_selected))) out->Trigger(id);
}

// Timed events pass only from the value input. They carry no trigger id here, so a new one is made
// to read the index.
void CInstMultiplexer::T_Event(CTimedEventBase* event, int i) {
  if (i != MultiplexerPins::In::kValue) return;
  if (CConnectorOut* out = SelectedOutput(NewTriggerId())) out->T_Event(event);
}

// Forms the whole body of a pull. It expects parameters named i and id, pastes the call behind the
// value input, and returns the given empty value when SourceFor yields null.
#define TW_MUX_PULL(call, empty)          \
  CConnectorIn* in = SourceFor(i, id);    \
  return in ? in->call : empty

bool CInstMultiplexer::R2L_GetBoolean(TriggerId id, int i) { TW_MUX_PULL(GetBoolean(id), false); }
int32_t CInstMultiplexer::R2L_GetInt(TriggerId id, int i) { TW_MUX_PULL(GetInt(id), 0); }
float CInstMultiplexer::R2L_GetFloat(TriggerId id, int i) { TW_MUX_PULL(GetFloat(id), 0.0f); }
CString CInstMultiplexer::R2L_GetString(TriggerId id, int i) { TW_MUX_PULL(GetString(id), CString()); }
AreaValue* CInstMultiplexer::R2L_GetArea(TriggerId id, int i) { TW_MUX_PULL(R2L_GetArea(id), nullptr); }
Gdiplus::StringFormat* CInstMultiplexer::R2L_GetStringFormat(TriggerId id, int i) {
  TW_MUX_PULL(R2L_GetStringFormat(id), nullptr);
}
PointArray* CInstMultiplexer::R2L_GetPointArray(TriggerId id, int i) { TW_MUX_PULL(R2L_GetPointArray(id), nullptr); }
ARGBValue* CInstMultiplexer::R2L_GetColor(TriggerId id, int i) { TW_MUX_PULL(GetColor(id), nullptr); }
Gdiplus::Pen* CInstMultiplexer::R2L_GetPen(TriggerId id, float scale, int i) { TW_MUX_PULL(R2L_GetPen(id, scale), nullptr); }
Gdiplus::Font* CInstMultiplexer::R2L_GetFont(TriggerId id, float scale, int i) {
  TW_MUX_PULL(R2L_GetFont(id, scale), nullptr);
}
Gdiplus::Bitmap* CInstMultiplexer::R2L_GetBitmap(TriggerId id, int i) { TW_MUX_PULL(GetBitmap(id), nullptr); }
CMemBlock* CInstMultiplexer::R2L_GetMem(TriggerId id, int i) { TW_MUX_PULL(R2L_GetMem(id), nullptr); }
IntArray* CInstMultiplexer::R2L_GetIntArray(TriggerId id, int i) { TW_MUX_PULL(GetIntArray(id), nullptr); }
FloatArray* CInstMultiplexer::R2L_GetFloatArray(TriggerId id, int i) { TW_MUX_PULL(GetFloatArray(id), nullptr); }
StringArray* CInstMultiplexer::R2L_GetStringArray(TriggerId id, int i) { TW_MUX_PULL(GetStringArray(id), nullptr); }
BitmapArray* CInstMultiplexer::R2L_GetBitmapArray(TriggerId id, int i) { TW_MUX_PULL(R2L_GetBitmapArray(id), nullptr); }
MemArray* CInstMultiplexer::R2L_GetMemArray(TriggerId id, int i) { TW_MUX_PULL(R2L_GetMemArray(id), nullptr); }
CInstModuleGui* CInstMultiplexer::R2L_GetView(TriggerId id, int i) { TW_MUX_PULL(R2L_GetView(id), nullptr); }
CWndArea* CInstMultiplexer::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) {
  TW_MUX_PULL(R2L_GetWndArea(id, rect, scale), nullptr);
}
Gdiplus::RectF* CInstMultiplexer::R2L_GetViewArea(TriggerId id, int i) { TW_MUX_PULL(R2L_GetViewArea(id), nullptr); }
float CInstMultiplexer::R2L_BusGetFloat(const CString& name, TriggerId id, int i) {
  TW_MUX_PULL(R2L_BusGetFloat(name, id), 0.0f);
}
int32_t CInstMultiplexer::R2L_BusGetInt(const CString& name, TriggerId id, int i) { TW_MUX_PULL(R2L_BusGetInt(name, id), 0); }
CString CInstMultiplexer::R2L_BusGetString(const CString& name, TriggerId id, int i) {
  TW_MUX_PULL(R2L_BusGetString(name, id), CString());
}
AreaValue* CInstMultiplexer::R2L_BusGetArea(const CString& name, TriggerId id, int i) {
  TW_MUX_PULL(R2L_BusGetArea(name, id), nullptr);
}
ARGBValue* CInstMultiplexer::R2L_BusGetColor(const CString& name, TriggerId id, int i) {
  TW_MUX_PULL(R2L_BusGetColor(name, id), nullptr);
}
Gdiplus::Pen* CInstMultiplexer::R2L_BusGetPen(const CString& name, TriggerId id, float scale, int i) {
  TW_MUX_PULL(R2L_BusGetPen(name, id, scale), nullptr);
}
IntArray* CInstMultiplexer::R2L_BusGetIntArray(const CString& name, TriggerId id, int i) {
  TW_MUX_PULL(R2L_BusGetIntArray(name, id), nullptr);
}
FloatArray* CInstMultiplexer::R2L_BusGetFloatArray(const CString& name, TriggerId id, int i) {
  TW_MUX_PULL(R2L_BusGetFloatArray(name, id), nullptr);
}
StringArray* CInstMultiplexer::R2L_BusGetStringArray(const CString& name, TriggerId id, int i) {
  TW_MUX_PULL(R2L_BusGetStringArray(name, id), nullptr);
}
Gdiplus::ColorMatrix* CInstMultiplexer::R2L_GetColorMatrix(TriggerId id, int i) {
  TW_MUX_PULL(R2L_GetColorMatrix(id), nullptr);
}
Gdiplus::ColorMatrix* CInstMultiplexer::R2L_BusGetColorMatrix(const CString& name, TriggerId id, int i) {
  TW_MUX_PULL(R2L_BusGetColorMatrix(name, id), nullptr);
}
// Pulls without a result cannot use the macro, so they apply the same gate by hand.
void CInstMultiplexer::R2L_RedrawView(TriggerId id, int i) {
  if (CConnectorIn* in = SourceFor(i, id)) in->R2L_RedrawView(id);
}
void CInstMultiplexer::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) {
  if (CConnectorIn* in = SourceFor(i, id)) in->R2L_RedrawViewArea(id, area);
}
void CInstMultiplexer::R2L_CaptureMouse(TriggerId id, CLink*, int i) {
  if (CConnectorIn* in = SourceFor(i, id)) in->R2L_CaptureMouse(id);
}

#undef TW_MUX_PULL

// Not gated by the selection, unlike the capture: if the index moves while the mouse is held, the
// release still reaches the source that took the capture.
int32_t CInstMultiplexer::R2L_ReleaseMouse(TriggerId id, int) {
  CConnectorIn* in = ValueInput();
  return in ? in->R2L_ReleaseMouse(id) : 0;
}

void CInstMultiplexer::R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int i) {
  if (CConnectorIn* in = SourceFor(i, id)) in->R2L_BusSetInOutType(name, id, type);
}
void CInstMultiplexer::R2L_PresetFloatAutomation(int32_t index, float value, int i) {
  // The call brings no id, so a new one is made for the selection check.
  if (CConnectorIn* in = SourceFor(i, NewTriggerId())) in->R2L_PresetFloatAutomation(index, value);
}
void CInstMultiplexer::R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int i) {
  if (CConnectorIn* in = SourceFor(i, NewTriggerId())) in->R2L_PresetFloatAutomationRecording(index, flag);
}

// The named bus passes from here to R2L_BusGetNames go to the source whichever output asks, so the
// layout and code of the bus do not depend on the index. They keep no id of their own, so repeated
// calls are all forwarded.
void CInstMultiplexer::R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int) {
  if (CConnectorIn* in = ValueInput()) in->R2L_AllocateOffsets2(name, id, nextOffset);
}
void CInstMultiplexer::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (CConnectorIn* in = ValueInput()) in->R2L_Compile2(name, id, stage, code, codeSize);
}
int32_t CInstMultiplexer::R2L_GetOffset2(const CString& name, TriggerId id, int) {
  CConnectorIn* in = ValueInput();
  return in ? in->R2L_GetOffset2(name, id) : 0;
}
void CInstMultiplexer::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int) {
  if (CConnectorIn* in = ValueInput()) in->R2L_BusInitData(name, id, process);
}
void CInstMultiplexer::R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int) {
  if (CConnectorIn* in = ValueInput()) in->R2L_BusInitSound(name, id, context);
}
void CInstMultiplexer::R2L_BusGetNames(TriggerId id, BusNameList* names, int) {
  if (CConnectorIn* in = ValueInput()) in->R2L_BusGetNames(id, names);
}

// --- Notices toward the targets ------------------------------------------------------------------

void CInstMultiplexer::L2R_BusTriggerId(TriggerId id, const CString& name, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_BusTriggerId(id, name);
}
void CInstMultiplexer::L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  // A pass id is not a trigger id, so the index is read with a new one.
  if (CConnectorOut* out = SelectedOutput(NewTriggerId())) out->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}
CMousePositionInfo* CInstMultiplexer::L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int) {
  CConnectorOut* out = SelectedOutput(id);
  return out ? out->L2R_GetMousePositionInfo(id, point) : nullptr;
}
void CInstMultiplexer::L2R_TriggerId2(TriggerId id, CMidiMessage* message, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_TriggerId2(id, message);
}
void CInstMultiplexer::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_TriggerId3(id, event);
}
void CInstMultiplexer::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int,
                                      const Gdiplus::RectF* clip) {
  // The stamp doubles as the trigger id for reading the index.
  if (CConnectorOut* out = SelectedOutput(stamp)) out->L2R_TriggerId4(stamp, g, x, y, scale, clip);
}
void CInstMultiplexer::L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_GetGuiItems(id, items);
}
void CInstMultiplexer::L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_GetWirelessOuts(id, list);
}
void CInstMultiplexer::L2R_ViewAreaChanged(TriggerId id, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_ViewAreaChanged(id);
}
void CInstMultiplexer::L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone,
                                    IVoices* voices, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_VoiceNew(id, voice, note, velocity, zone, voices);
}
void CInstMultiplexer::L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_VoiceAttack(id, voice, note, velocity, zone);
}
void CInstMultiplexer::L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_VoiceUpdate(id, voice, note, velocity, zone);
}
void CInstMultiplexer::L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone,
                                        int) {
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_VoiceRelease(id, voice, note, velocity, zone);
}
// Runs once per id, so a relink that comes back here through other nodes ends. Only the selected
// output is told, whereas a moved index relinks all of them.
void CInstMultiplexer::L2R_ReLink(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_relinkId)) return;
  if (CConnectorOut* out = SelectedOutput(id)) out->L2R_ReLink(id);
}

// True if any output leads to an active stream, selected or not, so moving the index does not
// alter the answer by itself. The result is kept for the id.
bool CInstMultiplexer::L2R_StreamIsActive(TriggerId id, int) {
  if (!UpdateIfChanged(id, m_streamActiveId)) return m_streamActive;
  // Cleared before the outputs are asked: a loop that returns here with the same id then gets
  // false instead of recursing.
  m_streamActive = false;
  for (CConnectorOut* out : GetOutputs())
    if (out->L2R_StreamIsActive(id)) {
      m_streamActive = true;
      break;
    }
  return m_streamActive;
}

// --- Stream passes -------------------------------------------------------------------------------

void CInstMultiplexer::R2L_SetInOutType(TriggerId id, int type, int) {
  if (!UpdateIfChanged(id, m_inOutTypeId)) return;
  // Stops before the last output, so the spare keeps its type: with 4 outputs, 0 to 2 are set.
  for (int k = 0; k + 1 < GetOutputCount(); ++k) GetOutputs()[static_cast<size_t>(k)]->SetDataType(type);
  if (CConnectorIn* in = ValueInput()) {
    in->SetDataType(type);
    in->R2L_SetInOutType(id, type);
  }
  m_type = type;
}

// Places the source's data first, then the node's own zero value behind it. If the source leaves
// the next offset at 64, the zeros sit at 64 and the offset moves on by their size. The id is
// compared last, so a call turned away by the earlier tests does not use it up.
void CInstMultiplexer::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (!IsStream() || !nextOffset || !UpdateIfChanged(id, m_allocateId)) return;
  if (CConnectorIn* in = ValueInput()) in->R2L_AllocateOffsets(id, nextOffset);
  m_zero.SetAddress(*nextOffset);
  *nextOffset += m_zero.GetDataSize();
}

// This is where a stream is switched: the selected output reports the source's offset and the
// others report the zeros. With output 1 selected, readers of output 0 get silence. Without a
// value input all outputs report the zeros.
int32_t CInstMultiplexer::R2L_GetOffset(TriggerId id, int i) {
  UpdateMuxSelection(NewTriggerId());
  CConnectorIn* in = ValueInput();
  return i == m_selected && in ? in->GetOffset(id) : m_zero.GetAddress();
}

// Adds no code of its own, because switching is done by offset alone. The id is remembered per
// stage, so one id can pass through each of the 4 stages once, and the range test protects the
// array index.
void CInstMultiplexer::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (!IsStream() || stage < 0 || stage > 3 || !UpdateIfChanged(id, m_compileIds[stage])) return;
  if (CConnectorIn* in = ValueInput()) in->R2L_Compile(id, stage, code, codeSize);
}

void CInstMultiplexer::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  // Done before the tests, so the node learns its process even when it carries no stream or has
  // already handled this id.
  SetSoundProcess(process);
  if (!IsStream() || !UpdateIfChanged(id, m_initDataId)) return;
  if (CConnectorIn* in = ValueInput()) in->R2L_InitData(id, process);
  // The zero lanes, where the data block has room for them.
  const int32_t address = m_zero.GetAddress();
  // A negative address is ruled out before the conversion to size_t, where it would turn into a
  // huge number. The end of the zeros may equal the block size but not exceed it.
  if (process && process->GetData() && address >= 0 &&
      static_cast<size_t>(address) + static_cast<size_t>(m_zero.GetDataSize()) <= process->GetDataSize())
    m_zero.StoreValue(id, process->GetDataArea());
}

// Has no once-per-id check, since the result depends on which output asks: the selected one passes
// the call on plainly, the others only under restrictions.
void CInstMultiplexer::R2L_InitSound(TriggerId id, CSoundContext* context, int i) {
  if (!IsStream()) return;
  // Inside a poly section every voice starts with the zero lanes in place.
  if (context) context->AddVariable(nullptr, &m_zero);
  UpdateMuxSelection(NewTriggerId());
  CConnectorIn* in = ValueInput();
  if (!in) return;
  if (i == m_selected) {
    in->R2L_InitSound(id, context);
    return;
  }
  // An output that reads the zero lanes takes part only in the pass for every source, and never
  // lets envelopes register.
  if (OnlyRoutedSources(context)) return;
  // A named local, so its effect on the context lasts until the source's call has returned.
  CSoundContextUnrouted unrouted(context);
  in->R2L_InitSound(id, context);
}

void CInstMultiplexer::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) {
  L2R_GetPolyStreamEndPoints(passId, set, i);
}

// Walks both ways, to the source and to all outputs, and serves the pass from either side. The
// pass id is stored before the walk, so neighbours that call back end here.
void CInstMultiplexer::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int) {
  if (!IsStream() || !UpdateIfChanged(passId, m_polyPassId)) return;
  if (CConnectorIn* in = ValueInput()) in->R2L_GetPolyStreamEndPoints(passId, set);
  for (CConnectorOut* out : GetOutputs()) out->L2R_GetPolyStreamEndPoints(passId, set);
}

void CInstMultiplexer::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  // Shares its pass id with the unnamed walk, so a node visited by one of them is skipped by the
  // other under the same id.
  if (!UpdateIfChanged(passId, m_polyPassId)) return;
  if (CConnectorIn* in = ValueInput()) in->R2L_BusGetPolyStreamEndPoints(name, passId, set);
  for (CConnectorOut* out : GetOutputs()) out->L2R_BusGetPolyStreamEndPoints(name, passId, set);
}
