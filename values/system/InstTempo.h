#pragma once
// Sources of the host's musical time settings: the tempo and the time signature. They listen to
// the host playback values and fire when the host reports a change (on the host's audio thread);
// a pull answers the current value. A component taken out of the schematic (deleted, kept for
// undo) stops listening and listens again when put back.
#include <initializer_list>

#include "engine/component/Inst.h"
#include "engine/core/PlaybackInfo.h"

namespace TempoPins {
namespace Out { enum : int { kTempo }; }
}
namespace TimeSignaturePins {
namespace Out { enum : int { kNumerator, kDenominator }; }
}

class CInstPlaybackListener : public CInst, public IPlaybackInfoListener {
 public:
  CInstPlaybackListener(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, std::initializer_list<int> kinds);
  ~CInstPlaybackListener() override;

  void DetachLinks() override;
  void ReattachLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  IEngineServices* GetPlaybackEngine() override;

 private:
  void Listen(bool on);

  std::vector<int> m_kinds;
};

class CInstTempo : public CInstPlaybackListener {
 public:
  CInstTempo(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void OnPlaybackInfoChanged(int kind, TriggerId id) override;
  float R2L_GetFloat(TriggerId id, int i) override;
};

class CInstTimeSignature : public CInstPlaybackListener {
 public:
  CInstTimeSignature(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void OnPlaybackInfoChanged(int kind, TriggerId id) override;
  float R2L_GetFloat(TriggerId id, int i) override;
};
