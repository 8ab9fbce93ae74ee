#pragma once
// A wireless output (types 401 and 419, and the legacy View and Preset outputs 187 and 202). It
// feeds the wireless inputs with the same key (data type of its input connector and label) in the
// modules below its scope module: its own module for 401, the parent of that module for 419, until
// a module with an output of the same key takes over. Every L2R notice reaching its input
// connector is pushed on from the output connector of each receiver. The receivers are kept as a
// list that the engine recomputes after changes and that is stored as index paths. It also knows
// every input that holds it as a source, taken out by the editor or not, so that on deletion none
// of them keeps a pointer to it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/component/Inst.h"

class CInstWirelessIn;

class CInstWirelessOut : public CInst {
 public:
  static constexpr int kTypeId = 401;
  static constexpr int kUpTypeId = 419;
  static constexpr int kLegacyViewTypeId = 187;
  static constexpr int kLegacyPresetTypeId = 202;

  CInstWirelessOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstWirelessOut() override;

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  void RefreshLinks() override;
  void RefreshLinksGuarded() override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;
  bool IsWirelessOutput() override { return true; }
  void UpdateInputType(int i) override;
  void SetInputDataType(int i, int type) override;
  bool IsInputTemplate(int i) override;
  bool IsInputStream(int i) override;
  bool IsInputStreamBoolean(int i) override;
  bool IsInputStreamDouble(int i) override;
  bool CanChangeInputType(int) override { return true; }
  ConnectorTypeList GetAllowedInputTypes(int i) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;

  // Notices and timed events pushed on through every receiver (LinkMessages.def).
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

  // --- Keys ------------------------------------------------------------------------------------
  // Data type of the input connector (0 without one).
  int GetKeyType();
  bool Matches(CInstWirelessIn* input);
  bool SameKey(CInstWirelessOut* other);
  bool MatchesKey(int type, const CString& label);

  // --- Receivers -------------------------------------------------------------------------------
  bool IsUpOutput() const { return GetTypeId() == kUpTypeId; }
  // Its own module for 401, that module's parent for 419; null when there is none.
  CInstCustom* GetScopeModule() const;
  void UpdateReceivers();
  bool AddReceiverIfMatches(CInstWirelessIn* input);
  bool InsertReceiverIfMatches(CInstWirelessIn* input, int position);
  void RemoveReceiver(CInstWirelessIn* input);
  void DetachAllReceivers();
  int CountReceivers();
  const std::vector<CInstWirelessIn*>& GetReceivers() const { return m_receivers; }
  // Takes the receivers the stored index paths lead to, or recomputes them by key.
  void ResolveStoredPaths();
  bool HasStoredPaths() const { return m_pStoredPaths != nullptr; }

  // --- Type state ------------------------------------------------------------------------------
  bool HasFixedStreamType();
  uint8_t GetFlags() const { return m_flags; }
  int GetRequestedTypeId() const { return m_requestedTypeId; }

 private:
  friend class CInstWirelessIn;  // keeps m_holders in step with its sources
  struct Receivers;              // the receivers' output connectors as the ways of a fan-out
  using IndexPath = std::vector<int32_t>;
  CConnectorIn* In();
  void SavePaths(CArchive& ar);
  void LoadPaths(CArchive& ar);
  void JoinEngine();
  void LeaveEngine();
  void SortByOrder();
  void NoteReceiverAdded(CInstWirelessIn* input);
  void NoteReceiverDropped(CInstWirelessIn* input);
  void ForgetReceiver(CInstWirelessIn* input);

  uint16_t m_requestedTypeId;
  std::vector<CInstWirelessIn*> m_receivers;
  std::vector<CInstWirelessIn*> m_holders;  // inputs listing it among their sources
  std::unique_ptr<std::vector<IndexPath>> m_pStoredPaths;
  TriggerId m_lastTriggerId = -1;
  uint8_t m_flags = 0;
  CSynth* m_pSynth;  // the engine it registers with
};
