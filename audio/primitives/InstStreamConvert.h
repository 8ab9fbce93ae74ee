#pragma once
// Stream conversion, selection and trigonometry: float to double, unpacking of four-lane values,
// per-lane selection by a boolean stream, and the sine and tangent of a phase through the wave
// tables.
#include <string>

#include "audio/primitives/InstStreamPack.h"

enum StreamToDoublePin { kToDoubleIn = 0, kToDoubleOut = 0 };
enum StreamUnpackPin { kUnpackIn = 0, kUnpackOut0 = 0, kUnpackOut1 = 1, kUnpackOut2 = 2, kUnpackOut3 = 3 };
enum StreamSelectPin { kSelectFalseIn = 0, kSelectTrueIn = 1, kSelectConditionIn = 2, kSelectOut = 0 };
enum StreamTrigPin { kTrigPhaseIn = 0, kTrigOut = 0 };

#define TW_FIXED_STREAM_CLASS(Class)                                       \
  class Class : public CInstStreamFixed {                                  \
   public:                                                                 \
    static std::string BuildText();                                        \
    Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);   \
  };

TW_FIXED_STREAM_CLASS(CInstStreamToDouble)
TW_FIXED_STREAM_CLASS(CInstStreamUnpack)
TW_FIXED_STREAM_CLASS(CInstStreamUnpackDouble)
TW_FIXED_STREAM_CLASS(CInstStreamSelect)
TW_FIXED_STREAM_CLASS(CInstStreamSelectDouble)
TW_FIXED_STREAM_CLASS(CInstStreamSin1)
TW_FIXED_STREAM_CLASS(CInstStreamSin1Double)
TW_FIXED_STREAM_CLASS(CInstStreamCos1Double)
TW_FIXED_STREAM_CLASS(CInstStreamTan1)
TW_FIXED_STREAM_CLASS(CInstStreamTan1Double)
