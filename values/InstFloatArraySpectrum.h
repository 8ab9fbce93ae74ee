#pragma once
// Float array components between arrays and spectra: the forward and inverse complex FFT, real and
// imaginary parts to magnitude and phase and back, and element-wise decibels.
#include "engine/Inst.h"

// Inputs: 0 FloatArray real part, 1 FloatArray imaginary part, 2 transform.
// Outputs: 0 FloatArray real part, 1 FloatArray imaginary part.
class CInstFloatArrayFFT : public CInst {
 public:
  CInstFloatArrayFFT(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  FloatArray m_real;
  FloatArray m_imaginary;
};

// The inverse transform (unscaled), with the same pins.
class CInstFloatArrayIFFT : public CInst {
 public:
  CInstFloatArrayIFFT(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  FloatArray m_real;
  FloatArray m_imaginary;
};

// Inputs: 0 FloatArray real part, 1 FloatArray imaginary part, 2 convert.
// Outputs: 0 FloatArray magnitude, 1 FloatArray phase (radians, -pi to pi).
class CInstFloatArrayToMagPhase : public CInst {
 public:
  CInstFloatArrayToMagPhase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  FloatArray m_magnitude;
  FloatArray m_phase;
};

// Inputs: 0 FloatArray magnitude, 1 FloatArray phase, 2 convert.
// Outputs: 0 FloatArray real part, 1 FloatArray imaginary part.
class CInstFloatArrayFromMagPhase : public CInst {
 public:
  CInstFloatArrayFromMagPhase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  FloatArray m_real;
  FloatArray m_imaginary;
};

// Input 0 FloatArray values; output 0 FloatArray decibels (20 log10 x, no floor). Stores nothing.
class CInstFloatArrayDecibel : public CInst {
 public:
  CInstFloatArrayDecibel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;

 private:
  FloatArray m_decibels;
};
