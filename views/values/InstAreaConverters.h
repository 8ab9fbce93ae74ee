/*
 * Declares chain components that answer value requests through R2L_ getters and, apart from the
 * point array one, take triggers through L2R_TriggerId. The pin enums number a component's
 * connectors from 0, and those numbers are what the methods receive as i. The two scaling bases
 * hold a factor and two string ids that their small subclasses supply, so grid to pixel and pixel
 * to grid share one implementation for a float and one for an area.
 */
#pragma once
// Small converters of View-chain geometry: an Area from four floats and back, the union of two
// areas, a point array from two float arrays, and grid units to pixels and back at the fixed 8
// pixels per grid unit of zoom 1 (whatever the zoom of any view).
#include "engine/component/Inst.h"

// A power of two, so the reciprocal 0.125 is exact in a float and scaling there and back loses
// nothing in the normal range: 2.5 units give 20 pixels, and 20 * 0.125 gives 2.5 again.
constexpr float kPixelsPerGridUnit = 8.0f;

// 130 CInstAreaToFloat
namespace AreaToFloatPins {
namespace In { enum : int { kArea }; }
namespace Out { enum : int { kX, kY, kWidth, kHeight }; }
}  // namespace AreaToFloatPins

// One area goes in and four floats come out, picked by output number: 0 is x, 1 is y, 2 is width,
// 3 is height. Reordering the enum would renumber the connectors.
class CInstAreaToFloat : public CInst {
 public:
  CInstAreaToFloat(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  AreaValue m_last{};
};

// 54 CInstFloatToArea
namespace FloatToAreaPins {
namespace In { enum : int { kX, kY, kWidth, kHeight }; }
namespace Out { enum : int { kArea }; }
}  // namespace FloatToAreaPins

// The inputs use the same order as the outputs of CInstAreaToFloat, so the two can be wired pin to
// pin. R2L_GetArea answers by pointer, and m_result is the component's own storage for an area.
class CInstFloatToArea : public CInst {
 public:
  CInstFloatToArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  AreaValue m_result{};
};

// 133 CInstAreaUnion
namespace AreaUnionPins {
namespace In { enum : int { kFirst, kSecond }; }
namespace Out { enum : int { kArea }; }
}  // namespace AreaUnionPins

class CInstAreaUnion : public CInst {
 public:
  CInstAreaUnion(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  AreaValue m_result{};
  TriggerId m_lastTrigger = -1;
};

// 242 CInstGraphToPA
namespace GraphToPaPins {
namespace In { enum : int { kXValues, kYValues }; }
namespace Out { enum : int { kPoints }; }
}  // namespace GraphToPaPins

// Declares no L2R_TriggerId of its own, unlike the other converters here; it overrides
// TriggerOnLinkChange instead.
class CInstGraphToPA : public CInst {
 public:
  CInstGraphToPA(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  PointArray* R2L_GetPointArray(TriggerId id, int i) override;
  bool TriggerOnLinkChange(int i) override;

 private:
  PointArray m_points;
};

// 422 CInstGridToPixel, 424 CInstPixelToGrid: one Float scaled.
namespace GridScalePins {
namespace In { enum : int { kValue }; }
namespace Out { enum : int { kValue }; }
}  // namespace GridScalePins

// The direction lies entirely in the factor. Name and help ids are kept per object because the two
// subclasses differ in nothing else.
class CInstGridScale : public CInst {
 public:
  CInstGridScale(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, float factor, unsigned nameId,
                 unsigned helpId);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  float R2L_GetFloat(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  float m_factor;
  unsigned m_nameId, m_helpId;
  TriggerId m_lastTrigger = -2;
};

class CInstGridToPixel : public CInstGridScale {
 public:
  CInstGridToPixel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInstGridScale(typeId, synth, parent, x, y, kPixelsPerGridUnit, 22373, 22372) {}
};

class CInstPixelToGrid : public CInstGridScale {
 public:
  // Derived from the constant, so both directions stay inverse if the constant changes.
  CInstPixelToGrid(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInstGridScale(typeId, synth, parent, x, y, 1.0f / kPixelsPerGridUnit, 24675, 24674) {}
};

// 423 CInstGridToPixelArea, 425 CInstPixelToGridArea: each value of an Area scaled.
namespace GridScaleAreaPins {
namespace In { enum : int { kArea }; }
namespace Out { enum : int { kArea }; }
}  // namespace GridScaleAreaPins

class CInstGridScaleArea : public CInst {
 public:
  CInstGridScaleArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, float factor, unsigned nameId,
                     unsigned helpId);
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  AreaValue* R2L_GetArea(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  float m_factor;
  unsigned m_nameId, m_helpId;
  TriggerId m_lastTrigger = -2;
  AreaValue m_result{};
};

class CInstGridToPixelArea : public CInstGridScaleArea {
 public:
  CInstGridToPixelArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInstGridScaleArea(typeId, synth, parent, x, y, kPixelsPerGridUnit, 22375, 22374) {}
};

// Undoes CInstGridToPixelArea: the area (8, 16, 24, 32) in pixels becomes (1, 2, 3, 4) in grid
// units, position and size alike.
class CInstPixelToGridArea : public CInstGridScaleArea {
 public:
  CInstPixelToGridArea(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
      : CInstGridScaleArea(typeId, synth, parent, x, y, 1.0f / kPixelsPerGridUnit, 24677, 24676) {}
};
