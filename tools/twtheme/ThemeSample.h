#pragma once
// Paints the sample window of the theme's drawing helpers and controls and saves it as a PNG.
int PaintThemeSample(const char* pngPath);
