/*
 * Provides the common behaviour of a component in the schematic. A component takes its connectors
 * from the symbol of its type id, owns them, and finds the engine by asking its parent module for
 * the synth. Requests from outputs and notices from inputs arrive with a connector index and meet
 * neutral defaults that derived types override. Generic stream connectors take their concrete type
 * from what they are linked to: L2R_ReLink2 carries a change downstream, R2L_SetInOutType carries
 * the type back upstream, and UpdateOutputType undoes it. Both passes share one remembered id, so
 * a new round needs a new id.
 */
#include "engine/component/Inst.h"

#include <atomic>
#include <cmath>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineHooks.h"
#include "engine/core/EngineServices.h"
#include "engine/core/EngineSettings.h"
#include "engine/midi/MidiMessage.h"
#include "engine/component/RuntimeContext.h"
#include "engine/core/StateData.h"
#include "engine/component/TimedEventBase.h"
#include "platform/base/ProcessValues.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"

// One switch for the drawing of the whole program, not a setting of a single component.
// DrawScaledInto also reserves room for the shadow by it.
bool CInst::DrawShadows = true;

namespace {

// TriggerId counter of components without an engine; ids are drawn on worker threads too.
std::atomic<TriggerId> s_processTriggerId{0};

bool InstTypeInGroup(int type, int group) { return ConnectorTypeInGroup(static_cast<unsigned>(type), static_cast<unsigned>(group)); }

// A type text of the symbol row; id 0 is no text.
CString TypeText(int id) { return id > 0 ? CString(LoadResString(static_cast<unsigned>(id)).c_str()) : CString(); }

// Gives the type written in the symbol, which stays generic even after propagation has made the
// live connector concrete. A missing symbol or an index past its list gives CT_None. A negative
// index is not checked for.
int DeclaredInputType(const CPrimitiveSymbol* symbol, int j) {
  return symbol && j < static_cast<int>(symbol->m_inputs.size()) ? symbol->m_inputs[j]->GetDataType() : CT_None;
}

// The same lookup for outputs, with the same limits.
int DeclaredOutputType(const CPrimitiveSymbol* symbol, int j) {
  return symbol && j < static_cast<int>(symbol->m_outputs.size()) ? symbol->m_outputs[j]->GetDataType() : CT_None;
}

// Families of the stream type propagation.
enum class StreamFamily { Poly, Mono, Mono4, Generic };

// The two Mono4 types are tested before the mono group, so they keep their own family even if that
// group includes them. Whatever fits no family is Generic, which leaves generic connectors
// generic.
StreamFamily FamilyOf(int type) {
  if (InstTypeInGroup(type, CTG_PolyFamily)) return StreamFamily::Poly;
  if (type == CT_Mono4 || type == CT_Mono4Double) return StreamFamily::Mono4;
  if (InstTypeInGroup(type, CTG_MonoFamily)) return StreamFamily::Mono;
  return StreamFamily::Generic;
}

// The concrete type a generic stream connector takes in a family.
int ConcreteStreamType(int declared, StreamFamily family) {
  // Only the three generic stream types are translated: in the Poly family CT_Stream becomes
  // CT_Poly and CT_StreamBoolean becomes CT_PolyBoolean. Mono and Mono4 share CT_MonoBoolean.
  switch (declared) {
    case CT_Stream:
      switch (family) {
        case StreamFamily::Poly: return CT_Poly;
        case StreamFamily::Mono: return CT_Mono;
        case StreamFamily::Mono4: return CT_Mono4;
        case StreamFamily::Generic: return CT_Stream;
      }
      break;
    case CT_StreamBoolean:
      switch (family) {
        case StreamFamily::Poly: return CT_PolyBoolean;
        case StreamFamily::Mono: return CT_MonoBoolean;
        case StreamFamily::Mono4: return CT_MonoBoolean;
        case StreamFamily::Generic: return CT_StreamBoolean;
      }
      break;
    case CT_StreamDouble:
      switch (family) {
        case StreamFamily::Poly: return CT_PolyDouble;
        case StreamFamily::Mono: return CT_MonoDouble;
        case StreamFamily::Mono4: return CT_Mono4Double;
        case StreamFamily::Generic: return CT_StreamDouble;
      }
      break;
    default:
      break;
  }
  // Reached by types that are not generic, which keep their declared type whatever the family.
  return declared;
}

// Drops the fraction towards zero, so 2.9 gives 2 and -2.9 gives -2.
int16_t TruncPin(float v) { return static_cast<int16_t>(static_cast<int32_t>(std::trunc(v))); }

// Brings a stored coordinate into 0 to 1020 by repeated subtraction: 1500 becomes 480, while 1020
// itself stays.
uint16_t WrapCoordinate(uint16_t v) {
  while (v > 1020) v = static_cast<uint16_t>(v - 1020);
  return v;
}

// Clamps to the range of the unsigned field, since a plain cast of a negative sum would not give a
// usable position. The fraction is dropped on each move: 10 + 0.9 stays 10, but 10 - 0.5 becomes
// 9.
uint16_t MovedCoordinate(uint16_t v, float delta) {
  const float sum = static_cast<float>(v) + delta;
  if (sum <= 0.0f) return 0;
  if (sum >= 65535.0f) return 65535;
  return static_cast<uint16_t>(std::trunc(sum));
}

}  // namespace

// The id is kept next to the symbol so that a component whose type has no symbol still knows what
// it was created as. Type id 1 gets no connectors here even if it has a symbol.
CInst::CInst(uint16_t typeId, CSynth* /*synth*/, CInstCustom* parent, uint16_t x, uint16_t y)
    : m_pParent(parent), m_x(x), m_y(y), m_createdTypeId(typeId) {
  m_pSymbol = GetPrimitiveSymbol(typeId);
  if (m_pSymbol && typeId != 1) CreateConnectorsFromSymbol();
  for (CConnectorIn* in : m_inputs) {
    if (InstTypeInGroup(in->GetDataType(), CTG_MonoOrPolyFamily)) {
      // One entry in the queue is enough for the component, whatever its number of stream inputs,
      // hence the break.
      QueueForRelink();
      break;
    }
  }
}

// Existing connectors are not rebuilt, so the new symbol should match them. An id without a symbol
// changes nothing.
void CInst::ReplaceSymbol(uint16_t typeId) {
  if (CPrimitiveSymbol* symbol = GetPrimitiveSymbol(typeId)) {
    m_pSymbol = symbol;
    m_createdTypeId = typeId;
  }
}

// Expects a symbol. Each connector is given the current list length as its index before it is
// appended, so index and list position agree: the first output gets 0, the second 1.
void CInst::CreateConnectorsFromSymbol() {
  for (CConnectorInfo* info : m_pSymbol->m_outputs) {
    auto* out = new CConnectorOut(this, GetOutputCount(), TruncPin(info->m_x), TruncPin(info->m_y));
    out->SetSymbol(info->m_type);
    m_outputs.push_back(out);
  }
  for (CConnectorInfo* info : m_pSymbol->m_inputs) {
    auto* in = new CConnectorIn(this, GetInputCount(), TruncPin(info->m_x), TruncPin(info->m_y));
    in->SetSymbol(info->m_type);
    m_inputs.push_back(in);
  }
}

// The component owns its connectors. The input list is emptied before the outputs are deleted, so
// code that runs during their destruction finds no pointers to freed inputs.
CInst::~CInst() {
  for (CConnectorIn* in : m_inputs) delete in;
  m_inputs.clear();
  for (CConnectorOut* out : m_outputs) delete out;
  m_outputs.clear();
}

// The symbol's id wins over the one kept at creation, which serves only when there is no symbol.
uint16_t CInst::GetTypeId() const {
  return m_pSymbol ? static_cast<uint16_t>(m_pSymbol->m_id) : m_createdTypeId;
}

// --- Engine helpers --------------------------------------------------------------------------

IEngineServices* CInst::GetEngine() { return GetEngineServices(GetSynth()); }

// Without an engine the ids come from a counter shared by the process. Relaxed order is enough
// there, because only the uniqueness of the number matters and no other data is published with it.
TriggerId CInst::NewTriggerId() {
  if (IEngineServices* engine = GetEngine()) return engine->NextTriggerId();
  return s_processTriggerId.fetch_add(1, std::memory_order_relaxed);
}

// Replaces the caller's id so that the next send counts as a new event. In trigger limit mode 1,
// or without an engine, the id stays as it was. The pointer must not be null.
TriggerId CInst::RefreshTriggerId(TriggerId* id) {
  IEngineServices* engine = GetEngine();
  if (engine) {
    CRuntimeContext* context = engine->GetRuntimeContext();
    if (!context || context->GetTriggerLimitMode() != 1) *id = NewTriggerId();
  }
  return *id;
}

// Answers true for modes other than 1. A missing runtime context counts as standard, and without
// an engine the global settings decide.
bool CInst::UsesStandardTriggerLimit() {
  if (IEngineServices* engine = GetEngine()) {
    CRuntimeContext* context = engine->GetRuntimeContext();
    return !context || context->GetTriggerLimitMode() != 1;
  }
  return EngineSettings().GetTriggerLimit() != 1;
}

// CConnectorOut::Trigger raises the depth while it serves two or more links. A component without
// an engine is told true.
bool CInst::IsInMultiLinkSend() {
  IEngineServices* engine = GetEngine();
  return !engine || engine->GetSendDepth() > 0;
}

bool CInst::IsEngineClosing() {
  IEngineServices* engine = GetEngine();
  return engine && engine->IsClosing();
}

// Each call needs a matching UnlockEngine. Without an engine both do nothing.
void CInst::LockEngine() {
  if (IEngineServices* engine = GetEngine()) engine->GetInstanceLock().Lock();
}

void CInst::UnlockEngine() {
  if (IEngineServices* engine = GetEngine()) engine->GetInstanceLock().Unlock();
}

// Always yields a mutex to lock, the global one when no engine is present, so callers need no null
// test.
CMutex& CInst::AudioLock() {
  IEngineServices* engine = GetEngine();
  return engine ? engine->GetAudioLock() : GlobalAudioLock();
}

// Works only while the engine is collecting. At other times the request is dropped, not kept for
// later.
void CInst::QueueForRelink() {
  IEngineServices* engine = GetEngine();
  if (engine && engine->IsCollectingRelinks()) engine->AppendToRelinkQueue(this);
}

// Has an effect only with an engine and outside an exported run time. RemoveFromModuleNotifyList
// uses the same conditions, so the two stay paired.
void CInst::AddToModuleNotifyList() {
  if (!GetEngine() || IsExportedRunTime()) return;
  if (IModuleServices* module = GetModuleServices(m_pParent)) module->AddToRemovalNotifyList(this);
}

void CInst::RemoveFromModuleNotifyList() {
  if (!GetEngine() || IsExportedRunTime()) return;
  if (IModuleServices* module = GetModuleServices(m_pParent)) module->RemoveFromRemovalNotifyList(this);
}

// Takes over the state object, and the caller must not use it afterwards. With a schematic window
// it goes to the engine, otherwise it is applied and deleted here.
void CInst::RecordStateForUndo(CStateData* state) {
  IEngineServices* engine = GetEngine();
  if (engine && engine->HasSchematicWindow()) {
    engine->RecordStateForUndo(this, state);
    return;
  }
  // No window keeps an undo stack: the change still happens, it only cannot be undone.
  if (state) SetStateData(state);
  delete state;
}

// Searches the declared types of the symbol, not the current types of the connectors, so the
// answer does not change when streams are linked.
bool CInst::TypeHasConnectorType(int type) const {
  if (!m_pSymbol) return false;
  for (const CConnectorInfo* info : m_pSymbol->m_inputs)
    if (info->GetDataType() == type) return true;
  for (const CConnectorInfo* info : m_pSymbol->m_outputs)
    if (info->GetDataType() == type) return true;
  return false;
}

// --- Editor, storage, geometry -----------------------------------------------------------------

CString CInst::GetTypeName() { return TypeText(m_pSymbol ? m_pSymbol->m_typeNameId : 0); }
CString CInst::GetTypeHelp() { return TypeText(m_pSymbol ? m_pSymbol->m_typeHelpId : 0); }

// Reads position, label and state in the order Save writes them. The type id that Save puts first
// is not read here; it must be consumed before, since it decides which component to create.
void CInst::Load(CArchive& ar, int version) {
  IEngineServices* engine = GetEngine();
  if (engine && engine->IsSaveCancelled()) return;
  // Up to version 120 a coordinate is read as one byte, from 121 on as a 16-bit number.
  LoadPosition(ar, static_cast<int16_t>(version) <= 120, &m_x, &m_y);
  ar >> m_label;
  LoadState(ar, version);
}

// The order of the fields is the file format, so a change here needs the same change in Load. A
// cancelled save writes nothing for this component.
void CInst::Save(CArchive& ar) {
  IEngineServices* engine = GetEngine();
  if (engine && engine->IsSaveCancelled()) return;
  // A type without a symbol keeps the id it was created as, so that it loads back as itself.
  const uint16_t typeId = GetTypeId();
  if (typeId != 0) ar << typeId;
  SavePosition(ar, m_x, m_y);
  ar << m_label;
  SaveState(ar);
}

// The 16-bit form is read signed and reinterpreted as unsigned, so a stored -1 becomes 65535 and
// WrapCoordinate turns it into 255.
void CInst::LoadPosition(CArchive& ar, bool asBytes, uint16_t* x, uint16_t* y) {
  uint16_t vx = 0;
  uint16_t vy = 0;
  if (asBytes) {
    uint8_t bx = 0;
    uint8_t by = 0;
    ar >> bx >> by;
    vx = bx;
    vy = by;
  } else {
    int16_t sx = 0;
    int16_t sy = 0;
    ar >> sx >> sy;
    vx = static_cast<uint16_t>(sx);
    vy = static_cast<uint16_t>(sy);
  }
  *x = WrapCoordinate(vx);
  *y = WrapCoordinate(vy);
}

void CInst::SavePosition(CArchive& ar, uint16_t x, uint16_t y) {
  // Bytes are written only when the setting asks for them and the file version is one that Load
  // reads as bytes. Only the low 8 bits are kept, so 300 would be stored as 44.
  if (EngineSettings().GetSavePositionsAsBytes() && ar.GetFileVersion() <= 120) {
    ar << static_cast<uint8_t>(x & 0xFF) << static_cast<uint8_t>(y & 0xFF);
  } else {
    ar << static_cast<int16_t>(x) << static_cast<int16_t>(y);
  }
}

// A plain component has no state of its own. A type that overrides one of this pair must override
// the other to match, because the archive has no marker to resynchronise on.
void CInst::LoadState(CArchive&, int) {}
void CInst::SaveState(CArchive&) {}

// Inputs come first and outputs second, and ReattachLinks keeps that order.
void CInst::DetachLinks() {
  for (CConnectorIn* in : m_inputs) in->DetachLinks();
  for (CConnectorOut* out : m_outputs) out->DetachLinks();
}

void CInst::ReattachLinks() {
  for (CConnectorIn* in : m_inputs) in->ReattachLinks();
  for (CConnectorOut* out : m_outputs) out->ReattachLinks();
}

// Lets the engine drop its references to this component. An override should still reach this, or
// the engine would keep a pointer to it.
void CInst::OnRemove() {
  if (IEngineServices* engine = GetEngine()) engine->ForgetInstance(this);
}

void CInst::OnInsert() {}

// Each stream input gets an id of its own. With a shared id, L2R_ReLink2 would take the second
// input for a repeat and ignore it.
void CInst::RefreshLinks() {
  for (int i = 0; i < GetInputCount(); ++i) {
    if (InstTypeInGroup(m_inputs[i]->GetDataType(), CTG_MonoOrPolyFamily)) L2R_ReLink2(NewTriggerId(), i);
  }
}

void CInst::RefreshLinksGuarded() {
  IEngineServices* engine = GetEngine();
  if (!engine) {
    RefreshLinks();
    return;
  }
  // The suspend count is raised for the whole refresh and lowered once afterwards, so nested calls
  // stay balanced.
  engine->RaiseSuspend();
  RefreshLinks();
  engine->LowerSuspend();
}

// X and Y are clamped separately, so a component pushed against one edge still moves along the
// other axis.
void CInst::MoveBy(Gdiplus::PointF delta) {
  m_x = MovedCoordinate(m_x, delta.X);
  m_y = MovedCoordinate(m_y, delta.Y);
}

void CInst::SetSize(Gdiplus::SizeF) {}
bool CInst::IsResizable() { return false; }
uint16_t CInst::GetX() { return m_x; }
uint16_t CInst::GetY() { return m_y; }

// Bounds are relative to the component and are scaled after the position is added: with bounds X
// 1, position 10 and scale 2 the left edge is 22. Without a symbol the size is negative, so
// drawing code can recognise that there is nothing to draw.
Gdiplus::RectF CInst::GetRect(float scale) {
  if (!m_pSymbol) return Gdiplus::RectF(-999, -999, -999, -999);
  const Gdiplus::RectF& b = m_pSymbol->m_bounds;
  return Gdiplus::RectF((b.X + m_x) * scale, (b.Y + m_y) * scale, b.Width * scale, b.Height * scale);
}

// The label band is 2 units high and begins 1.5 above the point, so it ends 0.5 below it. Without
// a symbol the width falls back to 6.
Gdiplus::RectF CInst::GetLabelRect(Gdiplus::PointF point) {
  return Gdiplus::RectF(point.X, point.Y - 1.5f, m_pSymbol ? m_pSymbol->m_bounds.Width : 6.0f, 2.0f);
}

// Climbs the tree: the parent module is asked as a component, and it may ask its own parent in
// turn. The result is null when there is no parent module.
CSynth* CInst::GetSynth() {
  IModuleServices* module = GetModuleServices(m_pParent);
  CInst* moduleInst = module ? module->AsInst() : nullptr;
  return moduleInst ? moduleInst->GetSynth() : nullptr;
}

// Property components refresh their property items themselves when their label changes.
void CInst::SetLabel(const CString& label) { m_label = label; }

bool CInst::IsInCurrentModule() {
  IEngineServices* engine = GetEngine();
  return engine && engine->IsCurrentModule(m_pParent);
}

// Having a parent is not enough: the module must also list this component as a child, which tells
// an inserted component from one that is only created or already taken out.
bool CInst::IsInSchematic() {
  IModuleServices* module = GetModuleServices(m_pParent);
  return GetEngine() && module && module->ContainsChild(this);
}

bool CInst::IsSuperseded() { return m_pSymbol && (m_pSymbol->m_flags & PSF_Superseded) != 0; }
bool CInst::IsModule() { return false; }
bool CInst::CanOpenModule() { return false; }
bool CInst::IsProperty() { return false; }
bool CInst::IsWirelessInput() { return false; }
bool CInst::IsWirelessOutput() { return false; }
bool CInst::IsComPort() { return false; }
bool CInst::IsIOComponent() { return false; }
bool CInst::IsEditBox() { return false; }
bool CInst::CanBeProperty() { return false; }
bool CInst::HasError() { return false; }
bool CInst::HasVariableConnectors() { return false; }
DllFamily CInst::GetRequiredDlls() { return 0; }
void CInst::SetModuleOutIndex(int16_t) {}
void CInst::SetModuleInIndex(int16_t) {}
void CInst::UpdateInputType(int) {}

void CInst::UpdateOutputType(int i) {
  // The index has to be valid both in the symbol and in the live list, since the two can differ in
  // length.
  if (!m_pSymbol || i < 0 || i >= static_cast<int>(m_pSymbol->m_outputs.size()) || i >= GetOutputCount()) return;
  CConnectorOut* out = m_outputs[i];
  // While another link remains it still determines the stream type, so the reset waits until the
  // last link is gone.
  if (out->HasLinks()) return;
  const int declared = DeclaredOutputType(m_pSymbol, i);
  // Only an output declared generic that has since become concrete needs a reset, for example one
  // declared CT_Stream that now is CT_Poly.
  if (!InstTypeInGroup(declared, CTG_StreamFamily) || out->GetDataType() == declared) return;

  const TriggerId id = NewTriggerId();
  // The output that lost its links goes back first, then the other generic connectors follow,
  // because the concrete type had been spread over the whole component.
  out->SetDataType(declared);
  const int inputs = std::min(GetInputCount(), static_cast<int>(m_pSymbol->m_inputs.size()));
  for (int j = 0; j < inputs; ++j) {
    const int decl = DeclaredInputType(m_pSymbol, j);
    // Inputs that already have their declared type are skipped, which avoids needless requests to
    // their sources.
    if (!InstTypeInGroup(decl, CTG_StreamFamily) || m_inputs[j]->GetDataType() == decl) continue;
    m_inputs[j]->SetDataType(decl);
    m_inputs[j]->R2L_SetInOutType(id, decl);
  }
  const int outputs = std::min(GetOutputCount(), static_cast<int>(m_pSymbol->m_outputs.size()));
  for (int j = 0; j < outputs; ++j) {
    const int decl = DeclaredOutputType(m_pSymbol, j);
    if (InstTypeInGroup(decl, CTG_StreamFamily) && m_outputs[j]->GetDataType() != decl) m_outputs[j]->SetDataType(decl);
  }
  // Runs after the types are reset, so the targets find the generic type when they react. They
  // answer by sending their own type back if they still have one.
  for (int j = 0; j < GetOutputCount(); ++j) {
    if (IsOutputStream(j) || IsOutputStreamBoolean(j) || IsOutputStreamDouble(j)) m_outputs[j]->L2R_ReLink2(id);
  }
}

// An index out of range is ignored here and in SetOutputDataType.
void CInst::SetInputDataType(int i, int type) {
  if (CConnectorIn* in = GetInput(i)) in->SetDataType(type);
}

void CInst::SetOutputDataType(int i, int type) {
  if (CConnectorOut* out = GetOutputAt(static_cast<int16_t>(i))) out->SetDataType(type);
}

// These eight tests compare with one exact type, so a CT_Stream input that has become CT_Poly no
// longer counts as a stream here. An index out of range answers false.
bool CInst::IsInputTemplate(int i) { CConnectorIn* c = GetInput(i); return c && c->GetDataType() == CT_Template; }
bool CInst::IsOutputTemplate(int i) { CConnectorOut* c = GetOutputAt(static_cast<int16_t>(i)); return c && c->GetDataType() == CT_Template; }
bool CInst::IsInputStream(int i) { CConnectorIn* c = GetInput(i); return c && c->GetDataType() == CT_Stream; }
bool CInst::IsOutputStream(int i) { CConnectorOut* c = GetOutputAt(static_cast<int16_t>(i)); return c && c->GetDataType() == CT_Stream; }
bool CInst::IsInputStreamBoolean(int i) { CConnectorIn* c = GetInput(i); return c && c->GetDataType() == CT_StreamBoolean; }
bool CInst::IsOutputStreamBoolean(int i) { CConnectorOut* c = GetOutputAt(static_cast<int16_t>(i)); return c && c->GetDataType() == CT_StreamBoolean; }
bool CInst::IsInputStreamDouble(int i) { CConnectorIn* c = GetInput(i); return c && c->GetDataType() == CT_StreamDouble; }
bool CInst::IsOutputStreamDouble(int i) { CConnectorOut* c = GetOutputAt(static_cast<int16_t>(i)); return c && c->GetDataType() == CT_StreamDouble; }

// Returns null instead of reading past the list, which the helpers above rely on for their range
// check.
CConnectorIn* CInst::GetInput(int i) { return i >= 0 && i < GetInputCount() ? m_inputs[i] : nullptr; }
CConnectorIn* CInst::GetInputAt(int16_t i) { return GetInput(i); }
CConnectorOut* CInst::GetOutputAt(int16_t i) { return i >= 0 && i < GetOutputCount() ? m_outputs[i] : nullptr; }

// By default a link change counts as a trigger only while the input still has links, so taking
// away the last one causes none.
bool CInst::TriggerOnLinkChange(int i) {
  CConnectorIn* in = GetInput(i);
  return in && in->HasLinks();
}

bool CInst::CanChangeOutputType(int) { return false; }
bool CInst::CanChangeInputType(int) { return false; }
ConnectorTypeList CInst::GetAllowedInputTypes(int) { return {}; }
ConnectorTypeList CInst::GetAllowedOutputTypes(int) { return {}; }
void CInst::DeleteInput(int) {}
void CInst::InsertInput(int) {}
void CInst::SwapInputs(int, int) {}
void CInst::DeleteOutput(int) {}
void CInst::InsertOutput(int) {}
void CInst::SwapOutputs(int, int) {}

// --- Drawing (the theme-dependent parts are in InstDrawing.cpp) ------------------------------

void CInst::PaintBody(Gdiplus::Graphics* g, float scale, const Gdiplus::RectF* clip) {
  // The clip is compared with the scaled rectangle, so it must be given in scaled coordinates. A
  // null clip means paint without a test.
  Gdiplus::RectF cut;
  if (clip && !IntersectRectF(cut, *clip, GetRect(scale))) return;
  Draw(g, Gdiplus::PointF(m_x, m_y), scale, clip);
}

void CInst::PaintConnectors(Gdiplus::Graphics* g, float scale, const Gdiplus::RectF* clip) {
  Gdiplus::RectF cut;
  if (clip && !IntersectRectF(cut, *clip, GetRect(scale))) return;
  DrawConnectors(g, Gdiplus::PointF(m_x, m_y), scale, false);
}

void CInst::DrawBody(Gdiplus::Graphics*, Gdiplus::PointF, float) {}

// Outputs are drawn before inputs, so an input symbol lies on top where the two overlap.
void CInst::DrawConnectors(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool shadowPass) {
  for (CConnectorOut* out : m_outputs) out->DrawTypeSymbol(g, scale, origin.X, origin.Y, shadowPass);
  for (CConnectorIn* in : m_inputs) in->DrawTypeSymbol(g, scale, origin.X, origin.Y, shadowPass);
}


void CInst::DrawScaledInto(Gdiplus::Graphics* g, const Gdiplus::RectF& target) {
  const Gdiplus::RectF r = GetRect(1.0f);
  const float width = r.Width + (DrawShadows ? 0.5f : 0.0f);
  // Stops before the divisions below. It also catches a component without a symbol, whose width is
  // -999.
  if (width <= 0.0f || r.Height <= 0.0f) return;
  // The smaller ratio keeps the proportions and lets the whole component fit: 10.5 by 4 into 21 by
  // 20 gives min(2, 5) = 2.
  const float s = std::min(target.Width / width, target.Height / r.Height);
  if (s <= 0.0f) return;
  Draw(g, Gdiplus::PointF(target.X / s - r.X, target.Y / s - r.Y), s, nullptr);
}

void CInst::OnMouseEvent(CGuiMouseEvent*) {}
int CInst::HitTestGui(Gdiplus::PointF) { return 0; }
bool CInst::ContainsPanelPoint(float, float) { return false; }
void CInst::SetStateData(CStateData*) {}

// Reaching this default means that a type which is asked for its state does not override it. The
// user sees a message and the caller must cope with null.
CStateData* CInst::GetStateData() {
  ShowMessageBox("Error: GetData", GetProductName(), MB_OK);
  return nullptr;
}

// A component without a process is active in none, and the first test keeps a null argument from
// matching a null member. The index is ignored, so each connector gives the same answer.
bool CInst::IsInputProcessActive(CMonoSoundProcess* process, int) {
  return m_pSoundProcess && m_pSoundProcess == process;
}

bool CInst::IsOutputProcessActive(CMonoSoundProcess* process, int i) { return IsInputProcessActive(process, i); }
CPropertyItems* CInst::GetPropertyItems() { return nullptr; }
void CInst::TogglePropertyMode() {}
void CInst::SetPropertyValue(int32_t, int32_t) {}
void CInst::CreatePropertyModule() {}
void CInst::TriggerPropertyItems() {}
void CInst::DeletePropertyModule() {}
void CInst::RefreshEdit() {}
void CInst::OnRecompileRequest() {}
void CInst::TreeNotify() {}
bool CInst::SendsMidiOnGuiThread() { return false; }

// The caller keeps its message. For delivery on the GUI thread the output index i is replaced by
// 99, so the receiver cannot tell which output was meant.
void CInst::SendMidi(CMidiMessage* message, int i) {
  if (!message) return;
  if (SendsMidiOnGuiThread()) {
    // Delivered later through the GUI queue with index 99 (see T_Event).
    if (IEngineServices* engine = GetEngine()) engine->PostGuiMidiEvent(this, 99, *message);
    return;
  }
  L2R_TriggerId2(NewTriggerId(), message, i);
}

// --- Link protocol defaults --------------------------------------------------------------------

// Written by hand below.
#define TW_BY_HAND_CInst_L2R_ReLink2 TW_BY_HAND
// Like the markers for outputs, these exclude the three handlers defined below from the generated
// defaults. Other messages answer with the neutral value of their result type until a derived
// class overrides them.
#define TW_BY_HAND_CInst_R2L_SetInOutType TW_BY_HAND
#define TW_BY_HAND_CInst_T_Event TW_BY_HAND
// The neutral defaults leave their parameters unused.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_OWNER_##crossing(TW_LM_UNLESS_BY_HAND(CInst,                       \
      TW_LM_NAME(family, name),                                            \
      result CInst::TW_LM_NAME(family, name) TW_LM_APPEND(int i, params) { return LinkNeutral<result>(); }))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
#pragma GCC diagnostic pop

// These handlers have an empty body here, so a component that does not override them ignores the
// message.
void CInst::R2L_CaptureMouse(TriggerId, CLink*, int) {}
void CInst::L2R_TriggerId(TriggerId, int) {}
void CInst::L2R_TriggerId4(int32_t, Gdiplus::Graphics*, float, float, float, int, const Gdiplus::RectF*) {}
void CInst::L2R_SetNProgs(int32_t, int, int32_t) {}
void CInst::L2R_SetCurrentProg(int32_t, int, int32_t) {}
void CInst::L2R_ClearCurrentProg(int, int32_t) {}

// Links changed upstream of input i: once per id, every output passes the notice on, then a
// stream input sends its type back to its sources.
void CInst::L2R_ReLink2(TriggerId id, int i) {
  // Stops the notice when links form a loop or several paths meet here. The id is noted before
  // anything is passed on, because the notice can come back during the calls below.
  if (id == m_lastPassId) return;
  m_lastPassId = id;
  for (CConnectorOut* out : m_outputs) out->L2R_ReLink2(id);
  CConnectorIn* in = GetInput(i);
  // A new id is needed: the remembered one is shared with R2L_SetInOutType, so sources that have
  // seen this notice would take the answer for a repeat and drop it.
  if (in && InstTypeInGroup(in->GetDataType(), CTG_MonoOrPolyFamily)) in->R2L_SetInOutType(NewTriggerId(), in->GetDataType());
}

// Stream type propagation of components whose symbol declares generic stream connectors.
void CInst::R2L_SetInOutType(TriggerId id, int type, int) {
  // Ends loops in the same way as above. The id is noted even if the type turns out not to be a
  // stream.
  if (id == m_lastPassId) return;
  m_lastPassId = id;
  if (!InstTypeInGroup(type, CTG_AllStreams)) return;
  // Only the family of the incoming type is used, not the type itself: a mono boolean arriving at
  // a component makes its generic CT_Stream connectors CT_Mono.
  const StreamFamily family = FamilyOf(type);
  if (!m_pSymbol) return;
  const int inputs = std::min(GetInputCount(), static_cast<int>(m_pSymbol->m_inputs.size()));
  for (int j = 0; j < inputs; ++j) {
    const int declared = DeclaredInputType(m_pSymbol, j);
    if (!InstTypeInGroup(declared, CTG_StreamFamily)) continue;
    const int newType = ConcreteStreamType(declared, family);
    // The input takes its type before the request goes upstream, so a source that looks back at it
    // sees the new one. The same id goes along, which ends the walk at components already visited.
    m_inputs[j]->SetDataType(newType);
    m_inputs[j]->R2L_SetInOutType(id, newType);
  }
  const int outputs = std::min(GetOutputCount(), static_cast<int>(m_pSymbol->m_outputs.size()));
  for (int j = 0; j < outputs; ++j) {
    const int declared = DeclaredOutputType(m_pSymbol, j);
    // Outputs only take the type and send nothing downstream from here.
    if (InstTypeInGroup(declared, CTG_StreamFamily)) m_outputs[j]->SetDataType(ConcreteStreamType(declared, family));
  }
}

void CInst::T_Event(CTimedEventBase* event, int i) {
  if (!event) return;
  if (event->GetTypeCode() == TET_Midi) {
    const CMidiMessage* message = event->GetMidiMessage();
    if (!message) return;
    // Works on a copy so that components which alter the message do not change the one held by the
    // event.
    CMidiMessage copy = *message;
    // Index 99 marks a message that SendMidi has queued for the GUI thread. It is delivered
    // directly, since another call of SendMidi would only queue it again.
    if (i == 99)
      L2R_TriggerId2(NewTriggerId(), &copy, 99);
    else
      SendMidi(&copy, i);
    return;
  }
  if (event->GetTypeCode() == TET_ScriptValue) {
    // A script value is of interest only if it carries a MIDI message. Others are ignored by
    // default.
    if (const CMidiMessage* message = event->GetScriptMidiMessage()) {
      CMidiMessage copy = *message;
      SendMidi(&copy, i);
    }
  }
}

// --- Free helpers ------------------------------------------------------------------------------

bool IntersectRectF(Gdiplus::RectF& out, const Gdiplus::RectF& a, const Gdiplus::RectF& b) {
  // The result rectangle is written in either case, but it is meaningful only when true is
  // returned. Rectangles that merely touch have an overlap of zero width or height and count as
  // separate.
  Gdiplus::RectF::Intersect(out, a, b);
  return out.Width > 1.1920929e-7f && out.Height > 1.1920929e-7f;
}

int GetCursorResourceId(CursorKind kind) {
  static const int kResources[] = {5000, 0, 5007, 5012, 5018, 5021, 5008, 5022, 5023, 5006, 5005, 5003, 5004, 5019};
  // Kinds count from 1 and the table from 0: kind 1 gives 5000 and kind 14 gives 5019. Values
  // outside 1 to 14 get 5011, so the array is not read out of range.
  if (kind >= 1 && kind <= 14) return kResources[kind - 1];
  return 5011;
}

// Takes ownership of the state and frees it even when there is no component to apply it to, so
// callers must not delete it again.
void ApplyStateWithoutUndo(CSynth*, CInst* inst, CStateData* state) {
  if (inst && state) inst->SetStateData(state);
  delete state;
}
