#pragma once
// The colour dialog component: a trigger runs the colour dialog modally from the colour on input
// 2; OK hands the chosen colour to the schematic as an undoable state change (doing it stores the
// colour and fires output 0), repaints the view and fires output 1; Cancel fires output 2 with the
// trigger that opened it. Input 1, when linked, gives the alpha of the colour answered.
#include <cstdint>

#include "engine/component/Inst.h"
#include "engine/core/StateData.h"

// 171 CInstColorDialog
namespace ColorDialogPins {
namespace In { enum : int { kOpen, kAlpha, kInitial }; }
namespace Out { enum : int { kColour, kOk, kCancel }; }
}  // namespace ColorDialogPins

// The chosen colour as an undo record: a COLORREF (red in the low byte).
class CColorDialogStateData : public CStateData {
 public:
  explicit CColorDialogStateData(uint32_t colorref) : m_colorref(colorref) {}
  CStateData* Clone() const override { return new CColorDialogStateData(m_colorref); }
  uint32_t GetColorref() const { return m_colorref; }

 private:
  uint32_t m_colorref;
};

class CInstColorDialog : public CInst {
 public:
  CInstColorDialog(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  // Linking or unlinking never opens the dialog.
  bool TriggerOnLinkChange(int i) override;
  void SetStateData(CStateData* state) override;
  CStateData* GetStateData() override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  uint32_t GetColorref() const { return m_colorref; }

 private:
  uint32_t m_colorref = 0;          // red, green, blue bytes from the low end; black at first
  ARGBValue m_argb = 0xFF000000u;   // the last colour answered
};
