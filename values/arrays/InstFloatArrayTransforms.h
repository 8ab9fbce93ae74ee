#pragma once
// Float array components between arrays and spectra: the forward and inverse complex FFT, real and
// imaginary parts to magnitude and phase and back, and element-wise decibels.
#include "engine/component/Inst.h"

// The two output lists of the transform and conversion components, and their state record: each
// list as an int32 count and that many floats.
class CInstFloatArrayPair : public CInst {
 public:
  CInstFloatArrayPair(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;

 protected:
  FloatArray m_first;
  FloatArray m_second;
};

// Inputs: 0 FloatArray real part, 1 FloatArray imaginary part, 2 transform.
// Outputs: 0 FloatArray real part, 1 FloatArray imaginary part.
class CInstFloatArrayFFT : public CInstFloatArrayPair {
 public:
  using CInstFloatArrayPair::CInstFloatArrayPair;

  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
};

// The inverse transform (unscaled), with the same pins.
class CInstFloatArrayIFFT : public CInstFloatArrayPair {
 public:
  using CInstFloatArrayPair::CInstFloatArrayPair;

  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
};

// Inputs: 0 FloatArray real part, 1 FloatArray imaginary part, 2 convert.
// Outputs: 0 FloatArray magnitude, 1 FloatArray phase (radians, -pi to pi).
class CInstFloatArrayToMagPhase : public CInstFloatArrayPair {
 public:
  using CInstFloatArrayPair::CInstFloatArrayPair;

  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
};

// Inputs: 0 FloatArray magnitude, 1 FloatArray phase, 2 convert.
// Outputs: 0 FloatArray real part, 1 FloatArray imaginary part.
class CInstFloatArrayFromMagPhase : public CInstFloatArrayPair {
 public:
  using CInstFloatArrayPair::CInstFloatArrayPair;

  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
};

// Input 0 FloatArray values; output 0 FloatArray decibels (20 log10 x, no floor). Stores nothing.
class CInstFloatArrayDecibel : public CInst {
 public:
  CInstFloatArrayDecibel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  FloatArray m_decibels;
};
