#pragma once
// The last n values of a float, newest first, also offered oldest first.
#include "engine/core/Inst.h"

// Inputs: 0 Int length, 1 Float value, 2 push, 3 Boolean oldest first. Output: 0 FloatArray.
class CInstFloatArrayHistory : public CInst {
 public:
  CInstFloatArrayHistory(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  // Input 3, read with the pull's id, chooses the oldest-first copy.
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

  const FloatArray& GetBuffer() const { return m_buffer; }

 private:
  void SetLength(TriggerId id);
  void Push(TriggerId id);
  void RebuildReversed();

  FloatArray m_buffer;    // newest first
  FloatArray m_reversed;  // oldest first
};
