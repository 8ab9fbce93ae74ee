#pragma once
// The background colour of a plug-in's front panel: a trigger at its Colour input keeps the pulled
// colour; the engine reads it when a window is attached. Stored as red, green and blue bytes, so
// a loaded colour is always opaque.
#include "engine/component/Inst.h"

// 1055 CInstBackgroundColor
namespace BackgroundColorPins {
namespace In { enum : int { kColour }; }
}  // namespace BackgroundColorPins

class CInstBackgroundColor : public CInst {
 public:
  CInstBackgroundColor(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  bool GetBackgroundColorValue(int32_t* argb) override;

  uint32_t GetColor() const { return m_colour; }
  void SetColor(uint32_t argb) { m_colour = argb; }

 private:
  uint32_t m_colour = 0xFFFFFFFFu;
};
