#pragma once
// An input connector: pulls and merges the values of its links, passes its component's R2L_
// requests to the sources of its links and the L2R_ notices arriving from them to its component.
#include "engine/core/LinkMessage.h"
#include "engine/component/ConnectorBase.h"

class CConnectorMergeCache;
class CConnectorBusMap;
class IStreamCodeBlock;

class CConnectorIn : public CConnectorBase {
 public:
  CConnectorIn(CInst* owner, int index, int16_t pinX, int16_t pinY);
  ~CConnectorIn() override;

  bool IsInput() const override { return true; }
  void RemoveLink(CLink* link) override;
  bool IsProcessActive(CMonoSoundProcess* process) override;
  // Counts the trigger and tells the owner (L2R_TriggerId with this input's index).
  void Trigger(TriggerId id) override;

  // Value slots merged over the links (fan-out column of LinkMessages.def): float and int sums,
  // boolean OR (stops at the first true), string concatenation, element-wise arrays in the merge
  // cache; colour and bitmap from the first link.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_VALUE_##family(result TW_LM_SLOT(family, name) params override;)
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE

  // Link list
  int AddLink(CLink* link, bool renumber, bool sort);
  void InsertLinkAtPosition(CLink* link);
  void SortLinks();
  void DetachLinks();
  void ReattachLinks();
  void OnLinksChanged();
  // The first link's source data type; 0 without links.
  int GetSourceDataType() const;
  // True when a stream pass at this input mixes its links into its own slot.
  bool IsMixing() const;
  CConnectorMergeCache* GetMergeCache() const { return m_pMergeCache; }
  CConnectorBusMap* GetBusMap() const { return m_pBusMap; }

  // --- Messages: R2L_ requests of the owner passed to the sources of the links, L2R_ notices
  // from the links passed to the owner with this input's index ----------------------------------
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_MESSAGE_##family(result TW_LM_SLOT(family, name) params;)
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
  void R2L_CaptureMouse(TriggerId id);
  void L2R_TriggerId(TriggerId id);

 protected:
  void RenumberLinks() override;
  uint8_t StoredPosition(const CLink* link) const override;
  void SetStoredPosition(CLink* link, int position) override;

 private:
  struct Links;  // the links as the ways of a fan-out (LinkFanOut.h)
  CConnectorMergeCache* MergeCache();
  void AppendCode(IStreamCodeBlock* block, int stage, uint8_t* code, int32_t* codeSize);

  CConnectorBusMap* m_pBusMap = nullptr;
  CConnectorMergeCache* m_pMergeCache = nullptr;
  int32_t m_lastAllocationId = -1;
  int32_t m_lastCompileIds[4] = {-1, -1, -1, -1};
  int32_t m_offsetRequestId = -1;
  int32_t m_cachedOffset = 0;
};
