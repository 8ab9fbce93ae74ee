#pragma once
// Panel input for the "views" demo: a mouse area over (2, 26, 20, 8) feeds an accumulating X drag
// (minimum 0, maximum 90, scale 9) that sets the angle of a rotate about (12, 30), under which a
// black bar fills (8, 29, 8, 2); each drag move repaints the panel. Dragging 10 grid units to the
// right turns the bar from horizontal to vertical. The values come from edit boxes.
class CSynth;
class CInstCustom;
class CDemoGrid;

// Puts the components into their cells of the views demo's grid (ViewsDemo.h).
void AddViewsDemoInput(CSynth& synth, CInstCustom* module, CDemoGrid* grid);
