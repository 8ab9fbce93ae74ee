#pragma once
// An output connector: fires its component's events to every link, passes its component's L2R_
// notices to the targets of its links, and answers value requests arriving from its links by
// asking its component and converting the answer from the output's own data type.
#include "engine/core/LinkMessage.h"
#include "engine/component/ConnectorBase.h"
#include "engine/core/Listeners.h"

class CConnectorValueHolder;

class CConnectorOut : public CConnectorBase, public IRemoveListener<CMonoSoundProcess> {
 public:
  CConnectorOut(CInst* owner, int index, int16_t pinX, int16_t pinY);
  ~CConnectorOut() override;

  bool IsInput() const override { return false; }
  void RemoveLink(CLink* link) override;
  bool IsProcessActive(CMonoSoundProcess* process) override;
  // Counts, sends one TriggerId along every link in order, refreshes the value holder.
  void Trigger(TriggerId id) override;

  // Value slots: the owner's values converted from the output's data type.
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_VALUE_##family(result TW_LM_SLOT(family, name) params override;)
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE

  // A sound process went away: forget it when the value holder holds it.
  void OnProcessRemoved(CMonoSoundProcess* process) override;

  // Link list
  int AddLink(CLink* link, bool renumber, bool sort);
  void InsertLinkAtPosition(CLink* link);
  void SortLinks();
  void DetachLinks();
  void ReattachLinks();
  void OnLinksChanged();

  // Value holder (outputs of the value types that feed stream code).
  static bool IsValueHolderType(int type);
  CConnectorValueHolder* GetValueHolder() const { return m_pValueHolder; }
  // Writes the held value into four float lanes at data + poly offset (poly) or + mono offset.
  void WriteHeldValue(uint8_t* data, bool poly);

  // --- Messages: R2L_ requests from the links answered by the owner with this output's index,
  // L2R_ notices (and timed events) of the owner passed to the targets of the links ------------
#define TW_LINK_MESSAGE(family, name, result, fan, crossing, params, args) \
  TW_LM_MESSAGE_##family(result TW_LM_SLOT(family, name) params;)
#include "engine/core/LinkMessages.def"
#undef TW_LINK_MESSAGE
  void R2L_CaptureMouse(TriggerId id, CLink* link);

 protected:
  void RenumberLinks() override;
  uint8_t StoredPosition(const CLink* link) const override;
  void SetStoredPosition(CLink* link, int position) override;

 private:
  CConnectorValueHolder* ValueHolder();
  void RefreshValueHolder(TriggerId id);
  void DeleteValueHolder();

  CConnectorValueHolder* m_pValueHolder = nullptr;
  int32_t m_lastAllocationId = -1;
  int32_t m_lastCompileIds[4] = {-1, -1, -1, -1};
  int32_t m_offsetRequestId = -1;
  int32_t m_cachedOffset = 0;
};
