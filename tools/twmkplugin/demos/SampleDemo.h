#pragma once
// The sample demo: a wave file read at export into a wave load component, whose samples travel
// in the schematic, played once from the first processed frame, left to Out L and right to Out R.
#include "platform/mfc/CString.h"

class CInstCustom;
class CSynth;

// Null with *error set when the file gives no samples or a component cannot be made.
CInstCustom* BuildSampleDemo(CSynth& synth, const CString& label, const CString& file, CString* error);
