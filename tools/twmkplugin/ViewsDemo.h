#pragma once
// The "views" demo: the panel demo (a front panel of 48 x 36 grid units at editor zoom 8) with a
// background-colour component of light grey, which the editor fills the panel with.
class CSynth;
class CInstCustom;

constexpr unsigned kViewsDemoBackground = 0xFFE0E0E0u;

void AddViewsDemo(CSynth& synth, CInstCustom* module);
