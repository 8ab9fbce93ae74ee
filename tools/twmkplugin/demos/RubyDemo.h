#pragma once
// The Ruby demo: the demo module's first parameter drives a Ruby component whose script sends a
// Frame of 8192 samples of the parameter's value to a Ruby-to-Mono stream bridge on Out L and
// Out R.
class CSynth;
class CInstCustom;

// Adds the Ruby component and the bridge to the demo module; false when a part cannot be made.
bool AddRubyDemo(CSynth& synth, CInstCustom* module);
