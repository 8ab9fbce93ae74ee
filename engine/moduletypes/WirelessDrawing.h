#pragma once
// The wireless symbol drawn on wireless outputs (on the right) and inputs (on the left): an outer
// arc, an inner arc and a dot, in the schematic theme's wireless colour, brighter while the
// primitive is connected.
#include <cstdint>

#include "engine/core/ProtocolTypes.h"

struct WirelessSymbolGeometry {
  Gdiplus::RectF outer;   // scaled rectangle of the outer arc
  float outerStart;       // degrees
  float outerSweep;
  Gdiplus::RectF inner;   // rectangle of the inner arc
  float innerStart;
  float innerSweep;
  Gdiplus::RectF dot;     // filled ellipse
  float penWidth;
};

// Schematic theme ids of the symbol colour (inactive, active) and their defaults.
constexpr int kWirelessSymbolThemeId = 265;
constexpr int kWirelessSymbolActiveThemeId = 266;
constexpr uint32_t kWirelessSymbolDefaultColour = 0xFF8C8C8C;
constexpr uint32_t kWirelessSymbolActiveDefaultColour = 0xFF96FF96;

WirelessSymbolGeometry GetWirelessSymbolGeometry(Gdiplus::PointF origin, float scale, bool output);
// The colour of the symbol from the theme lookup, or its default when the lookup gives none.
uint32_t GetWirelessSymbolColour(bool active);
// Sets the theme lookup (schematic theme id -> ARGB, 0 for none); null: the defaults.
void SetWirelessThemeLookup(uint32_t (*lookup)(int themeId));
// Draws the symbol (nothing without graphics).
void DrawWirelessSymbol(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool output, bool active);
