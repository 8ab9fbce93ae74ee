#pragma once
// A float array drawn with a pen: while the pen is down, every draw trigger joins the last point
// and the new (index, value) point with a straight segment.
#include "engine/component/Inst.h"

// Inputs: 0 Int size, 1 Int index, 2 Float value, 3 Boolean pen down, 4 draw, 5 FloatArray
// content. Output: 0 FloatArray.
class CInstFloatArrayDraw : public CInst {
 public:
  CInstFloatArrayDraw(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

  const FloatArray& GetArray() const { return m_array; }

 private:
  void Resize(TriggerId id);
  void Draw(TriggerId id);
  void TakeContent(TriggerId id);
  // An index raised to at least 0, then lowered to at most length - 1 (-1 for an empty array).
  int64_t BoundIndex(int32_t index) const;

  FloatArray m_array;
  // The stroke; not stored.
  int64_t m_lastIndex = 0;
  float m_lastValue = 0.0f;
  bool m_penState = false;
  bool m_drawing = false;
};
