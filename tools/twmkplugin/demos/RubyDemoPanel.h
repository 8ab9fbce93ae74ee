#pragma once
// The front panel of the "ruby" demo: a 24 x 16 grid-unit panel at editor zoom 8 on a white
// background, whose View chain runs through the Ruby component "Spot" to a filled rectangle that
// Spot's area and colour outputs place and paint. A left click on the panel moves the square to the
// clicked grid unit and paints it magenta.
class CSynth;
class CInstCustom;
class CDemoGrid;

constexpr float kRubyDemoPanelWidth = 24.0f;
constexpr float kRubyDemoPanelHeight = 16.0f;
constexpr float kRubyDemoPanelZoom = 8.0f;

// The cells of the ruby demo's layout grid: the script and its bridge on the upper row; on the
// lower, the panel with the background below it in the first column, Spot in the script's column
// and the square right of it.
constexpr int kRubyDemoUpperRow = 0;
constexpr int kRubyDemoLowerRow = 1;
constexpr int kRubyDemoScriptColumn = 1;

bool AddRubyDemoPanel(CSynth& synth, CInstCustom* module, CDemoGrid* grid);
