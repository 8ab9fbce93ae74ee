#pragma once
// The button trigger: a push button drawn on the component's own symbol. A click on the button in
// the schematic fires its trigger output; as a property it is pressed from its properties panel
// (built-in module 4002), whose output boundary calls SetPropertyValue.
#include "engine/panels/InstProperty.h"

// 17 CInstButtonTrigger
namespace ButtonTriggerPins {
namespace Out { enum : int { kTrigger }; }
}  // namespace ButtonTriggerPins

class CInstButtonTrigger : public CInstProperty {
 public:
  // The built-in module of its properties panel.
  static constexpr int kPropertyModuleId = 4002;

  CInstButtonTrigger(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void OnMouseEvent(CGuiMouseEvent* event) override;
  // Inside the button part (left and top edges included): the default cursor (-1); else 0, so
  // that the editor sends clicks on the button to OnMouseEvent instead of selecting.
  int HitTestGui(Gdiplus::PointF point) override;
  void SetPropertyValue(int32_t requestId, int32_t index) override;
  void CreatePropertyModule() override;
};
