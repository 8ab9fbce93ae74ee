#pragma once
// The wave-table demo: a float array holding one 256-sample cycle (harmonics 1..8 at 1/k), the
// wave-table builder over it, and two table oscillators at fixed frequencies on Out L and Out R.
class CSynth;
class CInstCustom;
class CString;

// Builds the module inside the engine's root module; null when a component is missing.
CInstCustom* BuildWavetableDemo(CSynth& synth, const CString& label);
