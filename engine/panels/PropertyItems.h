#pragma once
// CPropertyItems: what a property component owns to be edited in the properties panel. It holds
// the property module (an editor module built from a MODULE resource, outside the schematic),
// swaps that module's boundary primitives for the property variants so that values flow between
// the module and the component, and keeps the layout the user gave the editor panels (one record
// per panel, plus the order of each "Properties" wireless receiver) so that the layout survives
// the module being thrown away and built again, and is stored with the component.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/ProtocolTypes.h"

class CInstModuleGui;
class CInstWirelessOut;
class CGuiItemList;

// The layout of one editor panel (its place in the properties panel).
struct SPropertyItemRecord {
  float x = 0.0f;
  float y = 0.0f;
  int32_t boxWidth = 0;
  int32_t boxHeight = 0;
  float width = 0.0f;
  float height = 0.0f;
  uint8_t anchorBits[4] = {0, 0, 0, 0};  // anchor edges 1, 2, 4, 8
  uint8_t hasAnchors = 0;
  float anchors[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // x, y, width, height
};

class CPropertyItems {
 public:
  // Anchor edge bits in record order.
  static constexpr uint8_t kAnchorBits[4] = {1, 2, 4, 8};
  // First file version whose records carry anchor bits and anchors.
  static constexpr int kAnchorVersion = 157;
  // The colour component, whose two old records become three.
  static constexpr int kColorTypeId = 403;
  // An owner getter index with this bit set reads the empty value.
  static constexpr uint16_t kNoOwnerIndex = 0x8000;

  explicit CPropertyItems(CInst* owner);
  ~CPropertyItems();
  CPropertyItems(const CPropertyItems&) = delete;
  CPropertyItems& operator=(const CPropertyItems&) = delete;

  // Takes a new property module (boundary replaced, then the layout applied or captured), or with
  // null releases the held one after capturing its layout (the caller deletes it).
  void SetModule(CInstCustom* module);
  CInstCustom* GetModule() const { return m_module; }
  CInst* GetOwner() const { return m_owner; }
  bool IsPinned() const { return m_pinned != 0; }
  void SetPinned(bool pinned) { m_pinned = pinned ? 1 : 0; }

  void CaptureLayout();
  void ApplyLayout();
  void Save(CArchive& ar);
  void Load(CArchive& ar, int version);

  const std::vector<SPropertyItemRecord>& GetRecords() const { return m_records; }
  const std::vector<int16_t>& GetOrders() const { return m_orders; }

  // A trigger into the held module's input index (it reaches the module's boundary inputs).
  void L2R_TriggerId(TriggerId id, int index);

  // The edited value, read from the held module's outputs (only while a module is held).
  Gdiplus::Bitmap* GetBitmap(TriggerId id, int index);
  bool GetBoolean(TriggerId id, int index);
  ARGBValue* GetColor(TriggerId id, int index);
  float GetFloat(TriggerId id, int index);
  Gdiplus::Font* GetFont(TriggerId id, float scale, int index);
  int32_t GetInt(TriggerId id, int index);
  Gdiplus::Pen* GetPen(TriggerId id, float scale, int index);
  CString GetString(TriggerId id, int index);
  Gdiplus::StringFormat* GetStringFormat(TriggerId id, int index);

  // What the property module reads of its owner: with bit 0x8000 the empty value; below the
  // owner's output count that output connector; otherwise the owner's own getter.
  Gdiplus::Bitmap* ReadOwnerBitmap(TriggerId id, uint16_t index);
  bool ReadOwnerBoolean(TriggerId id, uint16_t index);
  ARGBValue* ReadOwnerColor(TriggerId id, uint16_t index);
  float ReadOwnerFloat(TriggerId id, uint16_t index);
  Gdiplus::Font* ReadOwnerFont(TriggerId id, float scale, uint16_t index);
  int32_t ReadOwnerInt(TriggerId id, uint16_t index);
  Gdiplus::Pen* ReadOwnerPen(TriggerId id, float scale, uint16_t index);
  CString ReadOwnerString(TriggerId id, uint16_t index);
  Gdiplus::StringFormat* ReadOwnerStringFormat(TriggerId id, uint16_t index);

  // The editor sent a value through module output index.
  void SetOwnerValue(TriggerId id, int index);

 private:
  void ReplaceBoundary();
  // The editor panels of the held module in the order of the "Properties" chains, and the
  // receivers of a temporary "Properties" output (kept alive by the caller while used).
  std::vector<CInstModuleGui*> CollectItemPanels(CInstWirelessOut* probe);
  CInstWirelessOut* MakePropertiesProbe();
  void ApplyRecord(CInstModuleGui* panel, const SPropertyItemRecord& record);

  CInstCustom* m_module = nullptr;
  CInst* m_owner;
  std::vector<SPropertyItemRecord> m_records;
  std::vector<int16_t> m_orders;
  uint8_t m_pinned = 0;
};
