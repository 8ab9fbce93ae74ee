/*
 * Connects the engine to its sequencers through a table of hooks, and registers two stream
 * component classes with the primitive factory. The engine holds each sequencer as an
 * IEngineSequencer, so every hook but create casts it back to CSequencer before passing the call
 * on.
 */
#include "audio/sequencer/SequencerPrimitives.h"

#include "audio/sequencer/SeqStreamComponents.h"
#include "audio/sequencer/Sequencer.h"
#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EngineHooks.h"

namespace {

// The cast gives null both for a null pointer and for a sequencer of another class; the hook then
// does nothing.
CSequencer* AsSequencer(IEngineSequencer* s) { return dynamic_cast<CSequencer*>(s); }

}  // namespace

// Every engine gets a sequencer, driven from its device blocks.
void InstallSequencerHooks() {
  SEngineHooks::SSequencer slots;
  slots.create = [](CSynth* s) -> IEngineSequencer* { return new CSequencer(s); };
  slots.beginBlock = [](IEngineSequencer* s, int frames) {
    if (CSequencer* seq = AsSequencer(s)) seq->BeginBlock(frames);
  };
  slots.playTracks = [](IEngineSequencer* s) {
    if (CSequencer* seq = AsSequencer(s)) seq->PlayTracks();
  };
  slots.recordTracks = [](IEngineSequencer* s) {
    if (CSequencer* seq = AsSequencer(s)) seq->RecordTracks();
  };
  slots.endBlock = [](IEngineSequencer* s) {
    if (CSequencer* seq = AsSequencer(s)) seq->EndBlock();
  };
  slots.setSampleRate = [](IEngineSequencer* s, double rate) {
    if (CSequencer* seq = AsSequencer(s)) seq->SetSampleRate(rate);
  };
  FillEngineHooks(slots);
}

void RegisterSequencerPrimitives() {
  RegisterPrimitiveClasses({
      {"CInstStreamSeqToSch", &MakePrimitive<CInstStreamSeqToSch>, 0, 1},
      {"CInstStreamSchToSeq", &MakePrimitive<CInstStreamSchToSeq>, 1, 0},
  });
  InstallSequencerHooks();
}
