#pragma once
// Passes voice notices on with their layer value set from the voice's note and velocity: layers
// are ranges of notes and velocities given as int arrays, and the first layer holding the voice
// decides the value (its entry in the layer-value array, else its index; -1 when none holds it).
#include "engine/component/Inst.h"

namespace VoiceFilterLayerPins {
namespace In { enum : int { kVoices, kLowNotes, kHighNotes, kLowVelocities, kHighVelocities, kLayerValues }; }
namespace Out { enum : int { kVoices }; }
}

class CInstVoiceFilterLayer : public CInst {
 public:
  CInstVoiceFilterLayer(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void L2R_VoiceNew(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, IVoices* voices,
                    int i) override;
  void L2R_VoiceAttack(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceUpdate(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;
  void L2R_VoiceRelease(TriggerId id, int32_t voice, int32_t note, int32_t velocity, int32_t zone, int i) override;

  // The layer value of a voice; note and velocity count by their low 8 bits.
  int32_t LayerValue(int32_t note, int32_t velocity) const;

 private:
  IntArray m_highNotes;
  IntArray m_lowNotes;
  IntArray m_highVelocities;
  IntArray m_lowVelocities;
  IntArray m_layerValues;
  int32_t m_layerCount = 0;
};
