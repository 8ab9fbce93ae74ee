#pragma once
// Reads one element of a float array.
#include "engine/core/Inst.h"

// Inputs: 0 FloatArray array, 1 Int index, 2 get. Outputs: 0 Float value, 1 done.
class CInstFloatGetAt : public CInst {
 public:
  CInstFloatGetAt(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  // Files older than version 94 hold no value: it is recomputed once loading is done.
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

  float GetValue() const { return m_value; }

 private:
  void Recompute();

  float m_value = 0.0f;
  bool m_recomputeAfterLoad = false;
};
