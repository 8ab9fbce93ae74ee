#pragma once
// The "views" demo: the panel demo (a front panel of 48 x 36 grid units at editor zoom 8) with a
// background-colour component of light grey, which the editor fills the panel with.
class CSynth;
class CInstCustom;

constexpr unsigned kViewsDemoBackground = 0xFFE0E0E0u;

// The cells of the views demo's layout grid: the panel, and the background below it, in the first
// column; right of it the panel input in two rows, the rotate and the bar it turns on the upper
// one, the mouse area, the drag and the repaint on the lower one, each fed by the values in the
// column before it. The child modules stand in a column of their own below the input.
namespace viewsdemo {
constexpr int kUpperRow = 0;
constexpr int kLowerRow = 1;
constexpr int kPanelColumn = 0;
constexpr int kAreaValueColumn = 1;
constexpr int kAreaColumn = 2;
constexpr int kDragColumn = 3;
constexpr int kRotateColumn = 4;
constexpr int kBarValueColumn = 5;
constexpr int kBarColumn = 6;
}  // namespace viewsdemo

void AddViewsDemo(CSynth& synth, CInstCustom* module);
