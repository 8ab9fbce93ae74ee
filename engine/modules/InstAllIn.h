#pragma once
// The input boundary of a module (type 138 and the legacy input ids): inside the module it stands
// for one module input connector. Its one output connector feeds the module's inner
// schematic; every R2L operation reaching that output is handed to the module input connector,
// which pulls from the outer links. It adapts the data type of the pair to what is linked on
// either side, keeps its module connector while it is taken out of the schematic, and stores its
// type state and description. CInstAllInProp answers the value getters of a property module
// from its property component.
#include <cstdint>

#include "engine/modules/InstBoundary.h"

class CInstAllIn : public CInstBoundary<InputBoundarySide> {
 public:
  static constexpr int kTypeId = 138;

  CInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAllIn() override;

  void LoadState(CArchive& ar, int version) override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void SetModuleInIndex(int16_t index) override { m_moduleIndex = index; }
  void UpdateOutputType(int i) override;
  void SetOutputDataType(int i, int type) override;
  bool IsOutputTemplate(int i) override;
  bool IsOutputStream(int i) override;
  bool IsOutputStreamBoolean(int i) override;
  bool IsOutputStreamDouble(int i) override;
  bool CanChangeOutputType(int) override { return true; }
  ConnectorTypeList GetAllowedOutputTypes(int i) override;

  // Requests that reach its output cross to its module input connector (LinkMessages.def).
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_CROSS_##crossing(TW_LM_REQUEST_##family(result TW_LM_NAME(family, name) TW_LM_APPEND(int i, params) override;))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;

  int GetModuleInIndex() const { return m_moduleIndex; }

 protected:
  // For the properties variant, which takes over an existing primitive's place.
  CInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool attach);

 private:
  void Attach(int typeId);
};

class CInstAllInProp : public CInstAllIn {
 public:
  // Takes the place of an input boundary of a property module; the caller moves index, type,
  // detached connector and links over.
  CInstAllInProp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, CPropertyItems* items,
                 CInst* propertyComponent);

  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  bool IsPropertyBoundary() override { return true; }
  CPropertyItems* GetItems() const { return m_pItems; }

 private:
  CPropertyItems* m_pItems;
  CInst* m_pComponent;
};

CInst* CreateInstAllIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
