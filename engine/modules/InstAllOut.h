#pragma once
// The output boundary of a module (type 139 and the legacy output ids): inside the module it
// stands for one module output connector. Its one input connector is fed by the module's
// inner schematic; every L2R operation and timed event reaching that input is handed to the module
// output connector, which pushes along the outer links. It adapts the data type of the pair, keeps
// its module connector while it is taken out of the schematic, and stores its type state.
// CInstAllOutProp passes triggers to its property component as property values.
#include <cstdint>

#include "engine/modules/InstBoundary.h"

class CInstAllOut : public CInstBoundary<OutputBoundarySide> {
 public:
  static constexpr int kTypeId = 139;

  CInstAllOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstAllOut() override;

  void LoadState(CArchive& ar, int version) override;
  void RefreshLinks() override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  void SetModuleOutIndex(int16_t index) override { m_moduleIndex = index; }
  void UpdateInputType(int i) override;
  void SetInputDataType(int i, int type) override;
  bool IsInputTemplate(int i) override;
  bool IsInputStream(int i) override;
  bool IsInputStreamBoolean(int i) override;
  bool IsInputStreamDouble(int i) override;
  bool CanChangeInputType(int) override { return true; }
  ConnectorTypeList GetAllowedInputTypes(int i) override;

  // Notices and timed events that reach its input cross to its module output connector
  // (LinkMessages.def).
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_CROSS_##crossing(TW_LM_NOTICE_##family(result TW_LM_NAME(family, name) TW_LM_APPEND(int i, params) override;))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  void L2R_SetNProgs(int32_t count, int i, int32_t reset) override;
  void L2R_SetCurrentProg(int32_t program, int i, int32_t flag) override;
  void L2R_ClearCurrentProg(int i, int32_t a) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;

  // SetInputDataType that writes the flag byte only when writeFlags is set.
  void ApplyInputDataType(int i, int type, bool writeFlags);
  int GetModuleOutIndex() const { return m_moduleIndex; }

 protected:
  CInstAllOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool attach);

 private:
  void Attach(int typeId);

  TriggerId m_streamActiveId = -1;
  bool m_streamActive = false;
  TriggerId m_setInOutTypeId = -1;
  TriggerId m_relinkId = -1;
};

class CInstAllOutProp : public CInstAllOut {
 public:
  CInstAllOutProp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, CPropertyItems* items,
                  CInst* propertyComponent);
  void L2R_TriggerId(TriggerId id, int i) override;
  bool IsPropertyBoundary() override { return true; }
  CPropertyItems* GetItems() const { return m_pItems; }

 private:
  CPropertyItems* m_pItems;
  CInst* m_pComponent;
};

CInst* CreateInstAllOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
