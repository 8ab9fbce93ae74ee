#pragma once
// The per-voice stage keeper of a poly section: shows each lane's stage (1 started, 3 running,
// 4 released, 5 done) and its fast-release mask; the section writes the stage words when voices
// start, restart, are released or cut, and reads them to decide when a voice has finished.
#include "audio/stream/InstStreamBase.h"
#include "audio/stream/PolyStreamEndPoint.h"

namespace StreamEnvelopePins {
namespace In { enum : int { kDone, kHold }; }
namespace Out { enum : int { kStage, kFastRelease }; }
}  // namespace StreamEnvelopePins

class CInstStreamEnvelope : public CInstStreamBase {
 public:
  CInstStreamEnvelope(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void RefreshLinks() override;
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_InitSound(TriggerId id, CSoundContext* context, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  // The record the section's process list reads; null without a code block.
  const SEnvelopeRecord* GetEnvelopeRecord() const;

  static const char* const kCodeText;

 private:
  bool ReadHold(TriggerId id);

  SEnvelopeRecord m_record;
};
