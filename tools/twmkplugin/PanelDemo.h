#pragma once
// The "panel" demo: the demo module gets a front panel of 48 x 36 grid units shown at editor
// zoom 8, so that the exported plug-in has an editor of 384 x 288 pixels.
class CSynth;
class CInstCustom;

constexpr float kPanelDemoWidth = 48.0f;
constexpr float kPanelDemoHeight = 36.0f;
constexpr float kPanelDemoZoom = 8.0f;

void AddPanelDemo(CSynth& synth, CInstCustom* module);
