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

#include "engine/component/Inst.h"
#include "engine/component/ConnectorMergeCache.h"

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

  // Requests answered from the sources (LinkMessages.def): one source passes, several combine
  // as an input connector combines its links.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_CROSS_##crossing(TW_LM_REQUEST_##family(result TW_LM_NAME(family, name) TW_LM_APPEND(int i, params) override;))
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
  void R2L_CaptureMouse(TriggerId id, CLink* link, int i) override;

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
  struct MergeRecord : MergedArrays {
    TriggerId lastAllocateId = -1;
    TriggerId lastInitId = -1;
    int32_t mixSlotOffset = 0;
    TriggerId lastCompileIds[4] = {-1, -1, -1, -1};
  };
  struct Sources;  // the sources' input connectors as the ways of a fan-out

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
