#include "audio/sequencer/SequencerPrimitives.h"

#include "audio/sequencer/SeqStreamComponents.h"
#include "audio/sequencer/Sequencer.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/synth/ForwardingHooks.h"

namespace {

CSequencer* AsSequencer(IEngineSequencer* s) { return dynamic_cast<CSequencer*>(s); }

// Every engine gets a sequencer; the rest goes to whatever was installed before.
class CSeqEngineHooks : public CForwardingEngineHooks {
 public:
  explicit CSeqEngineHooks(IEngineHooks* next) : CForwardingEngineHooks(next) {}
  IEngineSequencer* CreateSequencer(CSynth* s) override {
    if (IEngineSequencer* other = Next().CreateSequencer(s)) return other;
    return new CSequencer(s);
  }
};

class CSeqAudioHooks : public CForwardingAudioEngineHooks {
 public:
  explicit CSeqAudioHooks(IAudioEngineHooks* next) : CForwardingAudioEngineHooks(next) {}
  void SequencerBeginBlock(IEngineSequencer* s, int frames) override {
    if (CSequencer* seq = AsSequencer(s)) seq->BeginBlock(frames);
    Next().SequencerBeginBlock(s, frames);
  }
  void SequencerPlayTracks(IEngineSequencer* s) override {
    if (CSequencer* seq = AsSequencer(s)) seq->PlayTracks();
    Next().SequencerPlayTracks(s);
  }
  void SequencerRecordTracks(IEngineSequencer* s) override {
    if (CSequencer* seq = AsSequencer(s)) seq->RecordTracks();
    Next().SequencerRecordTracks(s);
  }
  void SequencerEndBlock(IEngineSequencer* s) override {
    if (CSequencer* seq = AsSequencer(s)) seq->EndBlock();
    Next().SequencerEndBlock(s);
  }
  void SequencerSetSampleRate(IEngineSequencer* s, double rate) override {
    if (CSequencer* seq = AsSequencer(s)) seq->SetSampleRate(rate);
    Next().SequencerSetSampleRate(s, rate);
  }
};

}  // namespace

void InstallSequencerHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetEngineHooks(new CSeqEngineHooks(&GetEngineHooks()));
  SetAudioEngineHooks(new CSeqAudioHooks(&GetAudioEngineHooks()));
}

void RegisterSequencerPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstStreamSeqToSch", &MakePrimitive<CInstStreamSeqToSch>, 0, 1},
      {"CInstStreamSchToSeq", &MakePrimitive<CInstStreamSchToSeq>, 1, 0},
  });
  InstallSequencerHooks();
}
