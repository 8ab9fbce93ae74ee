/*
 * Carries notices from a module's inner schematic out through one module output connector. What
 * arrives at the boundary's input is passed to that connector, while type requests run the
 * opposite way, from the connector to the inner source. A fixed stream type stops an outgoing
 * relink and turns it into a type request back inside. Ids remembered per operation keep a pass
 * from being handled twice. The property variant turns a trigger into a property change on its
 * component.
 */
#include "engine/modules/InstAllOut.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/moduletypes/BoundaryTypes.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/support/ImpossibleState.h"
#include "engine/modules/InstCustom.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

CInst* CreateInstAllOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y) {
  return new CInstAllOut(typeId, synth, parent, x, y);
}

CInstAllOut::CInstAllOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllOut(typeId, synth, parent, x, y, true) {}

// The variant that passes attach false does not join the module's lists and gets no module
// connector from this constructor.
CInstAllOut::CInstAllOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool attach)
    : CInstBoundary(kTypeId, typeId, synth, parent, x, y) {
  if (attach) Attach(typeId);
}

CInstAllOut::~CInstAllOut() { LeaveModule(); }

// As JoinModule copies the input's type to the new module connector, a legacy type has to be in
// place before it runs.
void CInstAllOut::Attach(int typeId) {
  const int legacyType = LegacyOutputBoundaryType(typeId);
  if (typeId != kTypeId && legacyType >= 0) {
    CInst::SetInputDataType(ModuleOutPins::In::kInside, legacyType);
    m_flags = BF_FixedType;
    if (CInstCustom* module = ParentUnlessRoot()) module->SyncOutputTypes();
  }
  QueueForRelink();
  if (CInstCustom* module = GetParent()) JoinModule(module);
}

// --- Stored state ----------------------------------------------------------------------------

void CInstAllOut::LoadState(CArchive& ar, int version) {
  // Stays -1 when no type is read, which leaves the type set by Attach for a legacy id untouched.
  int type = -1;
  if (version >= 145) {
    type = LoadTypeState(ar);
  } else if (m_requestedTypeId == kTypeId) {
    // Here the older layout stores the type in 32 bits, where the input boundary stores a single
    // byte; the two loaders cannot share this part.
    int32_t stored = 0;
    ar >> stored;
    type = stored;
    if (version >= 6) {
      ar >> m_flags;
      if (version < 60) m_flags &= BF_FixedType;
    }
  }
  if (type >= 0) CInst::SetInputDataType(ModuleOutPins::In::kInside, MapStoredDataType(type));
  // Up to version 144 the description is not stored separately but follows a marker inside the
  // label. From 145 on LoadTypeState has already read it.
  if (version <= 144) {
    const CString label = GetLabel();
    const int at = label.Find("{$ss$}");
    if (at >= 0) {
      // The marker is 6 characters long. For "Gain{$ss$}Level" it is found at 4, so the
      // description is the 5 characters from position 10, "Level", and the label becomes "Gain".
      m_description = label.Mid(at + 6, label.GetLength() - at - 6);
      CInst::SetLabel(label.Left(at));
    }
  }
}

// --- Label -------------------------------------------------------------------------------------

Gdiplus::RectF CInstAllOut::GetLabelRect(Gdiplus::PointF point) {
  // The rectangle starts at the point itself and is one unit narrower than the symbol, or 5 wide
  // when there is no symbol.
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  return Gdiplus::RectF(point.X, point.Y - 1.5f, width - 1.0f, 2.0f);
}

// --- Types -------------------------------------------------------------------------------------

bool CInstAllOut::IsInputTemplate(int i) { return CInst::IsInputTemplate(i) || !(m_flags & BF_FixedType); }
// Once a generic stream has been narrowed, only the flag still tells that it accepts stream types.
bool CInstAllOut::IsInputStream(int i) { return CInst::IsInputStream(i) || (m_flags & BF_GenericStream); }
bool CInstAllOut::IsInputStreamBoolean(int i) {
  return CInst::IsInputStreamBoolean(i) || (m_flags & BF_GenericStreamBoolean);
}
bool CInstAllOut::IsInputStreamDouble(int i) {
  return CInst::IsInputStreamDouble(i) || (m_flags & BF_GenericStreamDouble);
}

ConnectorTypeList CInstAllOut::GetAllowedInputTypes(int i) {
  return i == ModuleOutPins::In::kInside ? GetConnectorTypeDisplayOrder() : ConnectorTypeList();
}

void CInstAllOut::SetInputDataType(int i, int type) { ApplyInputDataType(i, type, true); }

// With writeFlags false the type changes but the record of what was chosen stays, so later
// fallback and narrowing still follow the earlier choice.
void CInstAllOut::ApplyInputDataType(int i, int type, bool writeFlags) {
  CInst::SetInputDataType(i, type);
  // A first value that holds for plain types and templates; the stream branch below replaces it
  // with the flags for that stream.
  if (writeFlags) m_flags = type != CT_Template ? BF_FixedType : 0;
  if (type == CT_Stream || type == CT_StreamBoolean || type == CT_StreamDouble) {
    if (writeFlags) m_flags = FlagsForChosenType(type);
    // The outer links are relinked under a fresh id, so guards that remember an earlier pass do
    // not swallow this one.
    if (CConnectorOut* connector = ModuleConnector()) connector->L2R_ReLink2(NewTriggerId());
  } else if (type == CT_Template && i == ModuleOutPins::In::kInside) {
    CConnectorIn* in = GetInput(ModuleOutPins::In::kInside);
    // A template shows the type of its linked source, where 0 means none. The flags remain as they
    // are, so with writeFlags set the input still counts as a template and can return to it once
    // unlinked.
    const int source = in ? in->GetSourceDataType() : 0;
    CInst::SetInputDataType(ModuleOutPins::In::kInside, source != 0 ? source : CT_Template);
  }
  if (CInstCustom* module = ParentUnlessRoot()) module->SyncOutputTypes();
}

// Settles the type after a change of links: a template adopts the type of its source, and an
// unfixed type returns to template when both sides are free.
void CInstAllOut::UpdateInputType(int) {
  CConnectorIn* in = GetInput(ModuleOutPins::In::kInside);
  if (!in) return;
  if (in->GetDataType() == CT_Template) {
    const int type = in->GetSourceDataType();
    if (type != 0 && type != CT_Template) {
      in->SetDataType(type);
      m_flags |= StreamFlagBitsOf(type);
    }
  } else if (!(m_flags & BF_FixedType) && !in->HasLinks()) {
    // Links on the module's outer side also hold the type, because they were made against it.
    CConnectorOut* connector = ModuleConnector();
    if (!connector || !connector->HasLinks()) {
      in->SetDataType(CT_Template);
      m_flags = 0;
    }
  }
  if (CInstCustom* module = ParentUnlessRoot()) module->SyncOutputTypes();
}

// Takes a type request from the outer side and passes it to the inner source. It acts only on
// generic streams; for other types the request ends here.
void CInstAllOut::R2L_SetInOutType(TriggerId id, int type, int) {
  // Several outer links can bring the same request. The id is stored before anything is passed on,
  // so a repeat or a loop returns at once.
  if (id == m_setInOutTypeId) return;
  m_setInOutTypeId = id;
  CConnectorIn* in = GetInput(ModuleOutPins::In::kInside);
  if (!in) return;
  const int c = in->GetDataType();
  const bool generic = c == CT_Stream || c == CT_StreamBoolean || c == CT_StreamDouble ||
                       (m_flags & (BF_GenericStream | BF_GenericStreamBoolean | BF_GenericStreamDouble));
  if (!generic) return;
  // Both connectors of the pair change before the request moves on, so code reached by it finds
  // them equal.
  in->SetDataType(type);
  if (CConnectorOut* connector = ModuleConnector()) connector->SetDataType(type);
  in->R2L_SetInOutType(id, type);
}

void CInstAllOut::L2R_ReLink2(TriggerId id, int) {
  if (m_moduleIndex == -1) {
    ReportImpossibleState("CInstAllOut::L2R_ReLink> m_outIndex==-1");
    return;
  }
  if (id == m_relinkId) return;
  m_relinkId = id;
  // A fixed stream type is not up for discussion outside, so the relink ends here and the input's
  // type is sent to the inner source instead. That is a pass of its own in the other direction and
  // gets a new id.
  if (HasFixedStreamType()) {
    if (CConnectorIn* in = GetInput(ModuleOutPins::In::kInside))
      in->R2L_SetInOutType(NewTriggerId(), in->GetDataType());
    return;
  }
  if (CConnectorOut* connector = ModuleConnector()) connector->L2R_ReLink2(id);
}

// Does nothing without an engine. Only fixed stream types need the refresh, as they are the ones
// that impose their type on the inner source.
void CInstAllOut::RefreshLinks() {
  if (!GetEngine()) return;
  if (HasFixedStreamType()) L2R_ReLink2(NewTriggerId(), 0);
}

// --- Crossing out of the module: to its module output connector -----------------------------

// Written by hand: L2R_ReLink2 above, and these.
#define TW_BY_HAND_CInstAllOut_L2R_ReLink2 TW_BY_HAND
// Suppresses the generated version of this function, whose handwritten form below keeps its
// answer.
#define TW_BY_HAND_CInstAllOut_L2R_StreamIsActive TW_BY_HAND

// Generates the forwarding function for each notice that crosses, dropping the input index, which
// the connector's call does not take.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                               \
  TW_LM_CROSS_##crossing(TW_LM_NOTICE_##family(TW_LM_UNLESS_BY_HAND(CInstAllOut,                         \
      TW_LM_NAME(family, name), result CInstAllOut::TW_LM_NAME(family, name) TW_LM_APPEND(int, params) { \
        CConnectorOut* way = CrossingConnector(TW_LM_TEXT(family, name));                                \
        return way ? way->TW_LM_SLOT(family, name) args : LinkNeutral<result>();                         \
      })))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE

// The connector is fired through Trigger rather than through a function of the same name.
void CInstAllOut::L2R_TriggerId(TriggerId id, int) {
  if (CConnectorOut* c = CrossingConnector("L2R_TriggerId")) c->Trigger(id);
}
void CInstAllOut::L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int,
                                 const Gdiplus::RectF* clip) {
  if (CConnectorOut* c = CrossingConnector("L2R_TriggerId4")) c->L2R_TriggerId4(stamp, g, x, y, scale, clip);
}
// The index stands between the two values here and is left out when crossing, so the arguments
// must not be passed on by position.
void CInstAllOut::L2R_SetNProgs(int32_t count, int, int32_t reset) {
  if (CConnectorOut* c = CrossingConnector("L2R_SetNProgs")) c->L2R_SetNProgs(count, reset);
}
void CInstAllOut::L2R_SetCurrentProg(int32_t program, int, int32_t flag) {
  if (CConnectorOut* c = CrossingConnector("L2R_SetCurrentProg")) c->L2R_SetCurrentProg(program, flag);
}
void CInstAllOut::L2R_ClearCurrentProg(int, int32_t a) {
  if (CConnectorOut* c = CrossingConnector("L2R_ClearCurrentProg")) c->L2R_ClearCurrentProg(a);
}
// The answer is kept for the pass: the module's targets ask once per id.
bool CInstAllOut::L2R_StreamIsActive(TriggerId id, int) {
  if (id == m_streamActiveId) return m_streamActive;
  CConnectorOut* c = CrossingConnector("L2R_StreamIsActive");
  if (!c) return false;
  // The id is stored before the question goes out, so a loop that returns with the same id gets
  // the answer held so far instead of recursing. A failed crossing stores nothing and is tried
  // again.
  m_streamActiveId = id;
  m_streamActive = c->L2R_StreamIsActive(id);
  return m_streamActive;
}

// --- Properties variant ------------------------------------------------------------------------

CInstAllOutProp::CInstAllOutProp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y,
                                 CPropertyItems* items, CInst* propertyComponent)
    : CInstAllOut(typeId, synth, parent, x, y, false), m_pItems(items), m_pComponent(propertyComponent) {}

// Replaces the crossing altogether: the trigger does not reach the module output connector, and
// the module index tells the component which property changed.
void CInstAllOutProp::L2R_TriggerId(TriggerId id, int) {
  if (m_pComponent) m_pComponent->SetPropertyValue(id, GetModuleOutIndex());
}
