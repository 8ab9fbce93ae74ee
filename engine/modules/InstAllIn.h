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

  CString GetTypeName() override;
  CString GetTypeHelp() override;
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

  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_AllocateOffsets2(const CString& name, TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_Compile2(const CString& name, TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitSound(TriggerId id, CSoundContext* context, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_BusInitData(const CString& name, TriggerId id, CMonoSoundProcess* process, int i) override;
  void R2L_BusInitSound(const CString& name, TriggerId id, CSoundContext* context, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;
  int32_t R2L_GetOffset2(const CString& name, TriggerId id, int i) override;
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;
  int32_t R2L_ReleaseMouse(TriggerId id, int i) override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  Gdiplus::StringFormat* R2L_GetStringFormat(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  Gdiplus::Font* R2L_GetFont(TriggerId id, float scale, int i) override;
  Gdiplus::Bitmap* R2L_GetBitmap(TriggerId id, int i) override;
  CMemBlock* R2L_GetMem(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  BitmapArray* R2L_GetBitmapArray(TriggerId id, int i) override;
  MemArray* R2L_GetMemArray(TriggerId id, int i) override;
  float R2L_BusGetFloat(const CString& name, TriggerId id, int i) override;
  int32_t R2L_BusGetInt(const CString& name, TriggerId id, int i) override;
  CString R2L_BusGetString(const CString& name, TriggerId id, int i) override;
  AreaValue* R2L_BusGetArea(const CString& name, TriggerId id, int i) override;
  ARGBValue* R2L_BusGetColor(const CString& name, TriggerId id, int i) override;
  Gdiplus::Pen* R2L_BusGetPen(const CString& name, TriggerId id, float scale, int i) override;
  IntArray* R2L_BusGetIntArray(const CString& name, TriggerId id, int i) override;
  FloatArray* R2L_BusGetFloatArray(const CString& name, TriggerId id, int i) override;
  StringArray* R2L_BusGetStringArray(const CString& name, TriggerId id, int i) override;
  CInstCustom* R2L_GetInstCustom(TriggerId id, int i) override;
  void R2L_RedrawView(TriggerId id, int i) override;
  void R2L_RedrawViewArea(TriggerId id, Gdiplus::RectF* area, int i) override;
  void R2L_PresetFloatAutomation(int32_t index, float value, int i) override;
  void R2L_PresetFloatAutomationRecording(int32_t index, int32_t flag, int i) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;
  CWndArea* R2L_GetWndArea(TriggerId id, Gdiplus::RectF* rect, float scale, int i) override;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId id, int i) override;
  void R2L_BusSetInOutType(const CString& name, TriggerId id, int type, int i) override;
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id, int i) override;
  Gdiplus::ColorMatrix* R2L_BusGetColorMatrix(const CString& name, TriggerId id, int i) override;
  void R2L_BusGetNames(TriggerId id, BusNameList* names, int i) override;
  CInstModuleGui* R2L_GetView(TriggerId id, int i) override;
  void R2L_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;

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
