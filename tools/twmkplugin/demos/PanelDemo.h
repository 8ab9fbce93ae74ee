#pragma once
// The "panel" demo: the demo module gets a front panel of 48 x 36 grid units shown at editor
// zoom 8, so that the exported plug-in has an editor of 384 x 288 pixels. On it, a labelled
// switch drawn by view components at grid (4, 8), 12 x 6 units, labelled "Bypass" above: a click
// inside it turns it from "Off" (grey) to "On" (green) and back.
class CSynth;
class CInstCustom;

constexpr float kPanelDemoWidth = 48.0f;
constexpr float kPanelDemoHeight = 36.0f;
constexpr float kPanelDemoZoom = 8.0f;

// The empty front panel (the views demo draws its own parts on it).
void AddPanelFrame(CSynth& synth, CInstCustom* module);
// The front panel with the labelled switch.
void AddPanelDemo(CSynth& synth, CInstCustom* module);
