#pragma once
// A single-choice list whose items come from a comma-separated text: the user picks one in the
// component's body (or in its property panel), a text input can pick one by its text, and the
// outputs give the chosen index and the chosen item's text. It can be edited in the properties
// panel through the property module of MODULE 4004.
#include <cstdint>
#include <memory>

#include "engine/panels/InstOptionSelector.h"

class CPropertyItems;

namespace IndexSelectorPins {
namespace In { enum : int { kItems, kSort, kChoose }; }
namespace Out { enum : int { kIndex, kText }; }
// Inputs of the property module it triggers, and the getter index the module reads the items at.
namespace Module { enum : int { kRefreshAll = 0, kIndex = 1, kItems = 3, kItemsText = 2 }; }
}  // namespace IndexSelectorPins

class CInstIndexSelector : public CInstOptionSelector {
 public:
  static constexpr int kTypeId = 408;
  static constexpr int kEditorResourceId = 4004;
  static constexpr float kRowOffset = 0.5f;

  CInstIndexSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstIndexSelector() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  void Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  void SetStateData(CStateData* state) override;

  // Option selector
  void Select(int32_t position, int notify) override;
  void Deselect(int32_t) override {}
  float GetRowsHeight() override;

  // Property interface
  bool IsProperty() override { return m_propertyMode; }
  bool CanBeProperty() override { return true; }
  CPropertyItems* GetPropertyItems() override { return m_pItems.get(); }
  void TogglePropertyMode() override;
  void SetPropertyValue(int32_t id, int32_t index) override;
  void CreatePropertyModule() override;
  void TriggerPropertyItems() override;
  void DeletePropertyModule() override;

  // Rebuilds the items when the text changed and keeps the choice valid; sets the changed flag.
  void UpdateItems();

 private:
  bool HoldsModule() const;
  void RefreshPropertyReceivers();
  void TriggerModule(TriggerId id, int input);
  void FireOutputs(TriggerId id);

  TriggerId m_lastTriggerId = -1;
  bool m_propertyMode = false;
  std::unique_ptr<CPropertyItems> m_pItems;
  CString m_itemsText;
  bool m_changed = false;
};
