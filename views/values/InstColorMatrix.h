#pragma once
// Colour matrices for bitmap drawing: one parsed from text on a trigger, and one element of a
// passing matrix overwritten on its way to a consumer.
#include "engine/component/Inst.h"
#include "platform/gdiplus/base/GdiplusEnums.h"

// 373 CInstColorMatrix
namespace ColorMatrixPins {
namespace In { enum : int { kText, kParse }; }
namespace Out { enum : int { kMatrix, kValid }; }
}  // namespace ColorMatrixPins

class CInstColorMatrix : public CInst {
 public:
  CInstColorMatrix(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void RefreshLinks() override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id, int i) override;

  const Gdiplus::ColorMatrix& GetMatrix() const { return m_matrix; }
  bool IsValid() const { return m_valid != 0; }

 private:
  void Parse(TriggerId id);

  Gdiplus::ColorMatrix m_matrix{};
  Gdiplus::ColorMatrix m_output{};
  uint8_t m_valid = 0;
};

// 374 CInstColorMatrixSet
namespace ColorMatrixSetPins {
namespace In { enum : int { kMatrix, kRow, kColumn, kValue }; }
namespace Out { enum : int { kMatrix }; }
}  // namespace ColorMatrixSetPins

class CInstColorMatrixSet : public CInst {
 public:
  CInstColorMatrixSet(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  Gdiplus::ColorMatrix* R2L_GetColorMatrix(TriggerId id, int i) override;
};
