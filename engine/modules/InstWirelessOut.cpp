/*
 * Sends what arrives at one input connector on to the wireless inputs (receivers) in its scope
 * that share its key, meaning connector type plus label. The receiver list comes either from index
 * paths stored in the archive or from a search of the scope module, and UpdateReceivers announces
 * only the differences to the inputs. Each listing has a counterpart in the input's m_feeders, so
 * list changes go through the methods here that keep both sides in step. Left-to-right notices fan
 * out over the receivers' output connectors, while type requests from the right go back through
 * the input connector.
 */
#include "engine/modules/InstWirelessOut.h"

#include "engine/modules/IndexPath.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/LinkFanOut.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/IndexPath.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/component/Link.h"
#include "engine/modules/ModuleWireless.h"
#include "engine/component/RuntimeContext.h"
#include "engine/moduletypes/WirelessDrawing.h"
#include "engine/modules/WirelessEngine.h"
#include "engine/moduletypes/WirelessTypes.h"
#include "platform/base/ProcessValues.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

// The cross references between outputs and inputs list each partner once.
void AddOnce(std::vector<CInstWirelessOut*>& list, CInstWirelessOut* output) {
  if (std::find(list.begin(), list.end(), output) == list.end()) list.push_back(output);
}

// Erases every entry equal to the output and does nothing when there is none, so callers need not
// check first.
void RemoveOne(std::vector<CInstWirelessOut*>& list, CInstWirelessOut* output) {
  list.erase(std::remove(list.begin(), list.end(), output), list.end());
}

}  // namespace

// Yields null when there are no engine services or they do not implement the wireless interface;
// JoinEngine and LeaveEngine then do nothing.
IWirelessEngine* GetWirelessEngine(CSynth* synth) { return dynamic_cast<IWirelessEngine*>(GetEngineServices(synth)); }

// Any id other than kUpTypeId is stored in the base as kTypeId. The id asked for survives in
// m_requestedTypeId, which LoadState needs to recognise the legacy types. m_pSynth must be set
// before JoinEngine runs, because the engine is looked up through it.
CInstWirelessOut::CInstWirelessOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId == kUpTypeId ? kUpTypeId : kTypeId), synth, parent, static_cast<uint16_t>(x),
            static_cast<uint16_t>(y)),
      m_requestedTypeId(static_cast<uint16_t>(typeId)),
      m_pSynth(synth ? synth : GetSynth()) {
  JoinEngine();
  AddToModuleNotifyList();
}

CInstWirelessOut::~CInstWirelessOut() {
  // The engine's own lists are left alone while it closes; only the links between outputs and
  // inputs are still undone below.
  if (!IsEngineClosing()) {
    LeaveEngine();
    RemoveFromModuleNotifyList();
  }
  // Even while the engine closes, and for inputs the editor has taken out: none of them may keep
  // this output among its sources or be left believing it is a receiver here.
  DetachAllReceivers();
  // Walks a copy, so that the loop does not depend on m_holders staying unchanged while the inputs
  // drop this source.
  const std::vector<CInstWirelessIn*> holders = m_holders;
  for (CInstWirelessIn* input : holders) input->RemoveSource(this);
}

void CInstWirelessOut::JoinEngine() {
  if (IWirelessEngine* engine = GetWirelessEngine(m_pSynth)) engine->AddWirelessOutput(this);
}

void CInstWirelessOut::LeaveEngine() {
  if (IWirelessEngine* engine = GetWirelessEngine(m_pSynth)) engine->RemoveWirelessOutput(this);
}

CString CInstWirelessOut::GetTypeName() { return LoadResString(IsUpOutput() ? 26227 : 26228); }
CString CInstWirelessOut::GetTypeHelp() { return LoadResString(IsUpOutput() ? 26225 : 26226); }

CConnectorIn* CInstWirelessOut::In() { return GetInput(WirelessOutPins::In::kSent); }

// --- Keys ---------------------------------------------------------------------------------------

int CInstWirelessOut::GetKeyType() {
  // The type half of the key is read live from the input connector, so changing the connector's
  // type also changes which inputs match.
  CConnectorIn* in = In();
  return in ? in->GetDataType() : CT_None;
}

bool CInstWirelessOut::Matches(CInstWirelessIn* input) {
  return input && input->GetKeyType() == GetKeyType() && input->GetLabel() == GetLabel();
}

bool CInstWirelessOut::SameKey(CInstWirelessOut* other) {
  return other && other->GetKeyType() == GetKeyType() && other->GetLabel() == GetLabel();
}

bool CInstWirelessOut::MatchesKey(int type, const CString& label) { return GetKeyType() == type && GetLabel() == label; }

// --- Receivers ----------------------------------------------------------------------------------

CInstCustom* CInstWirelessOut::GetScopeModule() const {
  // An up output looks for receivers one level higher, in the parent of its own module. The result
  // is null for an output without a parent, or for an up output whose module has none;
  // UpdateReceivers then drops all receivers.
  CInstCustom* module = GetParent();
  if (!module || !IsUpOutput()) return module;
  return module->GetParent();
}

void CInstWirelessOut::NoteReceiverAdded(CInstWirelessIn* input) { AddOnce(input->m_feeders, this); }

// The input stops knowing this output once it no longer appears among the receivers.
void CInstWirelessOut::NoteReceiverDropped(CInstWirelessIn* input) {
  // The list may hold the same input twice. With receivers {A, A}, removing one A leaves the
  // other, so A must go on knowing this output; only when the last entry is gone is the back
  // reference erased. Call it after the list has been changed.
  if (std::find(m_receivers.begin(), m_receivers.end(), input) == m_receivers.end()) RemoveOne(input->m_feeders, this);
}

// Drops every entry of the input at once, unlike RemoveReceiver, which takes out one. The input's
// list of sources is not touched here.
void CInstWirelessOut::ForgetReceiver(CInstWirelessIn* input) {
  m_receivers.erase(std::remove(m_receivers.begin(), m_receivers.end(), input), m_receivers.end());
  RemoveOne(input->m_feeders, this);
}

// Updates the receiver list and the back reference but does not call AddSource. UpdateReceivers
// does that afterwards, for new receivers only.
bool CInstWirelessOut::AddReceiverIfMatches(CInstWirelessIn* input) {
  if (!Matches(input)) return false;
  m_receivers.push_back(input);
  NoteReceiverAdded(input);
  return true;
}

bool CInstWirelessOut::InsertReceiverIfMatches(CInstWirelessIn* input, int position) {
  if (!Matches(input)) return false;
  // Clamps the position to the list: with 3 receivers, -1 inserts at 0 and 9 inserts at 3, the
  // end.
  const size_t at = std::min(static_cast<size_t>(std::max(position, 0)), m_receivers.size());
  m_receivers.insert(m_receivers.begin() + static_cast<long>(at), input);
  NoteReceiverAdded(input);
  return true;
}

// Removes the first entry only and leaves the input's sources as they are; an input that is not
// listed is ignored.
void CInstWirelessOut::RemoveReceiver(CInstWirelessIn* input) {
  auto it = std::find(m_receivers.begin(), m_receivers.end(), input);
  if (it == m_receivers.end()) return;
  m_receivers.erase(it);
  NoteReceiverDropped(input);
}

void CInstWirelessOut::DetachAllReceivers() {
  std::vector<CInstWirelessIn*> receivers;
  // The member list is emptied before any input is told, so a call coming back into this output
  // meets an empty list, not one being walked.
  receivers.swap(m_receivers);
  for (CInstWirelessIn* input : receivers) {
    input->RemoveSource(this);
    RemoveOne(input->m_feeders, this);
  }
}

int CInstWirelessOut::CountReceivers() {
  IEngineServices* engine = GetEngineServices(m_pSynth);
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  // While the runtime context is counting, inputs carrying the statistics mark are left out: of 3
  // receivers with one marked, 2 are reported. Otherwise the whole list counts.
  if (!context || !context->IsCounting()) return static_cast<int>(m_receivers.size());
  return static_cast<int>(std::count_if(m_receivers.begin(), m_receivers.end(),
                                        [](CInstWirelessIn* input) { return !input->GetStatisticsMark(); }));
}

void CInstWirelessOut::UpdateReceivers() {
  CInstCustom* scope = GetScopeModule();
  if (!scope) {
    DetachAllReceivers();
    return;
  }
  std::vector<CInstWirelessIn*> previous;
  // The old list is set aside and the scope module collects into an empty one. With {A, B} before
  // and {B, C} after, B is struck from previous, C gets this output as a source, and A, left over
  // in previous, loses it.
  previous.swap(m_receivers);
  scope->CollectWirelessReceivers(this);
  // Only the difference is announced: receivers kept stay silent.
  for (CInstWirelessIn* input : m_receivers) {
    auto it = std::find(previous.begin(), previous.end(), input);
    if (it != previous.end())
      previous.erase(it);
    else
      input->AddSource(this);
  }
  // What remains here was not collected again. NoteReceiverDropped looks at the new m_receivers,
  // so it can only run once collecting is done.
  for (CInstWirelessIn* input : previous) {
    input->RemoveSource(this);
    NoteReceiverDropped(input);
  }
  // For views the order of the receivers matters: mouse events visit them from last to first.
  if (GetKeyType() == CT_View) SortByOrder();
}

void CInstWirelessOut::SortByOrder() {
  // The sort is stable, so inputs with equal orders keep their collected sequence. Orders 20000,
  // 3, 20000 put the second input first, followed by the two others as they stood.
  std::stable_sort(m_receivers.begin(), m_receivers.end(),
                   [](CInstWirelessIn* a, CInstWirelessIn* b) { return a->GetOrder() < b->GetOrder(); });
  // Renumbers from 0 without gaps, so the 20000, 3, 20000 of such a list end as 0, 1, 2 in the new
  // sequence and a later sort reproduces it.
  for (size_t k = 0; k < m_receivers.size(); ++k) m_receivers[k]->SetOrder(static_cast<int>(k));
}

// --- Stored receiver paths ------------------------------------------------------------------------

void CInstWirelessOut::SavePaths(CArchive& ar) {
  // Paths read but not resolved yet (no engine has resolved them) are written back as read.
  if (m_pStoredPaths) {
    // Both branches write the same layout: the number of paths, then for each its length and its
    // indices. Paths {2, 5} and {7} become 2, 2, 2, 5, 1, 7.
    ar << static_cast<int32_t>(m_pStoredPaths->size());
    for (const IndexPath& path : *m_pStoredPaths) {
      ar << static_cast<int32_t>(path.size());
      for (int32_t index : path) ar << index;
    }
    return;
  }
  CInstCustom* scope = GetScopeModule();
  ar << static_cast<int32_t>(m_receivers.size());
  for (CInstWirelessIn* input : m_receivers) {
    IndexPath path;
    // A receiver that cannot be reached from the scope is written with length 0. The count stays
    // right, and LoadPaths skips the entry.
    if (!scope || !GetIndexPath(scope, input, path)) path.clear();
    ar << static_cast<int32_t>(path.size());
    for (int32_t index : path) ar << index;
  }
}

void CInstWirelessOut::LoadPaths(CArchive& ar) {
  // Paths from an earlier load must not survive, even if reading fails further on.
  m_pStoredPaths.reset();
  int32_t count = 0;
  ar >> count;
  auto paths = std::make_unique<std::vector<IndexPath>>();
  if (count > 0) {
    // Every path takes at least its length: a count beyond the data is a damaged file.
    ar.CheckAvailable(static_cast<uint64_t>(count), sizeof(int32_t));
    paths->reserve(static_cast<size_t>(count));
  }
  for (int32_t k = 0; k < count; ++k) {
    int32_t length = 0;
    ar >> length;
    // An entry without indices takes up only its length in the archive, so reading continues
    // directly with the next one.
    if (length <= 0) continue;
    // Checked before the vector is created, so that a damaged length cannot cause a huge
    // allocation.
    ar.CheckAvailable(static_cast<uint64_t>(length), sizeof(int32_t));
    IndexPath path(static_cast<size_t>(length));
    for (int32_t& index : path) ar >> index;
    paths->push_back(std::move(path));
  }
  // Set even when no path was read. ResolveStoredPaths treats an empty list as an output without
  // receivers, but a null pointer as nothing stored, which leads to a search.
  m_pStoredPaths = std::move(paths);
}

// Turns the stored paths into receivers. This needs the modules inside the scope to exist already,
// since each path is followed from the scope module to an input.
void CInstWirelessOut::ResolveStoredPaths() {
  if (!m_pStoredPaths) {
    UpdateReceivers();
    return;
  }
  // Moving the paths out leaves the member null, so from here on SavePaths writes the live
  // receivers and a second call searches the scope.
  const std::unique_ptr<std::vector<IndexPath>> paths = std::move(m_pStoredPaths);
  CInstCustom* scope = GetScopeModule();
  bool resolved = true;
  for (const IndexPath& path : *paths) {
    CInst* found = scope && !path.empty() ? ResolveIndexPath(scope, path, false) : nullptr;
    if (!found) {
      resolved = false;
      break;
    }
    // A stand-in created for an unknown type may carry the id without being a wireless input.
    if (found->GetTypeId() != CInstWirelessIn::kTypeId || !found->IsWirelessInput()) {
      resolved = false;
      if (IsEditorRunMode()) {
        CString text;
        text.Format("Error: loading wireless - found non wireless in (Type: %d, Path: %s)",
                    static_cast<int>(found->GetTypeId()), static_cast<const char*>(FormatIndexPath(path)));
        ShowMessageBox(text, GetProductName(), MB_OK);
      }
      break;
    }
    auto* input = static_cast<CInstWirelessIn*>(found);
    // Receivers return in their stored sequence, without the key comparison that
    // AddReceiverIfMatches makes. List, back reference and source are all set here, as no later
    // pass announces them.
    m_receivers.push_back(input);
    NoteReceiverAdded(input);
    input->AddSource(this);
  }
  // One path that fails sends the whole output to the search. Receivers linked before the failure
  // are still listed, so UpdateReceivers counts them as previous and either keeps them silently or
  // detaches them.
  if (!resolved) UpdateReceivers();
}

// --- Stored state ---------------------------------------------------------------------------------

void CInstWirelessOut::SaveState(CArchive& ar) {
  // Type, flags and paths must stay in this sequence, which LoadState reads back.
  ar << static_cast<int32_t>(GetKeyType()) << m_flags;
  SavePaths(ar);
}

void CInstWirelessOut::LoadState(CArchive& ar, int version) {
  // For the legacy types nothing is read from the archive here: the id alone gives the connector
  // type, which is then fixed.
  if (m_requestedTypeId == kLegacyPresetTypeId || m_requestedTypeId == kLegacyViewTypeId) {
    const int type = m_requestedTypeId == kLegacyPresetTypeId ? CT_Preset : CT_View;
    // The base method is called on purpose: the override in this class would recompute m_flags and
    // send relink notices in the middle of loading.
    CInst::SetInputDataType(WirelessOutPins::In::kSent, type);
    m_flags = BF_FixedType;
  } else {
    int32_t type = 0;
    ar >> type >> m_flags;
    // Of flags stored before version 60 only BF_FixedType is kept; the generic stream bits are
    // cleared.
    if (version < 60) m_flags &= BF_FixedType;
    CInst::SetInputDataType(WirelessOutPins::In::kSent, MapStoredDataType(type));
    // Without stored paths m_pStoredPaths stays as it was, normally null, and ResolveStoredPaths
    // searches by key.
    if (version >= 101) LoadPaths(ar);
  }
  if (GetEngine() && HasFixedStreamType()) QueueForRelink();
}

// --- Removal and re-insertion -----------------------------------------------------------------------

void CInstWirelessOut::DetachLinks() {
  // Leaving the engine and detaching the receivers is done through OnRemove, so both ways of
  // taking the output out share that code. ReattachLinks is the counterpart and must undo each
  // step.
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstWirelessOut::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstWirelessOut::OnRemove() {
  CInst::OnRemove();
  LeaveEngine();
  // The inputs drop this output as a source here, so none of them goes on asking an output that is
  // no longer in place.
  DetachAllReceivers();
}

void CInstWirelessOut::OnInsert() {
  CInst::OnInsert();
  JoinEngine();
}

// --- Types ------------------------------------------------------------------------------------------

bool CInstWirelessOut::HasFixedStreamType() { return WirelessHasFixedStreamType(GetKeyType(), m_flags); }
// The connector index is ignored in these queries: key type and flags alone decide.
bool CInstWirelessOut::IsInputTemplate(int) { return WirelessIsTemplate(GetKeyType(), m_flags); }
bool CInstWirelessOut::IsInputStream(int) { return WirelessIsStream(GetKeyType(), m_flags); }
bool CInstWirelessOut::IsInputStreamBoolean(int) { return WirelessIsStreamBoolean(GetKeyType(), m_flags); }
bool CInstWirelessOut::IsInputStreamDouble(int) { return WirelessIsStreamDouble(GetKeyType(), m_flags); }

ConnectorTypeList CInstWirelessOut::GetAllowedInputTypes(int i) {
  return i == WirelessOutPins::In::kSent ? GetConnectorTypeDisplayOrder() : ConnectorTypeList();
}

Gdiplus::RectF CInstWirelessOut::GetLabelRect(Gdiplus::PointF point) {
  // Without a symbol a width of 6 is assumed. At point (10, 20) the label then covers x 10 to 15
  // and y 18.5 to 20.5.
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  return Gdiplus::RectF(point.X, point.Y - 1.5f, width - 1.0f, 2.0f);
}

void CInstWirelessOut::SetInputDataType(int i, int type) {
  // Choosing a concrete type fixes it; choosing CT_Template clears all flags, including the
  // generic stream bits.
  m_flags = type != CT_Template ? BF_FixedType : 0;
  CConnectorIn* in = GetInput(i);
  // A linked input set back to template takes its source's type at once. Should that be a generic
  // stream, the matching bit is set below, but BF_FixedType stays clear.
  if (type == CT_Template && in && in->HasLinks()) type = in->GetSourceDataType();
  CInst::SetInputDataType(i, type);
  if (type == CT_Stream || type == CT_StreamBoolean || type == CT_StreamDouble) {
    m_flags |= type == CT_Stream          ? BF_GenericStream
               : type == CT_StreamBoolean ? BF_GenericStreamBoolean
                                          : BF_GenericStreamDouble;
    // All receivers get the same id, so the relink counts as one pass however many of them there
    // are.
    const TriggerId id = NewTriggerId();
    for (size_t k = 0; k < m_receivers.size(); ++k)
      if (CConnectorOut* out = m_receivers[k]->GetOutputAt(WirelessInPins::Out::kReceived)) out->L2R_ReLink2(id);
  } else if (HasFixedStreamType() && in) {
    // A fixed stream type is announced backwards, to the source side, because here the wireless
    // output dictates the type.
    in->R2L_SetInOutType(NewTriggerId(), type);
  }
}

void CInstWirelessOut::UpdateInputType(int) {
  CConnectorIn* in = In();
  if (!in) return;
  // An undecided input adopts the type of its source once that has a real one. An input that has a
  // type returns to template only if the type is not fixed and the last link is gone.
  if (in->GetDataType() == CT_Template) {
    const int source = in->GetSourceDataType();
    if (source != CT_None && source != CT_Template) in->SetDataType(source);
  } else if (!(m_flags & BF_FixedType) && !in->HasLinks()) {
    in->SetDataType(CT_Template);
  }
  // Only an unlabelled, linked output gets the default label, and the first link decides; a label
  // already set is never overwritten.
  if (!in->HasLinks() || !GetLabel().IsEmpty()) return;
  CConnectorOut* source = in->GetLinkAt(0)->GetSource();
  CInst* owner = source ? source->GetOwner() : nullptr;
  if (owner && (owner->GetTypeId() == kPropertiesPanelTypeId || owner->GetTypeId() == kSupersededPanelTypeId))
    SetLabel(kWirelessPropertiesLabel);
}

void CInstWirelessOut::R2L_SetInOutType(TriggerId id, int type, int) {
  CConnectorIn* in = In();
  if (!in) return;
  // The connector's present type decides whether the request goes on, not the requested one.
  // Generic streams always let it through. A poly or mono type does so if it is not fixed, or if
  // the flag of its own family is set: a boolean one with BF_FixedType alone stops the request,
  // with BF_GenericStreamBoolean as well it passes.
  const int t = in->GetDataType();
  const bool fixed = (m_flags & BF_FixedType) != 0;
  auto inGroup = [t](int group) { return ConnectorTypeInGroup(static_cast<unsigned>(t), static_cast<unsigned>(group)); };
  const bool goesOn = t == CT_Stream || t == CT_StreamBoolean || t == CT_StreamDouble ||
                      (inGroup(CTG_PolyMonoFloat) && !(fixed && !(m_flags & BF_GenericStream))) ||
                      (inGroup(CTG_PolyMonoBoolean) && (!fixed || (m_flags & BF_GenericStreamBoolean))) ||
                      (inGroup(CTG_PolyMonoDouble) && (!fixed || (m_flags & BF_GenericStreamDouble)));
  if (!goesOn) return;
  in->SetDataType(type);
  in->R2L_SetInOutType(id, type);
}

void CInstWirelessOut::L2R_ReLink2(TriggerId id, int) {
  // With a fixed stream type the notice turns round: the receivers are not told, and the source
  // side is given this type instead. Recording the id first ends a loop that brings the same
  // notice back.
  if (HasFixedStreamType()) {
    if (id == m_lastTriggerId) return;
    m_lastTriggerId = id;
    if (CConnectorIn* in = In()) in->R2L_SetInOutType(NewTriggerId(), in->GetDataType());
    return;
  }
  for (size_t k = 0; k < m_receivers.size(); ++k)
    if (CConnectorOut* out = m_receivers[k]->GetOutputAt(WirelessInPins::Out::kReceived)) out->L2R_ReLink2(id);
}

void CInstWirelessOut::RefreshLinks() {
  if (GetEngine() && HasFixedStreamType()) L2R_ReLink2(NewTriggerId(), 0);
}

void CInstWirelessOut::RefreshLinksGuarded() {
  // Returning before the suspend is raised keeps RaiseSuspend and LowerSuspend paired. Without an
  // engine the triggers are still sent.
  if (m_receivers.empty() || !WirelessCarriesValue(GetKeyType())) return;
  IEngineServices* engine = GetEngine();
  if (engine) engine->RaiseSuspend();
  for (size_t k = 0; k < m_receivers.size(); ++k)
    if (CConnectorOut* out = m_receivers[k]->GetOutputAt(WirelessInPins::Out::kReceived)) out->Trigger(NewTriggerId());
  if (engine) engine->LowerSuspend();
}

void CInstWirelessOut::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  DrawWirelessSymbol(g, origin, scale, true, !m_receivers.empty());
}

// --- Notices pushed on through the receivers ----------------------------------------------------------
// The receivers are walked by index: a notice may change the list, and these run on the audio
// thread, where nothing is allocated.

struct CInstWirelessOut::Receivers {
  const CInstWirelessOut& output;
  // Read from the live list on each call, so a receiver added or removed during a walk is seen.
  size_t Count() const { return output.m_receivers.size(); }
  CConnectorOut* At(size_t k) const { return output.m_receivers[k]->GetOutputAt(WirelessInPins::Out::kReceived); }
};

// Written by hand: L2R_ReLink2 above, and these.
#define TW_BY_HAND_CInstWirelessOut_L2R_ReLink2 TW_BY_HAND
// Each of these names keeps the macro below from generating a body for that message; a definition
// must then be written out, or the method stays undefined.
#define TW_BY_HAND_CInstWirelessOut_L2R_TriggerId3 TW_BY_HAND
#define TW_BY_HAND_CInstWirelessOut_L2R_GetWirelessOuts TW_BY_HAND
#define TW_BY_HAND_CInstWirelessOut_L2R_BusGetInputType TW_BY_HAND

// Expands LinkMessages.def into one method per notice. Each calls the same message on the
// receivers' connectors, with the fan column choosing how the calls are made and their results
// combined. The index parameter stays unnamed, as it plays no part in the forwarding.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                                                     \
  TW_LM_CROSS_##crossing(TW_LM_NOTICE_##family(TW_LM_UNLESS_BY_HAND(CInstWirelessOut,                                          \
      TW_LM_NAME(family, name), result CInstWirelessOut::TW_LM_NAME(family, name) TW_LM_APPEND(int, params) {                  \
        return linkfan::fan<result>(Receivers{*this}, [&](CConnectorOut* way) { return way->TW_LM_SLOT(family, name) args; }); \
      })))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE

void CInstWirelessOut::L2R_TriggerId(TriggerId id, int) {
  linkfan::Every<void>(Receivers{*this}, [&](CConnectorOut* out) { out->Trigger(id); });
}
void CInstWirelessOut::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int,
                                      const Gdiplus::RectF* clip) {
  linkfan::Every<void>(Receivers{*this}, [&](CConnectorOut* out) { out->L2R_TriggerId4(stamp, g, x, y, scale, clip); });
}
// The connector index sits between the other arguments and is dropped on the way: (count, i,
// reset) goes on as (count, reset).
void CInstWirelessOut::L2R_SetNProgs(int32_t count, int, int32_t reset) {
  linkfan::Every<void>(Receivers{*this}, [&](CConnectorOut* out) { out->L2R_SetNProgs(count, reset); });
}
void CInstWirelessOut::L2R_SetCurrentProg(int32_t program, int, int32_t flag) {
  linkfan::Every<void>(Receivers{*this}, [&](CConnectorOut* out) { out->L2R_SetCurrentProg(program, flag); });
}
void CInstWirelessOut::L2R_ClearCurrentProg(int, int32_t a) {
  linkfan::Every<void>(Receivers{*this}, [&](CConnectorOut* out) { out->L2R_ClearCurrentProg(a); });
}

// Mouse events go to the receivers from the last to the first (the topmost view first).
void CInstWirelessOut::L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int) {
  // The test precedes the decrement, so 3 receivers are visited as 2, 1, 0 and an empty list not
  // at all, without the unsigned index wrapping inside the loop.
  for (size_t k = m_receivers.size(); k-- > 0;) {
    // An event handler may shorten the list. If it falls from 3 entries to 1 during the call for
    // index 2, index 1 is skipped here and index 0 is still served.
    if (k >= m_receivers.size()) continue;
    if (CConnectorOut* out = m_receivers[k]->GetOutputAt(WirelessInPins::Out::kReceived)) out->L2R_TriggerId3(id, event);
  }
}

// The types of bus elements are not asked across a wireless link.
int CInstWirelessOut::L2R_BusGetInputType(const CString& name, TriggerId id, int i) {
  return CInst::L2R_BusGetInputType(name, id, i);
}

void CInstWirelessOut::L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int) {
  // Each output adds itself once per id and passes the request no further. The guard shares
  // m_lastTriggerId with L2R_ReLink2, so a collecting pass needs an id of its own.
  if (!list || id == m_lastTriggerId) return;
  m_lastTriggerId = id;
  list->push_back(this);
}
