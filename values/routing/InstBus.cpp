/*
 * Carries several named values or streams over one connection. The create side gathers element
 * inputs under names taken from its text input, and the extract side offers an output per name,
 * turning pulls, type changes and stream passes into requests by name through its bus input. Both
 * match names to pins by position: name k belongs to input k + 1 of a create and to output k of an
 * extract. A change of names is handled in a fixed order: read the names, add pins, park surplus
 * ones, then apply names and types. In the stream passes, offsets have to be allocated before code
 * is compiled, because the compiled addresses are derived from m_baseOffset.
 */
#include "values/routing/InstBus.h"

#include <algorithm>
#include <cmath>

#include "asm/code/AsmMem.h"
#include "asm/run/SnippetCache.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/support/SoundContext.h"
#include "engine/support/StreamSnippets.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineServices.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"
#include "values/support/GrowingBody.h"
#include "values/any/InstAllBase.h"
#include "values/support/PinLabelFit.h"
#include "values/support/RoutingText.h"

namespace bus_detail {

// Given as the name of a pin that has outlived its element, for instance because a link keeps it
// from being parked. DrawBody writes the short form in its place.
const char kNotApplicable[] = "*not applicable";
const char kNotApplicableShort[] = "*n/a";
// A stored or requested width beyond the sheet is taken as the sheet's width.
constexpr float kMaxPinX = 1000.0f;
// Data memory of the extract: 32 bytes of scratch, then 32 bytes per stream-typed output.
constexpr int32_t kSlotSize = 32;

bool IsStreamType(int type) { return ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_AllStreams); }
bool IsFloatStream(int type) { return ConnectorTypeInGroup(static_cast<unsigned>(type), CTG_FloatStreams); }

}  // namespace bus_detail

namespace busd = bus_detail;

// --- Shared --------------------------------------------------------------------------------------

CInstBusBase::CInstBusBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(typeId, synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  // The output pins sit 2 units inside the right edge. Without a symbol the value is 4, which
  // matches the width of 6 that SetSize assumes in that case.
  m_outputPinX = GetSymbol() ? GetSymbol()->m_bounds.Width - 2.0f : 4.0f;
  QueueForRelink();
}

// Keeps CT_None from being stored as a pin's type: a pin whose other end has no type to offer
// becomes a template.
int CInstBusBase::OrTemplate(int type) { return type == CT_None ? CT_Template : type; }

// Replaces the cached names. The flag is set before OnNamesRead runs, so a hook that asks for the
// names does not start a second read.
void CInstBusBase::ReadNames() {
  // The qualified call uses the base lookup, not the one in CInstBusCreate that also hands out
  // spare pins.
  CConnectorIn* in = CInst::GetInput(0);
  const CString text = in ? in->GetString(NewTriggerId()) : CString();
  m_names.clear();
  SplitRoutingText(text, m_names);
  m_namesRead = true;
  OnNamesRead();
}

// Lets a request that arrives before RefreshLinks still find the names. Once they are read, a new
// text takes effect only through another ReadNames, as in NamesChanged.
void CInstBusBase::EnsureNames() {
  if (!m_namesRead) ReadNames();
}

const std::vector<CString>& CInstBusBase::GetNames() {
  EnsureNames();
  return m_names;
}

// Gives the position of the first match, so with duplicate names the later ones are not reached
// this way; -1 means the name is not on this bus.
int CInstBusBase::FindName(const CString& name) {
  EnsureNames();
  for (size_t k = 0; k < m_names.size(); ++k)
    if (m_names[k] == name) return static_cast<int>(k);
  return -1;
}

// Only adds pins, and works from m_names as last read. Spares are used up before new pins are
// made: with 3 names, 1 pin and 1 unlinked spare, the spare is restored and one pin is created.
// Restoring linked spares comes first and may go past the wanted count.
void CInstBusBase::SyncBusPins() {
  CRouterPins::Side& side = DynamicSide();
  const int wanted = std::min(static_cast<int>(m_names.size()), kMaxDynamicPins);
  // Spares that regained links come back with every spare before them.
  for (size_t k = m_pins.ReachOfLinkedSpares(); k > 0; --k) {
    CConnectorBase* pin = m_pins.Restore(side);
    pin->SetDataType(LinkedType(pin));
  }
  while (DynamicCount() < wanted && m_pins.HasSpares()) m_pins.Restore(side, CT_Template);
  while (DynamicCount() < wanted) side.AppendNew(CT_Template);
}

// Parks pins from the end and stops at the first linked one, so unlinked pins in front of it stay
// too. With 2 names, 5 pins and a link on the fourth, only the fifth is parked; the third and
// fourth remain and are marked as not applicable.
void CInstBusBase::TrimBusPins() {
  CRouterPins::Side& side = DynamicSide();
  const int wanted = static_cast<int>(m_names.size());
  while (DynamicCount() > wanted && !side.Last()->HasLinks()) m_pins.Park(side);
}

// Does not trim, so pins beyond the names, such as those created by LoadPins, survive until a
// change of names or types trims them.
void CInstBusBase::RefreshLinks() {
  ReadNames();
  SyncBusPins();
  ApplyBusNames();
}

void CInstBusBase::NamesChanged() {
  ReadNames();
  SyncBusPins();
  TrimBusPins();
  ApplyBusNames();
}

// Does nothing without an engine or while compiling is held. The audio lock is kept until the
// function returns, so it covers the whole of ClearAudio.
void CInstBusBase::ClearEngineAudio() {
  IEngineServices* engine = GetEngine();
  if (!engine || engine->IsCompileHeld()) return;
  CSingleLock lock(&AudioLock(), true);
  engine->ClearAudio();
}

// Versions up to 90 hold no width, so nothing is read for them and the constructor's value stays.
// With a symbol 6 wide, a stored 2 becomes 4 and a stored 5000 becomes 1000. The pins start as
// unnamed templates; ApplyBusNames completes them later.
void CInstBusBase::LoadPins(CArchive& ar, int version, int count) {
  if (version > 90) {
    float x = 0.0f;
    ar >> x;
    const float least = GetSymbol() ? GetSymbol()->m_bounds.Width - 2.0f : 4.0f;
    m_outputPinX = x >= least ? std::min(x, busd::kMaxPinX) : least;  // NaN: the least
  }
  CRouterPins::Side& side = DynamicSide();
  for (int k = 0; k < count; ++k) side.AppendNew(CT_Template);
}

// Turns a requested body width into the x of the output pins: 20 gives 18, and anything narrower
// than the symbol gives the symbol's width less 2. The pins take the truncated value, while the
// body keeps the fraction.
void CInstBusBase::SetSize(Gdiplus::SizeF size) {
  const float symbolWidth = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  const float wanted = size.Width >= symbolWidth ? size.Width : symbolWidth;  // NaN: the symbol's
  m_outputPinX = std::min(wanted - 2.0f, busd::kMaxPinX);
  const auto x = static_cast<int16_t>(std::trunc(m_outputPinX));
  for (int k = 0; k < GetOutputCount(); ++k) {
    CConnectorOut* out = GetOutputs()[static_cast<size_t>(k)];
    out->SetIndex(k);
    out->SetPinOffset(x, out->GetPinY());
  }
}

// The height follows the fuller side, plus one row. With 4 inputs, 1 output and MinRows no larger
// than 5, there are 5 rows and a height of 11 units; a pin x of 18 gives a width of 20. The
// rectangle starts one unit left of the component's x.
Gdiplus::RectF CInstBusBase::GetRect(float scale) {
  const int rows = std::max({GetInputCount() + 1, GetOutputCount() + 1, MinRows()});
  return Gdiplus::RectF((static_cast<float>(GetX()) - 1.0f) * scale, static_cast<float>(GetY()) * scale,
                        (m_outputPinX + 2.0f) * scale, (2.0f * static_cast<float>(rows) + 1.0f) * scale);
}

Gdiplus::RectF CInstBusBase::GetLabelRect(Gdiplus::PointF p) {
  return Gdiplus::RectF(p.X, p.Y - 1.5f, m_outputPinX + 2.0f, 2.0f);
}

// Sizes the symbol's body just before the base class draws it. The height agrees with GetRect
// unless MinRows decides there: 4 inputs give 2 * 4 + 3 = 11 here and 2 * 5 + 1 = 11 there.
void CInstBusBase::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  SetGrowingBody(GetSymbol(), m_outputPinX,
                 2.0f * static_cast<float>(std::max(GetInputCount(), GetOutputCount())) + 3.0f);
  CInst::Draw(g, origin, scale, clip);
}

void CInstBusBase::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  // The labels are m_outputPinX - 2 wide, so at 2 or less there is no room for any.
  if (!g || m_outputPinX <= 2.0f) return;
  // The growing pins start at 1 on a create, behind the names input, and at 0 on an extract, so
  // this index also tells on which side the labels belong.
  const bool input = FirstDynamicIndex() == 1;
  for (int index = FirstDynamicIndex(); index < FirstDynamicIndex() + DynamicCount(); ++index) {
    const bool beyond = index - FirstDynamicIndex() >= static_cast<int>(m_names.size());
    const CString text = beyond ? CString(busd::kNotApplicableShort) : DynamicSide().At(index)->GetOwnName();
    DrawFittedPinLabel(g, origin, scale, input, index, text, m_outputPinX - 2.0f, input ? 0.0f : 2.0f);
  }
}

// --- Bus create ----------------------------------------------------------------------------------

CInstBusCreate::CInstBusCreate(int, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstBusBase(134, synth, parent, x, y) {}

CInstBusCreate::~CInstBusCreate() = default;

// Leaves out the names input. The lower bound gives 0 instead of -1 while there are no inputs yet.
int CInstBusCreate::DynamicCount() const { return std::max(GetInputCount() - 1, 0); }

int CInstBusCreate::LinkedType(CConnectorBase* pin) {
  return OrTemplate(static_cast<CConnectorIn*>(pin)->GetSourceDataType());
}

// Input k takes name k - 1. With 3 names and 5 element inputs, inputs 1 to 3 are named, while 4
// and 5 lose their type and are marked as not applicable.
void CInstBusCreate::ApplyBusNames() {
  const int n = static_cast<int>(m_names.size());
  for (int k = BusCreatePins::In::kFirstElement; k < GetInputCount(); ++k) {
    CConnectorIn* in = GetInputs()[static_cast<size_t>(k)];
    if (k <= n) {
      in->SetName(m_names[static_cast<size_t>(k - 1)]);
      // Only an input whose previous type is CT_None takes its source's type here; the others keep
      // the type they have.
      if (in->GetPreviousDataType() == CT_None) in->SetDataType(OrTemplate(in->GetSourceDataType()));
    } else {
      in->SetDataType(CT_Template);
      in->SetName(busd::kNotApplicable);
    }
  }
}

// Indexes past the live inputs reach the spares: with 4 inputs and 2 spares, 4 and 5 give the
// spares and 6 gives null. This lets a parked pin be linked again, after which SyncBusPins brings
// it back.
CConnectorIn* CInstBusCreate::GetInput(int i) {
  if (i >= 0 && i < GetInputCount()) return GetInputs()[static_cast<size_t>(i)];
  const long spare = static_cast<long>(i) - GetInputCount();
  return i >= 0 && spare < static_cast<long>(m_pins.SpareCount()) ? static_cast<CConnectorIn*>(m_pins.Spare(static_cast<size_t>(spare)))
                                                            : nullptr;
}

void CInstBusCreate::PlaceOutputs() {
  const auto x = static_cast<int16_t>(std::trunc(m_outputPinX));
  for (int k = 0; k < GetOutputCount(); ++k) {
    CConnectorOut* out = GetOutputs()[static_cast<size_t>(k)];
    out->SetIndex(k);
    out->SetPinOffset(x, out->GetPinY());
  }
}

// LoadState reads the same two items in this order, first the count as one byte and then the
// width.
void CInstBusCreate::SaveState(CArchive& ar) {
  ar << static_cast<uint8_t>(std::clamp(DynamicCount(), 0, kMaxDynamicPins)) << m_outputPinX;
}

void CInstBusCreate::LoadState(CArchive& ar, int version) {
  uint8_t count = 0;
  ar >> count;
  LoadPins(ar, version, count);
  // Has to follow LoadPins, which may have changed the pin x used here.
  PlaceOutputs();
}

CConnectorOut* CInstBusCreate::BusOutput() { return GetOutputAt(static_cast<int16_t>(BusCreatePins::Out::kBus)); }

// The names may outnumber the pins, since SyncBusPins stops at kMaxDynamicPins. A name without a
// pin gives null, just like an unknown name.
CConnectorIn* CInstBusCreate::ElementInput(const CString& name) {
  const int k = FindName(name);
  return k >= 0 && k + 1 < GetInputCount() ? GetInputs()[static_cast<size_t>(k + 1)] : nullptr;
}

// Unlike ElementInput this returns all inputs that share the name, in pin order. With allForEmpty
// an empty name stands for the whole bus; without it an empty name matches only elements whose
// name is empty.
std::vector<CConnectorIn*> CInstBusCreate::MatchingInputs(const CString& name, bool allForEmpty) {
  EnsureNames();
  std::vector<CConnectorIn*> inputs;
  for (size_t k = 0; k < m_names.size() && static_cast<int>(k) + 1 < GetInputCount(); ++k)
    if ((allForEmpty && name.IsEmpty()) || m_names[k] == name) inputs.push_back(GetInputs()[k + 1]);
  return inputs;
}

void CInstBusCreate::UpdateInputType(int i) {
  if (i == BusCreatePins::In::kNames) return;
  EnsureNames();
  // An index past the live inputs is that of a spare; SyncBusPins below restores it and types it
  // from its link.
  if (i < GetInputCount()) {
    CConnectorIn* in = GetInputs()[static_cast<size_t>(i)];
    // Set here because ApplyBusNames takes the source's type only for inputs whose previous type
    // is CT_None.
    in->SetDataType(OrTemplate(in->GetSourceDataType()));
  }
  SyncBusPins();
  TrimBusPins();
  ApplyBusNames();
}

void CInstBusCreate::UpdateOutputType(int i) {
  CInst::UpdateOutputType(i);
  EnsureNames();
  ApplyBusNames();
}

// New names rebuild the pins and clear the audio. A trigger on an element input goes out under
// that pin's name, so that the other end can pick the outputs concerned.
void CInstBusCreate::L2R_TriggerId(TriggerId id, int i) {
  if (i == BusCreatePins::In::kNames) {
    NamesChanged();
    ClearEngineAudio();
    return;
  }
  EnsureNames();
  if (i < GetInputCount())
    if (CConnectorOut* out = BusOutput()) out->L2R_BusTriggerId(id, GetInputs()[static_cast<size_t>(i)]->GetOwnName());
}

// This and the pulls that follow share one pattern: the first input with the name is asked under a
// new trigger id, not the caller's, and a name without an input gives zero, an empty string or
// null.
float CInstBusCreate::R2L_BusGetFloat(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->GetFloat(NewTriggerId()) : 0.0f;
}
int32_t CInstBusCreate::R2L_BusGetInt(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->GetInt(NewTriggerId()) : 0;
}
CString CInstBusCreate::R2L_BusGetString(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->GetString(NewTriggerId()) : CString();
}
AreaValue* CInstBusCreate::R2L_BusGetArea(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->R2L_GetArea(NewTriggerId()) : nullptr;
}
ARGBValue* CInstBusCreate::R2L_BusGetColor(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->GetColor(NewTriggerId()) : nullptr;
}
Gdiplus::ColorMatrix* CInstBusCreate::R2L_BusGetColorMatrix(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->R2L_GetColorMatrix(NewTriggerId()) : nullptr;
}
Gdiplus::Pen* CInstBusCreate::R2L_BusGetPen(const CString& name, TriggerId, float scale, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->R2L_GetPen(NewTriggerId(), scale) : nullptr;
}
IntArray* CInstBusCreate::R2L_BusGetIntArray(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->GetIntArray(NewTriggerId()) : nullptr;
}
FloatArray* CInstBusCreate::R2L_BusGetFloatArray(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->GetFloatArray(NewTriggerId()) : nullptr;
}
StringArray* CInstBusCreate::R2L_BusGetStringArray(const CString& name, TriggerId, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->GetStringArray(NewTriggerId()) : nullptr;
}

// Appends to the list and leaves what the caller already has in it.
void CInstBusCreate::R2L_BusGetNames(TriggerId, BusNameList* names, int) {
  EnsureNames();
  if (names) names->insert(names->end(), m_names.begin(), m_names.end());
}

// The type is set on the input first and then passed on to its source; duplicates of the name all
// receive it.
void CInstBusCreate::R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int) {
  for (CConnectorIn* in : MatchingInputs(name, false)) {
    in->SetDataType(type);
    in->R2L_SetInOutType(id, type);
  }
}

// Stream passes of the create: each request by name reaches the matching inputs' sources.
void CInstBusCreate::R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int) {
  // The extract sends an empty name here, so a single request takes all elements through the same
  // running offset.
  for (CConnectorIn* in : MatchingInputs(name, true)) in->R2L_AllocateOffsets(id, nextOffset);
}
void CInstBusCreate::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize,
                                  int) {
  for (CConnectorIn* in : MatchingInputs(name, false)) in->R2L_Compile(id, stage, code, codeSize);
}
// One address is needed even when several inputs share the name, so the first one gives it,
// although R2L_Compile2 compiles them all.
int32_t CInstBusCreate::R2L_GetOffset2(const CString& name, TriggerId id, int) {
  CConnectorIn* in = ElementInput(name);
  return in ? in->GetOffset(id) : 0;
}
void CInstBusCreate::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int) {
  for (CConnectorIn* in : MatchingInputs(name, false)) in->R2L_InitData(id, process);
}
// Works in two steps. Requests by name initialise the matching inputs and mark them; a request
// with an empty name then runs over all elements and uses the marks to tell routed ones from the
// rest. With elements a and b and only a asked for by name, a is initialised normally in the
// second step and b under CSoundContextUnrouted. The marks count only if the context's passId
// equals the id that started them.
void CInstBusCreate::R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int) {
  EnsureNames();
  // The pass for the routed elements starts a new set of marks.
  if (id != m_initSoundId && OnlyRoutedSources(context)) {
    m_initSoundId = id;
    m_initSoundMarks.assign(static_cast<size_t>(std::max(GetInputCount(), 0)), 0);
  }
  if (!name.IsEmpty()) {
    for (size_t k = 0; k < m_names.size() && static_cast<int>(k) + 1 < GetInputCount(); ++k) {
      if (m_names[k] != name) continue;
      GetInputs()[k + 1]->R2L_InitSound(id, context);
      if (k < m_initSoundMarks.size()) m_initSoundMarks[k] = 1;
    }
    return;
  }
  // Every element: those not asked for by name in the routed pass never let envelopes register.
  if (context && context->passId != m_initSoundId) std::fill(m_initSoundMarks.begin(), m_initSoundMarks.end(), 0);
  for (size_t k = 0; k < m_names.size() && static_cast<int>(k) + 1 < GetInputCount(); ++k) {
    CConnectorIn* in = GetInputs()[k + 1];
    if (k < m_initSoundMarks.size() && m_initSoundMarks[k]) {
      in->R2L_InitSound(id, context);
    } else {
      // The guard lives to the end of this block, so it covers this one input only.
      CSoundContextUnrouted unrouted(context);
      in->R2L_InitSound(id, context);
    }
  }
  // The marks serve one run over all elements; a further run in the same pass treats each element
  // as unrouted.
  std::fill(m_initSoundMarks.begin(), m_initSoundMarks.end(), 0);
}
void CInstBusCreate::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  for (CConnectorIn* in : MatchingInputs(name, true)) in->R2L_GetPolyStreamEndPoints(passId, set);
}

// Input 0 carries the names and has no element, so the valid range starts at 1 and name i - 1
// belongs to input i.
void CInstBusCreate::L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) {
  EnsureNames();
  if (i >= 1 && i <= static_cast<int>(m_names.size()))
    if (CConnectorOut* out = BusOutput()) out->L2R_BusGetPolyStreamEndPoints(m_names[static_cast<size_t>(i - 1)], passId, set);
}

void CInstBusCreate::L2R_ReLink(TriggerId id, int i) {
  // Passes on once per id. The extract's L2R_BusReLink ignores the name and relinks its float
  // stream outputs together, so repeating this for each element would add nothing there.
  if (!UpdateIfChanged(id, m_relinkId)) return;
  EnsureNames();
  if (i >= 1 && i <= static_cast<int>(m_names.size()) && i < GetInputCount())
    if (CConnectorOut* out = BusOutput()) out->L2R_BusReLink(GetInputs()[static_cast<size_t>(i)]->GetOwnName(), id);
}

void CInstBusCreate::L2R_OffsetChange(TriggerId id, CInst* inst, int i) {
  EnsureNames();
  if (i >= 1 && i <= static_cast<int>(m_names.size()) && i < GetInputCount())
    if (CConnectorOut* out = BusOutput()) out->L2R_BusOffsetChange(id, inst, GetInputs()[static_cast<size_t>(i)]->GetOwnName());
}

// The input number is not used: the question concerns the bus as a whole, so an element can count
// as active because of another one.
bool CInstBusCreate::L2R_StreamIsActive(TriggerId id, int) {
  CConnectorOut* out = BusOutput();
  return out && out->L2R_StreamIsActive(id);
}

// --- Bus extract ---------------------------------------------------------------------------------

CInstBusExtract::CInstBusExtract(int, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstBusBase(200, synth, parent, x, y) {}

CInstBusExtract::~CInstBusExtract() = default;


int CInstBusExtract::LinkedType(CConnectorBase* pin) {
  return OrTemplate(static_cast<CConnectorOut*>(pin)->L2R_GetTemplateType(NewTriggerId()));
}

// Keeps one last trigger id per name, in step with m_names. Reading the names again forgets the
// old ids, so a trigger already seen can pass once more.
void CInstBusExtract::OnNamesRead() { m_lastTriggerIds.assign(m_names.size(), -1); }

CConnectorIn* CInstBusExtract::BusInput() { return CInst::GetInput(BusExtractPins::In::kBus); }

void CInstBusExtract::SendElementType(const CString& name, int type) {
  if (CConnectorIn* bus = BusInput()) bus->R2L_BusSetInOutType(name, NewTriggerId(), type);
}

// Output k takes name k, and its type comes from what it is linked to on the right. Stream types
// are also sent back over the bus so that the producing element agrees with its consumer.
void CInstBusExtract::ApplyBusNames() {
  const int n = static_cast<int>(m_names.size());
  for (int k = 0; k < GetOutputCount(); ++k) {
    CConnectorOut* out = GetOutputs()[static_cast<size_t>(k)];
    if (k >= n) {
      out->SetDataType(CT_Template);
      out->SetName(busd::kNotApplicable);
      continue;
    }
    const CString& name = m_names[static_cast<size_t>(k)];
    out->SetName(name);
    int type = out->L2R_GetTemplateType(NewTriggerId());
    if (type == CT_None) {
      // An output that has lost its links but still holds a float stream type puts the producer's
      // element back to CT_Stream. This has to happen before SetDataType below overwrites the old
      // type, which is the only sign of it.
      if (!out->HasLinks() && busd::IsFloatStream(out->GetDataType())) SendElementType(name, CT_Stream);
      type = CT_Template;
    }
    if (busd::IsStreamType(type)) SendElementType(name, type);
    out->SetDataType(type);
  }
}

void CInstBusExtract::SaveState(CArchive& ar) {
  ar << static_cast<uint8_t>(std::clamp(GetOutputCount(), 0, kMaxDynamicPins)) << m_outputPinX;
}

void CInstBusExtract::LoadState(CArchive& ar, int version) {
  uint8_t count = 0;
  ar >> count;
  LoadPins(ar, version, count);
}

void CInstBusExtract::UpdateOutputType(int i) {
  EnsureNames();
  if (i >= 0 && i < GetOutputCount()) {
    CConnectorOut* out = GetOutputs()[static_cast<size_t>(i)];
    int type = out->L2R_GetTemplateType(NewTriggerId());
    if (type == CT_None) {
      // Done while the old type is still on the pin. Once it is CT_Template, ApplyBusNames below
      // finds no float stream left on this output and does not send the same message again.
      if (!out->HasLinks() && busd::IsFloatStream(out->GetDataType()) && i < static_cast<int>(m_names.size()))
        SendElementType(m_names[static_cast<size_t>(i)], CT_Stream);
      type = CT_Template;
    }
    out->SetDataType(type);
  }
  SyncBusPins();
  TrimBusPins();
  ApplyBusNames();
}

// Carries a type from an output back to the producer: it is set on this pin, then sent over the
// bus under the element's name. A repeated id ends it at once.
void CInstBusExtract::R2L_SetInOutType(TriggerId id, int type, int i) {
  if (!UpdateIfChanged(id, m_inOutTypeId)) return;
  if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(i))) out->SetDataType(type);
  CConnectorIn* names = CInst::GetInput(BusExtractPins::In::kNames);
  // An empty list with a linked names input is read again, since the earlier read may have come
  // too soon. Without names the request below would have no element to go to and would be dropped.
  if (m_names.empty() && names && names->HasLinks()) {
    ReadNames();
    SyncBusPins();
    ApplyBusNames();
  }
  EnsureNames();
  if (i >= 0 && i < static_cast<int>(m_names.size()))
    if (CConnectorIn* bus = BusInput()) bus->R2L_BusSetInOutType(m_names[static_cast<size_t>(i)], id, type);
}

// The first output with the name answers; CT_None means that this extract has no such output.
int CInstBusExtract::L2R_BusGetInputType(const CString& name, TriggerId id, int) {
  EnsureNames();
  for (size_t k = 0; k < m_names.size() && k < GetOutputs().size(); ++k)
    if (m_names[k] == name) return GetOutputs()[k]->L2R_GetTemplateType(id);
  return CT_None;
}

void CInstBusExtract::L2R_TriggerId(TriggerId id, int i) {
  if (i == BusExtractPins::In::kNames) {
    NamesChanged();
    for (size_t k = 0; k < m_names.size() && k < GetOutputs().size(); ++k) GetOutputs()[k]->Trigger(id);
    // Value outputs alone do not call for clearing the audio; a stream does, and so does a
    // template, whose final type is still open.
    for (int k = 0; k < GetOutputCount(); ++k) {
      const int type = GetOutputs()[static_cast<size_t>(k)]->GetDataType();
      if (busd::IsStreamType(type) || type == CT_Template) ClearEngineAudio();
    }
    return;
  }
  // A trigger for the bus as a whole names no element, so all named outputs fire; L2R_BusTriggerId
  // handles the single element.
  if (i == BusExtractPins::In::kBus) {
    EnsureNames();
    for (size_t k = 0; k < m_names.size() && k < GetOutputs().size(); ++k) GetOutputs()[k]->Trigger(id);
  }
}

void CInstBusExtract::L2R_BusTriggerId(TriggerId id, const CString& name, int) {
  EnsureNames();
  for (size_t k = 0; k < m_names.size() && k < m_lastTriggerIds.size(); ++k) {
    // The name is compared first, so an id is recorded only for outputs it concerns. If id 7
    // arrives twice for a, the second is dropped, while id 7 for b still passes.
    if (m_names[k] != name || !UpdateIfChanged(id, m_lastTriggerIds[k])) continue;
    if (k < GetOutputs().size()) GetOutputs()[k]->Trigger(id);
  }
}

// The pointer refers into m_names and is good only until the names are read again. Null stands for
// an output without an element.
const CString* CInstBusExtract::ElementName(int i) {
  EnsureNames();
  return i >= 0 && i < static_cast<int>(m_names.size()) ? &m_names[static_cast<size_t>(i)] : nullptr;
}

// Value pulls become bus requests for the output's name through the Bus input.
#define TW_BUS_PULL(call, empty)              \
  const CString* name = ElementName(i);       \
  CConnectorIn* bus = name ? BusInput() : nullptr; \
  return bus ? bus->call : empty

// The bus is looked up only when the output has a name, so the name is not dereferenced when it is
// null; the empty value is returned instead.
float CInstBusExtract::R2L_GetFloat(TriggerId id, int i) { TW_BUS_PULL(R2L_BusGetFloat(*name, id), 0.0f); }
int32_t CInstBusExtract::R2L_GetInt(TriggerId id, int i) { TW_BUS_PULL(R2L_BusGetInt(*name, id), 0); }
// There is no separate request for a boolean: the element is pulled as an integer, and anything
// but 0 is true.
bool CInstBusExtract::R2L_GetBoolean(TriggerId id, int i) { TW_BUS_PULL(R2L_BusGetInt(*name, id) != 0, false); }
CString CInstBusExtract::R2L_GetString(TriggerId id, int i) { TW_BUS_PULL(R2L_BusGetString(*name, id), CString()); }
AreaValue* CInstBusExtract::R2L_GetArea(TriggerId id, int i) { TW_BUS_PULL(R2L_BusGetArea(*name, id), nullptr); }
ARGBValue* CInstBusExtract::R2L_GetColor(TriggerId id, int i) { TW_BUS_PULL(R2L_BusGetColor(*name, id), nullptr); }
Gdiplus::ColorMatrix* CInstBusExtract::R2L_GetColorMatrix(TriggerId id, int i) {
  TW_BUS_PULL(R2L_BusGetColorMatrix(*name, id), nullptr);
}
Gdiplus::Pen* CInstBusExtract::R2L_GetPen(TriggerId id, float scale, int i) {
  TW_BUS_PULL(R2L_BusGetPen(*name, id, scale), nullptr);
}
IntArray* CInstBusExtract::R2L_GetIntArray(TriggerId id, int i) { TW_BUS_PULL(R2L_BusGetIntArray(*name, id), nullptr); }
FloatArray* CInstBusExtract::R2L_GetFloatArray(TriggerId id, int i) {
  TW_BUS_PULL(R2L_BusGetFloatArray(*name, id), nullptr);
}
StringArray* CInstBusExtract::R2L_GetStringArray(TriggerId id, int i) {
  TW_BUS_PULL(R2L_BusGetStringArray(*name, id), nullptr);
}

#undef TW_BUS_PULL

// --- Extract stream passes ------------------------------------------------------------------------

void CInstBusExtract::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  // The id check reserves memory once per pass, even if several outputs are asked.
  if (!nextOffset || !UpdateIfChanged(id, m_allocateId)) return;
  m_baseOffset = *nextOffset;
  *nextOffset = R2L_GetOffset(id, GetOutputCount());
  // Comes after the extract's own block has been taken, so whatever the producers reserve lies
  // behind it.
  if (CConnectorIn* bus = BusInput()) bus->R2L_AllocateOffsets2(CString(), id, nextOffset);
}

// Slots are counted from the current types, so these must not change between allocation and
// compiling. With a base of 64 and streams on outputs 0 and 2 of three, the scratch is at 64,
// output 0 at 96 and output 2 at 128; index 3 gives 160, the end of the block.
int32_t CInstBusExtract::R2L_GetOffset(TriggerId, int i) {
  int32_t offset = m_baseOffset + busd::kSlotSize;
  for (int k = 0; k < i && k < GetOutputCount(); ++k)
    if (busd::IsStreamType(GetOutputs()[static_cast<size_t>(k)]->GetDataType())) offset += busd::kSlotSize;
  return offset;
}

// Compiles the producer first, so that its value is ready when the two snippets behind it copy it
// into this output's slot.
void CInstBusExtract::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) {
  const CString* name = ElementName(i);
  CConnectorIn* bus = BusInput();
  if (!name || !bus || !codeSize || i >= GetOutputCount()) return;
  bus->R2L_Compile2(*name, id, stage, code, codeSize);
  // Load the producer's element into the scratch, store it into this output's slot.
  static constexpr int32_t kLoad[] = {10, 14, 18};
  static constexpr int32_t kStore[] = {30, 31, 32};
  // Clamped to 0..2 because it indexes both tables, which have three entries each.
  const int valueClass = std::clamp(StreamValueClassOf(GetOutputs()[static_cast<size_t>(i)]->GetDataType()), 0, 2);
  const int32_t elementOffset = bus->R2L_GetOffset2(*name, id);
  const struct {
    int32_t snippet;
    int32_t io;
  } parts[] = {{kLoad[valueClass], elementOffset}, {kStore[valueClass], R2L_GetOffset(id, i)}};
  // The load has to run before the store, as both go through the scratch at m_baseOffset. With
  // code null nothing is written and only the stage sizes are added, so the same call can measure
  // the space first.
  for (const auto& part : parts) {
    CAsmMem* snippet = GetStandardCodeSnippet(part.snippet, true);
    if (!snippet) continue;
    snippet->SetVarAddress("io", part.io);
    snippet->SetVarAddress("tmp", m_baseOffset);
    const auto s = static_cast<uint32_t>(stage);
    *codeSize += code ? snippet->CopyStageCode(code + *codeSize, s) : (stage >= 0 && stage <= 3 ? snippet->GetStageSize(s) : 0);
    // The loop owns each snippet it obtained and frees it once its code is copied or measured.
    delete snippet;
  }
}

void CInstBusExtract::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) {
  // Stored before the name is looked up, so an output without an element gets the process too.
  SetSoundProcess(process);
  const CString* name = ElementName(i);
  if (CConnectorIn* bus = name ? BusInput() : nullptr) bus->R2L_BusInitData(*name, id, process);
}

// Supplies both kinds of request that R2L_BusInitSound of the create expects: by name in the
// routed pass, with an empty name otherwise. An output without a name asks for nothing in either.
void CInstBusExtract::R2L_InitSound(TriggerId id, CSoundContext* context, int i) {
  const CString* name = ElementName(i);
  if (!name) return;
  // The routed pass asks for this output's element only; the pass for every source for all.
  if (CConnectorIn* bus = BusInput()) bus->R2L_BusInitSound(OnlyRoutedSources(context) ? *name : CString(), id, context);
}

void CInstBusExtract::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) {
  const CString* name = ElementName(i);
  if (CConnectorIn* bus = name ? BusInput() : nullptr) bus->R2L_BusGetPolyStreamEndPoints(*name, passId, set);
}

// Compares the names on the pins, not m_names, so no read of the names is started here. An empty
// name takes in all outputs.
void CInstBusExtract::L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  for (CConnectorOut* out : GetOutputs())
    if (name.IsEmpty() || out->GetOwnName() == name) out->L2R_GetPolyStreamEndPoints(passId, set);
}

// The name plays no part: any relink on the bus goes on to all float stream outputs.
void CInstBusExtract::L2R_BusReLink(const CString&, TriggerId id, int) {
  for (CConnectorOut* out : GetOutputs())
    if (busd::IsFloatStream(out->GetDataType())) out->L2R_ReLink(id);
}

void CInstBusExtract::L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name, int) {
  for (CConnectorOut* out : GetOutputs())
    if (out->GetOwnName() == name) out->L2R_OffsetChange(id, inst);
}

bool CInstBusExtract::L2R_StreamIsActive(TriggerId id, int) {
  // Several paths may ask under the same id; only the first walks the outputs, and the others get
  // the stored answer.
  if (!UpdateIfChanged(id, m_streamActiveId)) return m_streamActive;
  // Cleared before the walk, so that a question coming back here under the same id gets false
  // instead of going round again.
  m_streamActive = false;
  for (CConnectorOut* out : GetOutputs()) {
    const int type = out->GetDataType();
    // Outputs still typed as template are asked as well, since their type alone does not rule out
    // a stream behind them.
    if ((busd::IsFloatStream(type) || type == CT_Template) && out->L2R_StreamIsActive(id)) {
      m_streamActive = true;
      break;
    }
  }
  return m_streamActive;
}
