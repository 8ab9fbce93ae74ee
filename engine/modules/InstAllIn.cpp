#include "engine/modules/InstAllIn.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitivePins.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/modules/BoundaryTypes.h"
#include "engine/links/ConnectorIn.h"
#include "engine/links/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

CInst* CreateInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y) {
  return new CInstAllIn(typeId, synth, parent, x, y);
}

CInstAllIn::CInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAllIn(typeId, synth, parent, x, y, true) {}

CInstAllIn::CInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool attach)
    : CInstBoundary(kTypeId, typeId, synth, parent, x, y) {
  if (attach) Attach(typeId);
}

CInstAllIn::~CInstAllIn() { LeaveModule(); }

void CInstAllIn::Attach(int typeId) {
  const int legacyType = LegacyInputBoundaryType(typeId);
  if (typeId != kTypeId && legacyType >= 0) {
    CInst::SetOutputDataType(0, legacyType);
    m_flags = BF_FixedType;
    if (CInstCustom* module = ParentUnlessRoot()) module->SyncInputTypes();
  }
  if (CInstCustom* module = GetParent()) JoinModule(module);
}

CString CInstAllIn::GetTypeName() { return LoadResString(20111); }
CString CInstAllIn::GetTypeHelp() { return LoadResString(20110); }

// --- Stored state ----------------------------------------------------------------------------

void CInstAllIn::LoadState(CArchive& ar, int version) {
  int type = -1;
  if (version >= 145) {
    type = LoadTypeState(ar);
  } else if (m_requestedTypeId == kTypeId) {
    uint8_t stored = 0;
    ar >> stored;
    type = stored;
    if (version >= 6) {
      ar >> m_flags;
      if (version < 60) m_flags &= BF_FixedType;
    }
    if (version >= 11) ar >> m_description;
  }
  if (type >= 0) CInst::SetOutputDataType(0, MapStoredDataType(type));
  if (version < 127 && !m_description.IsEmpty()) {
    const CString label = GetLabel();
    CInst::SetLabel(m_description);
    m_description = label;
  }
}

// --- Label -------------------------------------------------------------------------------------

Gdiplus::RectF CInstAllIn::GetLabelRect(Gdiplus::PointF point) {
  const float width = GetSymbol() ? GetSymbol()->m_bounds.Width : 6.0f;
  return Gdiplus::RectF(point.X - 1.0f, point.Y - 1.5f, width - 1.0f, 2.0f);
}

// --- Types -------------------------------------------------------------------------------------

bool CInstAllIn::IsOutputTemplate(int i) { return CInst::IsOutputTemplate(i) || !(m_flags & BF_FixedType); }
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

void CInstAllIn::SetOutputDataType(int i, int type) {
  m_flags = FlagsForChosenType(type);
  CConnectorOut* out = GetOutputAt(ModuleInPins::Out::kInside);
  if (type == CT_Template && i == ModuleInPins::Out::kInside && out) {
    const int inner = out->L2R_GetTemplateType(NewTriggerId());
    if (inner != 0) type = inner;
  }
  CInst::SetOutputDataType(i, type);
  const bool generic = type == CT_Stream || type == CT_StreamBoolean || type == CT_StreamDouble;
  if (generic && i == ModuleInPins::Out::kInside && out) {
    out->L2R_ReLink2(NewTriggerId());
    CConnectorIn* connector = ModuleConnector();
    if (connector && out->GetDataType() == type) connector->R2L_SetInOutType(NewTriggerId(), type);
  }
  if (CInstCustom* module = ParentUnlessRoot()) module->SyncInputTypes();
}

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
    if (const int generic = GenericStreamTypeOf(m_flags)) {
      out->SetDataType(generic);
      if (connector) {
        connector->SetDataType(generic);
        connector->R2L_SetInOutType(NewTriggerId(), generic);
      }
    } else if (!(m_flags & BF_FixedType) && (!connector || !connector->HasLinks())) {
      out->SetDataType(CT_Template);
      m_flags = 0;
    }
  }
  if (CInstCustom* module = ParentUnlessRoot()) module->SyncInputTypes();
}

void CInstAllIn::R2L_SetInOutType(TriggerId id, int type, int i) {
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(i));
  if (!out) return;
  const int c = out->GetDataType();
  if (c == CT_Stream || (m_flags & BF_GenericStream)) {
    // Float streams keep the type asked for.
  } else if (c == CT_StreamBoolean || (m_flags & BF_GenericStreamBoolean)) {
    if (type == CT_Poly) type = CT_PolyBoolean;
    else if (type == CT_Mono) type = CT_MonoBoolean;
    else if (type != CT_PolyBoolean && type != CT_MonoBoolean) type = CT_StreamBoolean;
  } else if (c == CT_StreamDouble || (m_flags & BF_GenericStreamDouble)) {
    if (type == CT_Poly) type = CT_PolyDouble;
    else if (type == CT_Mono) type = CT_MonoDouble;
    else if (type != CT_PolyDouble && type != CT_MonoDouble && type != CT_Mono4Double) type = CT_StreamDouble;
  } else {
    return;
  }
  out->SetDataType(type);
  if (CConnectorIn* connector = ModuleConnector()) {
    connector->SetDataType(type);
    connector->R2L_SetInOutType(id, type);
  }
}

// --- Crossing out of the module: to its module input connector ------------------------------

void CInstAllIn::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_AllocateOffsets")) c->R2L_AllocateOffsets(id, nextOffset);
}
void CInstAllIn::R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_AllocateOffsets")) c->R2L_AllocateOffsets2(name, id, nextOffset);
}
void CInstAllIn::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_Compile")) c->R2L_Compile(id, stage, code, codeSize);
}
void CInstAllIn::R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_Compile")) c->R2L_Compile2(name, id, stage, code, codeSize);
}
void CInstAllIn::R2L_InitSound(TriggerId id, CSoundContext* context, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_InitSound")) c->R2L_InitSound(id, context);
}
void CInstAllIn::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  SetSoundProcess(process);
  if (CConnectorIn* c = CrossingConnector("R2L_InitData")) c->R2L_InitData(id, process);
}
void CInstAllIn::R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_BusInitData")) c->R2L_BusInitData(name, id, process);
}
void CInstAllIn::R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_BusInitSound")) c->R2L_BusInitSound(name, id, context);
}
int32_t CInstAllIn::R2L_GetOffset(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetOffset");
  return c ? c->GetOffset(id) : 0;
}
int32_t CInstAllIn::R2L_GetOffset2(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetOffset");
  return c ? c->R2L_GetOffset2(name, id) : 0;
}
void CInstAllIn::R2L_CaptureMouse(TriggerId id, CLink*, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_Compile")) c->R2L_CaptureMouse(id);
}
int32_t CInstAllIn::R2L_ReleaseMouse(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_Compile");
  return c ? c->R2L_ReleaseMouse(id) : 0;
}
bool CInstAllIn::R2L_GetBoolean(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetBoolean");
  return c ? c->GetBoolean(id) : false;
}
int32_t CInstAllIn::R2L_GetInt(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetFloat");
  return c ? c->GetInt(id) : 0;
}
float CInstAllIn::R2L_GetFloat(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetFloat");
  return c ? c->GetFloat(id) : 0.0f;
}
CString CInstAllIn::R2L_GetString(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetString");
  return c ? c->GetString(id) : CString();
}
AreaValue* CInstAllIn::R2L_GetArea(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetArea");
  return c ? c->R2L_GetArea(id) : nullptr;
}
Gdiplus::StringFormat* CInstAllIn::R2L_GetStringFormat(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetArea");
  return c ? c->R2L_GetStringFormat(id) : nullptr;
}
ARGBValue* CInstAllIn::R2L_GetColor(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetColor");
  return c ? c->GetColor(id) : nullptr;
}
Gdiplus::Pen* CInstAllIn::R2L_GetPen(TriggerId id, float scale, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetPen");
  return c ? c->R2L_GetPen(id, scale) : nullptr;
}
Gdiplus::Font* CInstAllIn::R2L_GetFont(TriggerId id, float scale, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetFloat");
  return c ? c->R2L_GetFont(id, scale) : nullptr;
}
Gdiplus::Bitmap* CInstAllIn::R2L_GetBitmap(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetBitmap");
  return c ? c->GetBitmap(id) : nullptr;
}
CMemBlock* CInstAllIn::R2L_GetMem(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetMemArray");
  return c ? c->R2L_GetMem(id) : nullptr;
}
IntArray* CInstAllIn::R2L_GetIntArray(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetIntArray");
  return c ? c->GetIntArray(id) : nullptr;
}
FloatArray* CInstAllIn::R2L_GetFloatArray(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetFloatArray");
  return c ? c->GetFloatArray(id) : nullptr;
}
StringArray* CInstAllIn::R2L_GetStringArray(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetStringArray");
  return c ? c->GetStringArray(id) : nullptr;
}
BitmapArray* CInstAllIn::R2L_GetBitmapArray(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetBitmapArray");
  return c ? c->R2L_GetBitmapArray(id) : nullptr;
}
MemArray* CInstAllIn::R2L_GetMemArray(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetMemArray");
  return c ? c->R2L_GetMemArray(id) : nullptr;
}
float CInstAllIn::R2L_BusGetFloat(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetFloat");
  return c ? c->R2L_BusGetFloat(name, id) : 0.0f;
}
int32_t CInstAllIn::R2L_BusGetInt(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetInt");
  return c ? c->R2L_BusGetInt(name, id) : 0;
}
CString CInstAllIn::R2L_BusGetString(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetString");
  return c ? c->R2L_BusGetString(name, id) : CString();
}
AreaValue* CInstAllIn::R2L_BusGetArea(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetArea");
  return c ? c->R2L_BusGetArea(name, id) : nullptr;
}
ARGBValue* CInstAllIn::R2L_BusGetColor(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetArea");
  return c ? c->R2L_BusGetColor(name, id) : nullptr;
}
Gdiplus::Pen* CInstAllIn::R2L_BusGetPen(const CString& name, TriggerId id, float scale, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetPen");
  return c ? c->R2L_BusGetPen(name, id, scale) : nullptr;
}
IntArray* CInstAllIn::R2L_BusGetIntArray(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetIntArray");
  return c ? c->R2L_BusGetIntArray(name, id) : nullptr;
}
FloatArray* CInstAllIn::R2L_BusGetFloatArray(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetFloatArray");
  return c ? c->R2L_BusGetFloatArray(name, id) : nullptr;
}
StringArray* CInstAllIn::R2L_BusGetStringArray(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetStringArray");
  return c ? c->R2L_BusGetStringArray(name, id) : nullptr;
}
CInstCustom* CInstAllIn::R2L_GetInstCustom(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetInstCustom");
  return c ? c->R2L_GetInstCustom(id) : nullptr;
}
void CInstAllIn::R2L_RedrawView(TriggerId id, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_GetFloat")) c->R2L_RedrawView(id);
}
void CInstAllIn::R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_GetFloat")) c->R2L_RedrawViewArea(id, area);
}
void CInstAllIn::R2L_PresetFloatAutomation(int32_t index, float value, int) {
  if (CConnectorIn* c = CrossingConnector("]R2L_PresetFloatAutomation")) c->R2L_PresetFloatAutomation(index, value);
}
void CInstAllIn::R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int) {
  if (CConnectorIn* c = CrossingConnector("]R2L_PresetFloatAutomationRecording"))
    c->R2L_PresetFloatAutomationRecording(index, flag);
}
CWndArea* CInstAllIn::R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetWndArea");
  return c ? c->R2L_GetWndArea(id, rect, scale) : nullptr;
}
Gdiplus::RectF* CInstAllIn::R2L_GetViewArea(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetViewArea");
  return c ? c->R2L_GetViewArea(id) : nullptr;
}
void CInstAllIn::R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_BusSetInOutType")) c->R2L_BusSetInOutType(name, id, type);
}
Gdiplus::ColorMatrix* CInstAllIn::R2L_GetColorMatrix(TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_GetColor");
  return c ? c->R2L_GetColorMatrix(id) : nullptr;
}
Gdiplus::ColorMatrix* CInstAllIn::R2L_BusGetColorMatrix(const CString& name, TriggerId id, int) {
  CConnectorIn* c = CrossingConnector("R2L_BusGetArea");
  return c ? c->R2L_BusGetColorMatrix(name, id) : nullptr;
}
void CInstAllIn::R2L_BusGetNames(TriggerId id, BusNameList* names, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_BusGetNames")) c->R2L_BusGetNames(id, names);
}
CInstModuleGui* CInstAllIn::R2L_GetView(TriggerId id, int) {
  CConnectorIn* c = ModuleConnector();
  return c ? c->R2L_GetView(id) : nullptr;
}
void CInstAllIn::R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_GetPolyStreamEndPoints")) c->R2L_GetPolyStreamEndPoints(passId, set);
}
void CInstAllIn::R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int) {
  if (CConnectorIn* c = CrossingConnector("R2L_AllocateOffsets")) c->R2L_BusGetPolyStreamEndPoints(name, passId, set);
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
  if (!component || source.k < 0) return source;
  source.component = component;
  if (source.k < component->GetOutputCount()) source.output = component->GetOutputAt(static_cast<int16_t>(source.k));
  return source;
}

}  // namespace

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
