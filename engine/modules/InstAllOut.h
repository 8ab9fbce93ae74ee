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

  CString GetTypeName() override;
  CString GetTypeHelp() override;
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

  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId id, Gdiplus::PointF point, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_BusTriggerId(TriggerId id, const CString& name, int i) override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void L2R_MidiAllNotesOff(TriggerId id, int i) override;
  void L2R_GetGuiItems(TriggerId id, CGuiItemList* items, int i) override;
  void L2R_GetPresetInsts(InstList* list, int i) override;
  void L2R_TriggerId3(TriggerId id, CGuiMouseEvent* event, int i) override;
  void L2R_TriggerId4(int32_t stamp, Gdiplus::Graphics* g, float x, float y, float scale, int i,
                      const Gdiplus::RectF* clip) override;
  void L2R_SetVstParameter(int32_t a, float b, int32_t c, int i) override;
  void L2R_SetNProgs(int32_t count, int i, int32_t reset) override;
  void L2R_SetCurrentProg(int32_t program, int i, int32_t flag) override;
  void L2R_ClearCurrentProg(int i, int32_t a) override;
  void L2R_SaveCurrentProg(int i) override;
  void L2R_SetLock(int32_t lock, int i) override;
  CParserRule* L2R_GetRule(TriggerId id, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  void L2R_OffsetChange(TriggerId id, CInst* inst, int i) override;
  void L2R_ReLink2(TriggerId id, int i) override;
  void L2R_BusReLink(const CString& name, TriggerId id, int i) override;
  void L2R_BusOffsetChange(TriggerId id, CInst* inst, const CString& name, int i) override;
  void R2L_SetInOutType(TriggerId id, int type, int i) override;
  void L2R_GetWirelessOuts(TriggerId id, WirelessOutList* list, int i) override;
  void L2R_ViewAreaChanged(TriggerId id, int i) override;
  void L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices,
                    int i) override;
  void L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  int L2R_BusGetInputType(const CString& name, TriggerId id, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;
  void L2R_GetPolyStreamEndPoints(int32_t passId, PolyEndPointSet* set, int i) override;
  void L2R_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;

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
