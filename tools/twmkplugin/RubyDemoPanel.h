#pragma once
// The front panel of the "ruby" demo: a 24 x 16 grid-unit panel at editor zoom 8 on a white
// background, whose View chain runs through the Ruby component "Spot" to a filled rectangle that
// Spot's area and colour outputs place and paint. A left click on the panel moves the square to the
// clicked grid unit and paints it magenta.
class CSynth;
class CInstCustom;

constexpr float kRubyDemoPanelWidth = 24.0f;
constexpr float kRubyDemoPanelHeight = 16.0f;
constexpr float kRubyDemoPanelZoom = 8.0f;

bool AddRubyDemoPanel(CSynth& synth, CInstCustom* module);
