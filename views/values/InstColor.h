#pragma once
// The colour component: an editable ARGB colour. In the schematic its body shows a swatch (a click
// opens the colour dialog) and an alpha slider (dragged, 40 alpha steps per grid unit, one undo
// step per drag); as a property component it is also edited through its properties panel.
#include <cstdint>

#include "engine/core/StateData.h"
#include "engine/panels/InstProperty.h"

// 403 CInstColor
namespace ColorPins {
namespace In { enum : int { kColour }; }
namespace Out { enum : int { kColour }; }
}  // namespace ColorPins

// The editor state record of the colour component (undo).
class CColorEditStateData : public CStateData {
 public:
  explicit CColorEditStateData(uint32_t colour) : m_colour(colour) {}
  CStateData* Clone() const override { return new CColorEditStateData(m_colour); }
  uint32_t GetColor() const { return m_colour; }

 private:
  uint32_t m_colour;
};

// The answer of the colour component's hit test: cursor kind and hint text.
struct SColorHitInfo {
  int32_t cursor = -1;
  CString hint;
};

class CInstColor : public CInstProperty {
 public:
  static constexpr int kPropertyModuleResourceId = 4001;
  // Body areas in grid units relative to the component's top-left corner.
  static constexpr float kSwatchLeft = 1.375f, kSwatchTop = 2.0f, kSwatchWidth = 2.25f, kSwatchHeight = 2.0f;
  static constexpr float kSliderHitLeft = 0.375f, kSliderHitTop = 4.5f, kSliderHitRight = 4.625f,
                         kSliderHitBottom = 5.75f;
  static constexpr float kTrackLeft = 0.75f, kTrackTop = 4.75f, kTrackWidth = 3.5f, kTrackHeight = 0.75f;
  static constexpr float kAlphaStepsPerUnit = 40.0f;

  CInstColor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) override;
  void OnMouseEvent(CGuiMouseEvent* event) override;
  // -1 (the default cursor) over the swatch or the slider, with the hint in GetHitInfo; else 0.
  int HitTestGui(Gdiplus::PointF point) override;
  void SetStateData(CStateData* state) override;
  CStateData* GetStateData() override;
  void SetPropertyValue(int32_t requestId, int32_t index) override;
  void CreatePropertyModule() override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  uint32_t GetColor() const { return m_colour; }
  void SetColor(uint32_t argb) { m_colour = argb; }
  bool IsDragging() const { return m_dragging != 0; }
  const SColorHitInfo& GetHitInfo() const { return m_hit; }

  static bool InSwatch(float x, float y);
  static bool InSlider(float x, float y);

 private:
  // The properties panel reads the colour again; output 0 fires with a new id.
  void NotifyAndFire();
  bool IsShownInSchematic();
  void RepaintSchematic();

  uint32_t m_colour = 0xFF000000u;
  TriggerId m_lastPropertyStamp = 0;
  SColorHitInfo m_hit;
  uint8_t m_dragging = 0;
  float m_dragStartX = 0.0f;
  float m_dragStartY = 0.0f;
  uint32_t m_dragStartColour = 0xFF000000u;
};
