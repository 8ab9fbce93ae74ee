#pragma once
// Pitch (in semitones, 69 = A 440 Hz) to frequency in the streams' unit, where 1.0 is half the
// sample rate: a twelve-term exponential series around note 57 times 440 / sample rate. The
// factor lives in one block per engine (so engines at different rates keep their own), shared by
// every converter of that engine and bound into each instance's code.
#include <string>

#include "audio/stream/InstStreamBase.h"
#include "engine/core/Listeners.h"

enum StreamPitchToFreqPin { kPitchIn = 0, kFrequencyOut = 0 };

template <class Lane>
struct SBaseNoteBlock;

class CInstStreamPitchToFreqBase : public CInstStreamBase, public ISampleRateListener {
 public:
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  void OnSampleRateChanged() override { RefreshBaseNote(); }

  // The sample rate the factor is computed from: the engine's, else 44100.
  float GetEngineRate();
  virtual void RefreshBaseNote() = 0;

 protected:
  CInstStreamPitchToFreqBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId, int helpId);
  // Ends construction: the code, the block's address bound into it, the factor written.
  void TakeCode(const char* className, const std::string& text, const void* block);

 private:
  int m_nameId;
  int m_helpId;
};

class CInstStreamPitchToFreq : public CInstStreamPitchToFreqBase {
 public:
  CInstStreamPitchToFreq(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamPitchToFreq() override;
  void RefreshBaseNote() override;
  // The text; its constants are the ten-decimal forms of the single-precision series factors.
  static std::string BuildText();
  const float* GetBaseNoteBlock() const;

 private:
  SBaseNoteBlock<float>* m_pBlock;
};

class CInstStreamPitchToFreqDouble : public CInstStreamPitchToFreqBase {
 public:
  CInstStreamPitchToFreqDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamPitchToFreqDouble() override;
  void RefreshBaseNote() override;
  static std::string BuildText();
  const double* GetBaseNoteBlock() const;

 private:
  SBaseNoteBlock<double>* m_pBlock;
};
