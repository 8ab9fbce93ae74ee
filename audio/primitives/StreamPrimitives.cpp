/*
 * Registers the stream primitives and the signal analyser with the primitive factory in one call.
 * Each row ties a class name to a function that makes the object and to the numbers of its input
 * and output pins. Nothing here registers itself at program start, so RegisterStreamPrimitives has
 * to run before these names are expected in the factory. The includes supply the classes named as
 * template arguments and the pin enumerations used in the last rows.
 */
#include "audio/primitives/StreamPrimitives.h"

#include "audio/primitives/InstSignalAnalyser.h"
#include "audio/primitives/InstStreamConvert.h"
#include "audio/primitives/InstStreamDelay.h"
#include "audio/primitives/InstStreamDezip.h"
#include "audio/primitives/InstStreamFilter.h"
#include "audio/primitives/InstStreamGenerator.h"
#include "audio/primitives/InstStreamHostValue.h"
#include "audio/primitives/InstStreamMath.h"
#include "audio/primitives/InstStreamMidiValue.h"
#include "audio/primitives/InstStreamOsc.h"
#include "audio/primitives/InstStreamPack.h"
#include "audio/primitives/InstStreamPitchToFreq.h"
#include "catalogue/PrimitiveFactory.h"

// To add a primitive, include its header and add a row; without the row the class compiles but
// this function does not register it. The string and the template argument are independent, so the
// compiler does not notice when they name different classes, and a copied row needs both changed.
// The constructor must also suit MakePrimitive, which is why the components take the same list of
// type id, synth, parent, x and y even where, as in the two sawtooth classes, the type id is not
// used.
void RegisterStreamPrimitives() {
  // The last two columns are inputs, then outputs. The oscillators have pins 0 to 2 for frequency,
  // phase and sync, hence 3 and 1; the pack takes four inputs to one output. kPinsVariable stands
  // in for a fixed input count in the math rows. Plain numbers do not follow a change to a pin
  // enumeration, so both must be edited together. The analyser and dezip rows compute theirs as
  // last pin index plus one, which holds only while the named pin stays last. A class and its
  // Double form have equal counts.
  RegisterPrimitiveClasses({
      {"CInstStreamMath", &MakePrimitive<CInstStreamMath>, kPinsVariable, 1},
      {"CInstStreamMathDouble", &MakePrimitive<CInstStreamMathDouble>, kPinsVariable, 1},
      {"CInstStreamCompare", &MakePrimitive<CInstStreamCompare>, 2, 1},
      {"CInstStreamCompareDouble", &MakePrimitive<CInstStreamCompareDouble>, 2, 1},
      {"CInstStreamRound", &MakePrimitive<CInstStreamRound>, 1, 1},
      {"CInstStreamRoundDouble", &MakePrimitive<CInstStreamRoundDouble>, 1, 1},
      {"CInstStreamPitchToFreq", &MakePrimitive<CInstStreamPitchToFreq>, 1, 1},
      {"CInstStreamPitchToFreqDouble", &MakePrimitive<CInstStreamPitchToFreqDouble>, 1, 1},
      {"CInstStreamPack", &MakePrimitive<CInstStreamPack>, 4, 1},
      {"CInstStreamPackDouble", &MakePrimitive<CInstStreamPackDouble>, 4, 1},
      {"CInstStreamDoubleToStream", &MakePrimitive<CInstStreamDoubleToStream>, 1, 1},
      {"CInstStreamOscSaw", &MakePrimitive<CInstStreamOscSaw>, 3, 1},
      {"CInstStreamOscTriangle", &MakePrimitive<CInstStreamOscTriangle>, 3, 1},
      {"CInstStreamOscSine", &MakePrimitive<CInstStreamOscSine>, 3, 1},
      {"CInstStreamOscSawDouble", &MakePrimitive<CInstStreamOscSawDouble>, 3, 1},
      {"CInstStreamOscTriangleDouble", &MakePrimitive<CInstStreamOscTriangleDouble>, 3, 1},
      {"CInstStreamOscSineDouble", &MakePrimitive<CInstStreamOscSineDouble>, 3, 1},
      {"CInstStreamCos1", &MakePrimitive<CInstStreamCos1>, 1, 1},
      {"CInstStreamRamp", &MakePrimitive<CInstStreamRamp>, 2, 1},
      {"CInstStreamImpulse", &MakePrimitive<CInstStreamImpulse>, 0, 1},
      {"CInstStreamCounter", &MakePrimitive<CInstStreamCounter>, 1, 1},
      {"CInstStreamCounterDouble", &MakePrimitive<CInstStreamCounterDouble>, 1, 1},
      {"CInstStreamFloatArrayRead", &MakePrimitive<CInstStreamFloatArrayRead>, 2, 1},
      {"CInstStreamBiquad", &MakePrimitive<CInstStreamBiquad>, 6, 1},
      {"CInstStreamBiquadDouble", &MakePrimitive<CInstStreamBiquadDouble>, 6, 1},
      {"CInstStreamBiquadCoefs", &MakePrimitive<CInstStreamBiquadCoefs>, 2, 5},
      {"CInstStreamBiquadCoefsDouble", &MakePrimitive<CInstStreamBiquadCoefsDouble>, 2, 5},
      {"CInstStreamGlide", &MakePrimitive<CInstStreamGlide>, 2, 1},
      {"CInstStreamDelay", &MakePrimitive<CInstStreamDelay>, 2, 1},
      {"CInstStreamDelayDouble", &MakePrimitive<CInstStreamDelayDouble>, 2, 1},
      {"CInstStreamDelaySample", &MakePrimitive<CInstStreamDelaySample>, 1, 1},
      {"CInstStreamDelaySampleDouble", &MakePrimitive<CInstStreamDelaySampleDouble>, 1, 1},
      {"CInstStreamToDouble", &MakePrimitive<CInstStreamToDouble>, 1, 1},
      {"CInstStreamUnpack", &MakePrimitive<CInstStreamUnpack>, 1, 4},
      {"CInstStreamUnpackDouble", &MakePrimitive<CInstStreamUnpackDouble>, 1, 4},
      {"CInstStreamSelect", &MakePrimitive<CInstStreamSelect>, 3, 1},
      {"CInstStreamSelectDouble", &MakePrimitive<CInstStreamSelectDouble>, 3, 1},
      {"CInstStreamSin1", &MakePrimitive<CInstStreamSin1>, 1, 1},
      {"CInstStreamSin1Double", &MakePrimitive<CInstStreamSin1Double>, 1, 1},
      {"CInstStreamCos1Double", &MakePrimitive<CInstStreamCos1Double>, 1, 1},
      {"CInstStreamTan1", &MakePrimitive<CInstStreamTan1>, 1, 1},
      {"CInstStreamTan1Double", &MakePrimitive<CInstStreamTan1Double>, 1, 1},
      {"CInstStreamBarStartPos", &MakePrimitive<CInstStreamBarStartPos>, 0, 1},
      {"CInstStreamBarStartPosDouble", &MakePrimitive<CInstStreamBarStartPosDouble>, 0, 1},
      {"CInstStreamIsPlaying", &MakePrimitive<CInstStreamIsPlaying>, 0, 1},
      {"CInstStreamTempo", &MakePrimitive<CInstStreamTempo>, 0, 1},
      {"CInstStreamTempoDouble", &MakePrimitive<CInstStreamTempoDouble>, 0, 1},
      {"CInstStreamTimeSignature", &MakePrimitive<CInstStreamTimeSignature>, 0, 2},
      {"CInstStreamTimeSignatureDouble", &MakePrimitive<CInstStreamTimeSignatureDouble>, 0, 2},
      {"CInstStreamPPQPos", &MakePrimitive<CInstStreamPPQPos>, 0, 1},
      {"CInstStreamPPQPosDouble", &MakePrimitive<CInstStreamPPQPosDouble>, 0, 1},
      {"CInstStreamSamplePos", &MakePrimitive<CInstStreamSamplePos>, 0, 1},
      {"CInstStreamSamplePosDouble", &MakePrimitive<CInstStreamSamplePosDouble>, 0, 1},
      {"CInstStreamMidiAftertouch", &MakePrimitive<CInstStreamMidiAftertouch>, 1, 1},
      {"CInstStreamMidiPitchBend", &MakePrimitive<CInstStreamMidiPitchBend>, 1, 1},
      {"CInstStreamMidiCC", &MakePrimitive<CInstStreamMidiCC>, 5, 1},
      {"CInstSignalAnalyser", &MakePrimitive<CInstSignalAnalyser>,
       SignalAnalyserPins::In::kTrigger + 1, SignalAnalyserPins::Out::kCycles + 1},
      {"CInstStreamDezip", &MakePrimitive<CInstStreamDezip>, DezipPins::In::kTime + 1, DezipPins::Out::kSignal + 1},
  });
}
