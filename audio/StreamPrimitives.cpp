/*
 * Fills the primitive factory with the stream components that work on signals: arithmetic and
 * comparison, oscillators, filters, delays, packing, host values, MIDI values and the signal
 * analyser. The work is a single table handed over in one call, in which each row pairs a class
 * name with the function that builds that class. RegisterAudioPrimitives calls it along with the
 * functions of the other groups.
 */
#include "audio/StreamPrimitives.h"

#include "audio/InstSignalAnalyser.h"
#include "audio/InstStreamConvert.h"
#include "audio/InstStreamDelay.h"
#include "audio/InstStreamFilter.h"
#include "audio/InstStreamGenerator.h"
#include "audio/InstStreamHostValue.h"
#include "audio/InstStreamMath.h"
#include "audio/InstStreamMidiValue.h"
#include "audio/InstStreamOsc.h"
#include "audio/InstStreamPack.h"
#include "audio/InstStreamPitchToFreq.h"
#include "catalogue/PrimitiveFactory.h"

// To add a component, include the header that declares it and add a row; nothing else in this
// function depends on the number or order of the rows. Classes for single and double precision are
// separate entries, so a new Double variant needs a row of its own. Not every class has such a
// twin: CInstStreamGlide, CInstStreamRamp and CInstStreamImpulse, for example, stand alone.
void RegisterStreamPrimitives() {
  // The string and the template argument in a row must name the same class. The compiler checks
  // only that the class exists, so a row copied and half edited still builds, and then the factory
  // makes the wrong component for that name. The pin fields that the VST stream classes fill in
  // are left at their defaults in these rows.
  RegisterPrimitiveClasses({
      {"CInstStreamMath", &MakePrimitive<CInstStreamMath>},
      {"CInstStreamMathDouble", &MakePrimitive<CInstStreamMathDouble>},
      {"CInstStreamCompare", &MakePrimitive<CInstStreamCompare>},
      {"CInstStreamCompareDouble", &MakePrimitive<CInstStreamCompareDouble>},
      {"CInstStreamRound", &MakePrimitive<CInstStreamRound>},
      {"CInstStreamRoundDouble", &MakePrimitive<CInstStreamRoundDouble>},
      {"CInstStreamPitchToFreq", &MakePrimitive<CInstStreamPitchToFreq>},
      {"CInstStreamPitchToFreqDouble", &MakePrimitive<CInstStreamPitchToFreqDouble>},
      {"CInstStreamPack", &MakePrimitive<CInstStreamPack>},
      {"CInstStreamPackDouble", &MakePrimitive<CInstStreamPackDouble>},
      {"CInstStreamDoubleToStream", &MakePrimitive<CInstStreamDoubleToStream>},
      {"CInstStreamOscSaw", &MakePrimitive<CInstStreamOscSaw>},
      {"CInstStreamOscTriangle", &MakePrimitive<CInstStreamOscTriangle>},
      {"CInstStreamOscSine", &MakePrimitive<CInstStreamOscSine>},
      {"CInstStreamOscSawDouble", &MakePrimitive<CInstStreamOscSawDouble>},
      {"CInstStreamOscTriangleDouble", &MakePrimitive<CInstStreamOscTriangleDouble>},
      {"CInstStreamOscSineDouble", &MakePrimitive<CInstStreamOscSineDouble>},
      {"CInstStreamCos1", &MakePrimitive<CInstStreamCos1>},
      {"CInstStreamRamp", &MakePrimitive<CInstStreamRamp>},
      {"CInstStreamImpulse", &MakePrimitive<CInstStreamImpulse>},
      {"CInstStreamCounter", &MakePrimitive<CInstStreamCounter>},
      {"CInstStreamCounterDouble", &MakePrimitive<CInstStreamCounterDouble>},
      {"CInstStreamFloatArrayRead", &MakePrimitive<CInstStreamFloatArrayRead>},
      {"CInstStreamBiquad", &MakePrimitive<CInstStreamBiquad>},
      {"CInstStreamBiquadDouble", &MakePrimitive<CInstStreamBiquadDouble>},
      {"CInstStreamBiquadCoefs", &MakePrimitive<CInstStreamBiquadCoefs>},
      {"CInstStreamBiquadCoefsDouble", &MakePrimitive<CInstStreamBiquadCoefsDouble>},
      {"CInstStreamGlide", &MakePrimitive<CInstStreamGlide>},
      {"CInstStreamDelay", &MakePrimitive<CInstStreamDelay>},
      {"CInstStreamDelayDouble", &MakePrimitive<CInstStreamDelayDouble>},
      {"CInstStreamDelaySample", &MakePrimitive<CInstStreamDelaySample>},
      {"CInstStreamDelaySampleDouble", &MakePrimitive<CInstStreamDelaySampleDouble>},
      {"CInstStreamToDouble", &MakePrimitive<CInstStreamToDouble>},
      {"CInstStreamUnpack", &MakePrimitive<CInstStreamUnpack>},
      {"CInstStreamUnpackDouble", &MakePrimitive<CInstStreamUnpackDouble>},
      {"CInstStreamSelect", &MakePrimitive<CInstStreamSelect>},
      {"CInstStreamSelectDouble", &MakePrimitive<CInstStreamSelectDouble>},
      {"CInstStreamSin1", &MakePrimitive<CInstStreamSin1>},
      {"CInstStreamSin1Double", &MakePrimitive<CInstStreamSin1Double>},
      {"CInstStreamCos1Double", &MakePrimitive<CInstStreamCos1Double>},
      {"CInstStreamTan1", &MakePrimitive<CInstStreamTan1>},
      {"CInstStreamTan1Double", &MakePrimitive<CInstStreamTan1Double>},
      {"CInstStreamBarStartPos", &MakePrimitive<CInstStreamBarStartPos>},
      {"CInstStreamBarStartPosDouble", &MakePrimitive<CInstStreamBarStartPosDouble>},
      {"CInstStreamIsPlaying", &MakePrimitive<CInstStreamIsPlaying>},
      {"CInstStreamTempo", &MakePrimitive<CInstStreamTempo>},
      {"CInstStreamTempoDouble", &MakePrimitive<CInstStreamTempoDouble>},
      {"CInstStreamTimeSignature", &MakePrimitive<CInstStreamTimeSignature>},
      {"CInstStreamTimeSignatureDouble", &MakePrimitive<CInstStreamTimeSignatureDouble>},
      {"CInstStreamPPQPos", &MakePrimitive<CInstStreamPPQPos>},
      {"CInstStreamPPQPosDouble", &MakePrimitive<CInstStreamPPQPosDouble>},
      {"CInstStreamSamplePos", &MakePrimitive<CInstStreamSamplePos>},
      {"CInstStreamSamplePosDouble", &MakePrimitive<CInstStreamSamplePosDouble>},
      {"CInstStreamMidiAftertouch", &MakePrimitive<CInstStreamMidiAftertouch>},
      {"CInstStreamMidiPitchBend", &MakePrimitive<CInstStreamMidiPitchBend>},
      {"CInstStreamMidiCC", &MakePrimitive<CInstStreamMidiCC>},
      {"CInstSignalAnalyser", &MakePrimitive<CInstSignalAnalyser>},
  });
  // The de-zipper (CInstStreamDezip) is built from a module holding an edit box, a class not
  // built yet: until it is, a schematic with a de-zipper loads it as a placeholder.
}
