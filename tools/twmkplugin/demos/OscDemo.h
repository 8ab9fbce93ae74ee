#pragma once
// The oscillator demo: Out L is the sine oscillator at pitch 69 (the pitch converter makes it
// 440 Hz at any sample rate) times 0.5; Out R is the band-limited sawtooth at the same frequency
// through a biquad low-pass (cutoff 0.05 of half the sample rate, Q 1) fed by the coefficient
// generator. The constants are DSP code components, so they are stored in the schematic.
//
// The host-time demo: Out L is the host's play position in quarter notes, Out R the start of the
// current bar, both as streams.
class CSynth;
class CInstCustom;
class CString;

// Builds the module inside the engine's root module; null when a component is missing.
CInstCustom* BuildOscDemo(CSynth& synth, const CString& label);
CInstCustom* BuildHostTimeDemo(CSynth& synth, const CString& label);
