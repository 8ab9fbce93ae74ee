#pragma once
// Streams of host values: play position in quarter notes, bar start, playing mask, tempo and
// time signature (the process-wide playback cells), and the engine's sample position (the frame
// position of its active sound process).
#include "audio/primitives/InstStreamPack.h"
#include "engine/core/Listeners.h"

enum StreamHostValuePin { kHostValueOut = 0, kHostDenominatorOut = 1 };

// Copies one or two playback cells (float or double copies) into all lanes of its outputs.
class CInstStreamHostValue : public CInstStreamFixed {
 public:
  // The text for one output ("p_address") or two ("p_addressNum", "p_addressDen").
  static const char* Text(bool isDouble, bool twoOutputs);

 protected:
  CInstStreamHostValue(const char* className, bool isDouble, int kind, int secondKind, int nameId, int helpId, int typeId,
                       CSynth* synth, CInstCustom* parent, int x, int y);
};

#define TW_HOST_VALUE_CLASS(Class)                                       \
  class Class : public CInstStreamHostValue {                            \
   public:                                                               \
    Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y); \
  };

TW_HOST_VALUE_CLASS(CInstStreamBarStartPos)
TW_HOST_VALUE_CLASS(CInstStreamBarStartPosDouble)
TW_HOST_VALUE_CLASS(CInstStreamIsPlaying)
TW_HOST_VALUE_CLASS(CInstStreamTempo)
TW_HOST_VALUE_CLASS(CInstStreamTempoDouble)
TW_HOST_VALUE_CLASS(CInstStreamTimeSignature)
TW_HOST_VALUE_CLASS(CInstStreamTimeSignatureDouble)

// The play position; also answers it to event-driven readers of its output.
class CInstStreamPPQPos : public CInstStreamHostValue {
 public:
  CInstStreamPPQPos(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  float R2L_GetFloat(TriggerId id, int i) override;
  void DetachLinks() override;
  void ReattachLinks() override;

 protected:
  CInstStreamPPQPos(const char* className, bool isDouble, int nameId, int helpId, int typeId, CSynth* synth,
                    CInstCustom* parent, int x, int y);
};

class CInstStreamPPQPosDouble : public CInstStreamPPQPos {
 public:
  CInstStreamPPQPosDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// The frame position of the engine's active sound process, or 0 without one. Each instance
// keeps its own cell, re-pointed by its own engine's notices, so that it never reads another
// engine's (or a freed) process.
class CInstStreamSamplePos : public CInstStreamFixed, public IMainSoundProcessListener {
 public:
  CInstStreamSamplePos(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstStreamSamplePos() override;
  void OnMainSoundProcess() override;
  void OnInsert() override;
  void OnRemove() override;
  static const char* Text(bool isDouble);

 protected:
  CInstStreamSamplePos(const char* className, bool isDouble, int nameId, int typeId, CSynth* synth, CInstCustom* parent,
                       int x, int y);

 private:
  const float* m_cell;
};

class CInstStreamSamplePosDouble : public CInstStreamSamplePos {
 public:
  CInstStreamSamplePosDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
