#pragma once
// Pen values of View chains: the pen component builds a pen description (colour, width in grid
// units, dash style) from its inputs or its properties panel and hands out GDI+ pens made at the
// asking component's scale; the pen attributes component takes a pen apart again.
#include <cstdint>
#include <memory>

#include "engine/panels/InstProperty.h"
#include "values/support/AllValueHolder.h"

// 214 CInstPen
namespace PenPins {
namespace In { enum : int { kColour, kWidth, kDash }; }
namespace Out { enum : int { kPen }; }
}  // namespace PenPins

// The dash style of a dash text: "1"/"dash", "2"/"dot", "3"/"dashdot", "4"/"dashdotdot" (letter
// case ignored), anything else solid (0).
int32_t ParseDashText(const CString& text);
// The word of a dash style 1..4; "" for any other.
CString DashText(int32_t dash);
// A pen description of a GDI+ pen at scale 1 (width 1, opaque black, solid without a pen).
CPenSpec PenSpecOf(const Gdiplus::Pen* pen);

class CInstPen : public CInstProperty {
 public:
  static constexpr int kPropertyModuleResourceId = 4007;
  static constexpr int kRecordVersion = 159;

  CInstPen(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstPen() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void SetPropertyValue(int32_t requestId, int32_t index) override;
  void CreatePropertyModule() override;
  Gdiplus::Pen* R2L_GetPen(TriggerId id, float scale, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  const CPenSpec& GetPenSpec() const { return m_pen; }
  void SetPenSpec(const CPenSpec& spec) { m_pen = spec; }
  bool NeedsLegacyRefresh() const { return m_legacyRefresh != 0; }

 private:
  void RebuildFromInputs(TriggerId id);

  uint8_t m_legacyRefresh = 0;
  std::unique_ptr<Gdiplus::Pen> m_cached;
  CPenSpec m_pen;
};

// 382 CInstPenAttributes
namespace PenAttributesPins {
namespace In { enum : int { kPen }; }
namespace Out { enum : int { kColour, kWidth, kDash }; }
}  // namespace PenAttributesPins

class CInstPenAttributes : public CInst {
 public:
  CInstPenAttributes(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  float R2L_GetFloat(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  ARGBValue* R2L_GetColor(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  void TakePen(TriggerId id);

  float m_width = -1.0f;  // below 0 until the pen was taken
  ARGBValue m_colour = 0xFF000000u;
  int32_t m_dash = 0;
};
