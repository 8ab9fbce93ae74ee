#pragma once
// A wireless input (type 402, and the legacy View and Preset inputs 188 and 203). Its output
// connector feeds its targets from the wireless outputs that reach it (its sources): every R2L
// request arriving there is passed to the input connector of its single source, or, with several
// sources, merged as an input connector merges several links. It keeps its sources while the
// editor has taken it out, so that it returns to their receiver lists on re-insertion; a source
// deleted meanwhile drops out of them. It also knows every output listing it as a receiver, so
// that on deletion none of them keeps a pointer to it.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Inst.h"

class CInstWirelessOut;

class CInstWirelessIn : public CInst {
 public:
  static constexpr int kTypeId = 402;
  static constexpr int kLegacyViewTypeId = 188;
  static constexpr int kLegacyPresetTypeId = 203;
  static constexpr int kDefaultOrder = 20000;
  // Raises the order of inputs read outside a collecting load past the numbered ones.
  static constexpr int kOrderBump = 10000;

  CInstWirelessIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstWirelessIn() override;

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  void RefreshLinksGuarded() override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  bool IsWirelessInput() override { return true; }
  void UpdateOutputType(int i) override;
  void SetOutputDataType(int i, int type) override;
  bool IsOutputTemplate(int i) override;
  bool IsOutputStream(int i) override;
  bool IsOutputStreamBoolean(int i) override;
  bool IsOutputStreamDouble(int i) override;
  bool CanChangeOutputType(int) override { return true; }
  ConnectorTypeList GetAllowedOutputTypes(int i) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;

  // Requests answered from the sources.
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
  void R2L_BusGetPolyStreamEndPoints(const CString& name, int32_t passId, PolyEndPointSet* set, int i) override;

  // --- Keys and sources ------------------------------------------------------------------------
  // Data type of the output connector (0 without one).
  int GetKeyType();
  bool Matches(CInstWirelessOut* output);
  bool MatchesKey(int type, const CString& label);
  bool AddSource(CInstWirelessOut* output);
  void RemoveSource(CInstWirelessOut* output);
  void AppendSources(InstList& list) const;
  const std::vector<CInstWirelessOut*>& GetSources() const { return m_sources; }

  int GetOrder() const { return m_order; }
  void SetOrder(int order) { m_order = static_cast<uint16_t>(order); }
  bool GetStatisticsMark() const { return m_statisticsMark; }
  uint8_t GetFlags() const { return m_flags; }
  int GetRequestedTypeId() const { return m_requestedTypeId; }

 private:
  friend class CInstWirelessOut;  // keeps m_feeders in step with its receivers

  // Mixing state of a bus fed by several sources.
  struct BusRecord {
    int32_t slotOffset = 0;
    std::map<CString, int32_t> offsets;
    CString lastName;
    TriggerId lastInitId = -1;
    TriggerId lastAllocateId = -1;
  };
  // Mixing state of values and streams fed by several sources.
  struct MergeRecord {
    TriggerId lastAllocateId = -1;
    TriggerId lastInitId = -1;
    int32_t mixSlotOffset = 0;
    TriggerId lastCompileIds[4] = {-1, -1, -1, -1};
    std::unique_ptr<FloatArray> floats;
    std::unique_ptr<IntArray> ints;
    std::unique_ptr<StringArray> strings;
  };

  CConnectorOut* Out();
  CConnectorIn* SourceIn(size_t k) const;
  BusRecord& Bus();
  MergeRecord& Merge();
  bool StreamPassesApply();
  bool IsFloatStreamOutput();
  void SetInOutTypeOnFirstSource(TriggerId id);

  uint16_t m_requestedTypeId;
  std::unique_ptr<BusRecord> m_pBus;
  std::unique_ptr<MergeRecord> m_pMerge;
  std::vector<CInstWirelessOut*> m_sources;
  std::vector<CInstWirelessOut*> m_feeders;  // outputs listing it among their receivers
  uint8_t m_flags = 0;
  bool m_statisticsMark = false;
  uint16_t m_order = kDefaultOrder;
};
