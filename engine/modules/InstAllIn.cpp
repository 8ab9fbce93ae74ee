/*
 * Gives the inner schematic of a module its view of one module input. Requests that arrive at the
 * boundary's output are handed to the paired module input connector and continue along the outer
 * links. The data type of the pair is settled between both sides: m_flags remembers whether the
 * type was chosen and which generic stream it belongs to, while the connectors hold the type in
 * force at the moment. Loading writes type and flags directly through the base class, whereas a
 * choice of type goes through SetOutputDataType, which also relinks. The property variant answers
 * value getters from a component instead of crossing.
 */
#include "engine/modules/InstAllIn.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/moduletypes/BoundaryTypes.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

CInst* CreateInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y) {
  return new CInstAllIn(typeId, synth, parent, x, y);
}

CInstAllIn::CInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllIn(typeId, synth, parent, x, y, true) {}

// With attach false the boundary is in neither of the module's lists and has no module connector
// yet; the code that creates it has to put it in place.
CInstAllIn::CInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool attach)
    : CInstBoundary(kTypeId, typeId, synth, parent, x, y) {
  if (attach) Attach(typeId);
}

CInstAllIn::~CInstAllIn() { LeaveModule(); }

// The legacy type must be set before JoinModule, which copies the inner output's type to the
// module connector it creates.
void CInstAllIn::Attach(int typeId) {
  const int legacyType = LegacyInputBoundaryType(typeId);
  if (typeId != kTypeId && legacyType >= 0) {
    // The base setter is called on purpose: this class's override would recompute the flags and
    // could start a relink.
    CInst::SetOutputDataType(0, legacyType);
    m_flags = BF_FixedType;
    if (CInstCustom* module = ParentUnlessRoot()) module->SyncInputTypes();
  }
  if (CInstCustom* module = GetParent()) JoinModule(module);
}

// --- Stored state ----------------------------------------------------------------------------

void CInstAllIn::LoadState(CArchive& ar, int version) {
  // -1 means that no type was read. Before version 145 a boundary requested under a legacy id
  // reads nothing here and keeps the type that Attach gave it.
  int type = -1;
  if (version >= 145) {
    type = LoadTypeState(ar);
  } else if (m_requestedTypeId == kTypeId) {
    // The older layout grew by steps: one byte for the type, the flags from version 6 and the
    // description from version 11. Each read has to stay under its version test, or everything
    // after it in the archive shifts.
    uint8_t stored = 0;
    ar >> stored;
    type = stored;
    if (version >= 6) {
      ar >> m_flags;
      // Before version 60 only the fixed-type bit is taken over from the stored flags; the other
      // bits are cleared.
      if (version < 60) m_flags &= BF_FixedType;
    }
    if (version >= 11) ar >> m_description;
  }
  // Goes through the base setter so that the flags just loaded are not replaced by those derived
  // from the type.
  if (type >= 0) CInst::SetOutputDataType(0, MapStoredDataType(type));
  // Before version 127 a non-empty description held the text now used as label, so the two are
  // swapped. The old label is copied first because SetLabel replaces it, and the base SetLabel is
  // used so that the text is not split again.
  if (version < 127 && !m_description.IsEmpty()) {
    const CString label = GetLabel();
    CInst::SetLabel(m_description);
    m_description = label;
  }
}

// --- Label -------------------------------------------------------------------------------------

Gdiplus::RectF CInstAllIn::GetLabelRect(Gdiplus::PointF point) {
  // Without a symbol the width counts as 6, so a point at (10, 5) gives a rectangle at (9, 3.5)
  // that is 5 wide and 2 high.
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  return Gdiplus::RectF(point.X - 1.0f, point.Y - 1.5f, width - 1.0f, 2.0f);
}

// --- Types -------------------------------------------------------------------------------------

bool CInstAllIn::IsOutputTemplate(int i) { return CInst::IsOutputTemplate(i) || !(m_flags & BF_FixedType); }
// The flag keeps the output generic even after R2L_SetInOutType has narrowed its data type to a
// concrete one such as CT_Poly.
bool CInstAllIn::IsOutputStream(int i) { return CInst::IsOutputStream(i) || (m_flags & BF_GenericStream); }
bool CInstAllIn::IsOutputStreamBoolean(int i) {
  return CInst::IsOutputStreamBoolean(i) || (m_flags & BF_GenericStreamBoolean);
}
bool CInstAllIn::IsOutputStreamDouble(int i) {
  return CInst::IsOutputStreamDouble(i) || (m_flags & BF_GenericStreamDouble);
}

ConnectorTypeList CInstAllIn::GetAllowedOutputTypes(int i) {
  return i == ModuleInPins::Out::kInside ? GetConnectorTypeDisplayOrder() : ConnectorTypeList();
}

// The flags record the type that was asked for, so they are set before a template is replaced by
// the type found inside. A template choice thus stays a template choice even when a concrete type
// is shown.
void CInstAllIn::SetOutputDataType(int i, int type) {
  m_flags = FlagsForChosenType(type);
  CConnectorOut* out = GetOutputAt(ModuleInPins::Out::kInside);
  if (type == CT_Template && i == ModuleInPins::Out::kInside && out) {
    // A template takes the type reported by the inner links at once; 0 means there is no answer
    // and leaves it CT_Template.
    const int inner = out->L2R_GetTemplateType(NewTriggerId());
    if (inner != 0) type = inner;
  }
  CInst::SetOutputDataType(i, type);
  const bool generic = type == CT_Stream || type == CT_StreamBoolean || type == CT_StreamDouble;
  if (generic && i == ModuleInPins::Out::kInside && out) {
    // Relinking can come back through R2L_SetInOutType and narrow the output, which already
    // informs the module connector. The outer side is therefore told the generic type only if the
    // output still has it.
    out->L2R_ReLink2(NewTriggerId());
    CConnectorIn* connector = ModuleConnector();
    if (connector && out->GetDataType() == type) connector->R2L_SetInOutType(NewTriggerId(), type);
  }
  if (CInstCustom* module = ParentUnlessRoot()) module->SyncInputTypes();
}

// Settles the type after a change of links. A template adopts what its inner links report, and an
// output without links falls back to its generic stream type or to template. A concrete type with
// links stays as it is.
void CInstAllIn::UpdateOutputType(int) {
  CConnectorOut* out = GetOutputAt(ModuleInPins::Out::kInside);
  if (!out) return;
  if (out->GetDataType() == CT_Template) {
    const int type = out->L2R_GetTemplateType(NewTriggerId());
    if (type != 0 && type != CT_Template) {
      out->SetDataType(type);
      m_flags |= StreamFlagBitsOf(type);
    }
  } else if (!out->HasLinks()) {
    CConnectorIn* connector = ModuleConnector();
    // The generic type is recovered from the flags because the data type may have been narrowed:
    // an unlinked CT_Poly output of a generic stream returns to the stream type, on both
    // connectors of the pair.
    if (const int generic = GenericStreamTypeOf(m_flags)) {
      out->SetDataType(generic);
      if (connector) {
        connector->SetDataType(generic);
        connector->R2L_SetInOutType(NewTriggerId(), generic);
      }
    } else if (!(m_flags & BF_FixedType) && (!connector || !connector->HasLinks())) {
      // Reached only when the type was not fixed and neither side has links, so no link still
      // depends on the concrete type.
      out->SetDataType(CT_Template);
      m_flags = 0;
    }
  }
  if (CInstCustom* module = ParentUnlessRoot()) module->SyncInputTypes();
}

// Narrows a generic stream to the type asked for from inside and passes the result outward.
// Boundaries that are not generic streams ignore the request, which ends it here.
void CInstAllIn::R2L_SetInOutType(TriggerId id, int type, int i) {
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(i));
  if (!out) return;
  const int c = out->GetDataType();
  if (c == CT_Stream || (m_flags & BF_GenericStream)) {
    // Float streams keep the type asked for.
  } else if (c == CT_StreamBoolean || (m_flags & BF_GenericStreamBoolean)) {
    // Requests are translated into the boolean family: CT_Poly becomes CT_PolyBoolean, CT_Mono
    // becomes CT_MonoBoolean, and a type outside the family becomes CT_StreamBoolean.
    if (type == CT_Poly) type = CT_PolyBoolean;
    else if (type == CT_Mono) type = CT_MonoBoolean;
    else if (type != CT_PolyBoolean && type != CT_MonoBoolean) type = CT_StreamBoolean;
  } else if (c == CT_StreamDouble || (m_flags & BF_GenericStreamDouble)) {
    // The double family works the same way but also accepts CT_Mono4Double unchanged.
    if (type == CT_Poly) type = CT_PolyDouble;
    else if (type == CT_Mono) type = CT_MonoDouble;
    else if (type != CT_PolyDouble && type != CT_MonoDouble && type != CT_Mono4Double) type = CT_StreamDouble;
  } else {
    return;
  }
  out->SetDataType(type);
  // The connector takes the translated type, not the original request, and the same id travels on
  // so that the pass remains one pass.
  if (CConnectorIn* connector = ModuleConnector()) {
    connector->SetDataType(type);
    connector->R2L_SetInOutType(id, type);
  }
}

// --- Crossing out of the module: to its module input connector ------------------------------

// Written by hand: R2L_SetInOutType above, and these.
#define TW_BY_HAND_CInstAllIn_R2L_SetInOutType TW_BY_HAND
// These names keep the macro below from generating a second definition of the functions written
// out here.
#define TW_BY_HAND_CInstAllIn_R2L_InitData TW_BY_HAND
#define TW_BY_HAND_CInstAllIn_R2L_GetView TW_BY_HAND

// Expands the message list into one forwarding function per request that crosses. The index
// parameter stays unnamed because the connector's call does not take it; without a connector the
// function returns the neutral value of its result type.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args)                              \
  TW_LM_CROSS_##crossing(TW_LM_REQUEST_##family(TW_LM_UNLESS_BY_HAND(CInstAllIn,                        \
      TW_LM_NAME(family, name), result CInstAllIn::TW_LM_NAME(family, name) TW_LM_APPEND(int, params) { \
        CConnectorIn* way = CrossingConnector(TW_LM_TEXT(family, name));                                \
        return way ? way->TW_LM_SLOT(family, name) args : LinkNeutral<result>();                        \
      })))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE

// The sound process is set on the boundary itself first, so it is kept even when there is no
// connector to cross to.
void CInstAllIn::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  SetSoundProcess(process);
  if (CConnectorIn* c = CrossingConnector("R2L_InitData")) c->R2L_InitData(id, process);
}
void CInstAllIn::R2L_CaptureMouse(TriggerId id, CLink*, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_CaptureMouse")) c->R2L_CaptureMouse(id);
}
// The panel behind the boundary; an unnumbered boundary has none and says nothing.
CInstModuleGui* CInstAllIn::R2L_GetView(TriggerId id, int) {
  CConnectorIn* c = ModuleConnector();
  return c ? c->R2L_GetView(id) : nullptr;
}

// --- Properties variant ------------------------------------------------------------------------

CInstAllInProp::CInstAllInProp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, CPropertyItems* items,
                               CInst* propertyComponent)
    : CInstAllIn(typeId, synth, parent, x, y, false), m_pItems(items), m_pComponent(propertyComponent) {}

namespace {

// Where a property boundary's getter is answered: k = index - 1; below 0 nothing, below the
// component's output count that output, else the component's own getter with index k.
struct PropertySource {
  CInst* component = nullptr;
  CConnectorOut* output = nullptr;
  int k = -1;
};

PropertySource ResolveProperty(CInst* component, int inIndex) {
  PropertySource source;
  source.k = inIndex - 1;
  // With two outputs, index 0 gives k = -1 and no source, indexes 1 and 2 give outputs 0 and 1,
  // and index 3 gives the component's own getter with k = 2. An index of -1 also ends here.
  if (!component || source.k < 0) return source;
  source.component = component;
  if (source.k < component->GetOutputCount()) source.output = component->GetOutputAt(static_cast<int16_t>(source.k));
  return source;
}

}  // namespace

// The source is resolved anew on each call, since the module index can change when boundaries are
// reordered. This and the getters below return a neutral value when there is no source.
bool CInstAllInProp::R2L_GetBoolean(TriggerId id, int) {
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return false;
  return s.output ? s.output->GetBoolean(id) : s.component->R2L_GetBoolean(id, s.k);
}
int32_t CInstAllInProp::R2L_GetInt(TriggerId id, int) {
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return 0;
  return s.output ? s.output->GetInt(id) : s.component->R2L_GetInt(id, s.k);
}
float CInstAllInProp::R2L_GetFloat(TriggerId id, int) {
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return 0.0f;
  return s.output ? s.output->GetFloat(id) : s.component->R2L_GetFloat(id, s.k);
}
CString CInstAllInProp::R2L_GetString(TriggerId id, int) {
  // Index 0 stands for the component's label, and only the string getter answers it;
  // ResolveProperty finds no source for that index.
  if (GetModuleInIndex() == 0) return m_pComponent ? m_pComponent->GetLabel() : CString();
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return CString();
  return s.output ? s.output->GetString(id) : s.component->R2L_GetString(id, s.k);
}
Gdiplus::StringFormat* CInstAllInProp::R2L_GetStringFormat(TriggerId id, int) {
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return nullptr;
  return s.output ? s.output->R2L_GetStringFormat(id) : s.component->R2L_GetStringFormat(id, s.k);
}
ARGBValue* CInstAllInProp::R2L_GetColor(TriggerId id, int) {
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return nullptr;
  return s.output ? s.output->GetColor(id) : s.component->R2L_GetColor(id, s.k);
}
Gdiplus::Pen* CInstAllInProp::R2L_GetPen(TriggerId id, float scale, int) {
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return nullptr;
  return s.output ? s.output->R2L_GetPen(id, scale) : s.component->R2L_GetPen(id, scale, s.k);
}
Gdiplus::Font* CInstAllInProp::R2L_GetFont(TriggerId id, float scale, int) {
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return nullptr;
  return s.output ? s.output->R2L_GetFont(id, scale) : s.component->R2L_GetFont(id, scale, s.k);
}
Gdiplus::Bitmap* CInstAllInProp::R2L_GetBitmap(TriggerId id, int) {
  PropertySource s = ResolveProperty(m_pComponent, GetModuleInIndex());
  if (!s.component) return nullptr;
  return s.output ? s.output->GetBitmap(id) : s.component->R2L_GetBitmap(id, s.k);
}
