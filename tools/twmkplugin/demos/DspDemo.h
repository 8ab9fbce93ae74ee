#pragma once
// The DSP demo: a module holding one DSP code component with a user's code text, one Mono input
// per declared stream input and one Mono output per declared stream output (in declaration
// order, linked to the component), and a MIDI input linked to a MIDI output.
class CSynth;
class CInstCustom;
class CString;

// Builds the module inside the engine's root module; null with a message in error when the code
// does not translate or assemble.
CInstCustom* BuildDspModule(CSynth& synth, const CString& label, const CString& code, CString* error);
