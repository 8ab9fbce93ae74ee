#pragma once
// The poly demo: an instrument module whose MIDI input plays voices: allocator, poly section of
// a sine voice with a linear envelope, a stage keeper that holds released voices until they
// have faded, and a sum back to the two Mono outputs.
class CSynth;
class CInstCustom;
class CString;

// Builds the module inside the engine's root module; null when a part is not available.
CInstCustom* BuildPolyDemo(CSynth& synth, const CString& label);
