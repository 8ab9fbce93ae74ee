/*
 * Draws the wireless mark in two steps: one function turns a grid position and scale into pixel
 * rectangles and angles, and the drawing function paints them with a pen and a brush of one
 * colour. The colour comes from an optional lookup held in a file-wide pointer, so whoever sets
 * the lookup changes all later drawings. Inputs and outputs share the code, with mirrored offsets
 * and angles.
 */
#include "engine/moduletypes/WirelessDrawing.h"

#include "platform/gdiplus/classes/Brush.h"
#include "platform/gdiplus/classes/Graphics.h"
#include "platform/gdiplus/classes/Pen.h"

namespace {

uint32_t (*g_themeLookup)(int) = nullptr;

Gdiplus::RectF Scaled(float x, float y, float w, float h, float scale) {
  return Gdiplus::RectF(x * scale, y * scale, w * scale, h * scale);
}

}  // namespace

// Both arcs are centred on the side they bulge to: an output's outer arc runs from 280 to 440
// degrees, centred on 0 (right), an input's from 100 to 260, centred on 180 (left).
WirelessSymbolGeometry GetWirelessSymbolGeometry(Gdiplus::PointF origin, float scale, bool output) {
  WirelessSymbolGeometry s{};
  s.penWidth = 0.2f * scale;
  const Gdiplus::RectF r = Scaled(origin.X + (output ? 5.5f : -0.5f), origin.Y + 0.25f, 1.0f, 1.5f, scale);
  s.outer = r;
  s.outerStart = output ? 280.0f : 100.0f;
  s.outerSweep = 160.0f;
  s.inner = Gdiplus::RectF(r.X + (output ? 0.1f : 0.4f) * r.Width, r.Y + 0.2f * r.Height, 0.5f * r.Width, 0.6f * r.Height);
  s.innerStart = output ? 275.0f : 95.0f;
  s.innerSweep = 170.0f;
  const Gdiplus::RectF& in = s.inner;
  const float side = 0.3f * in.Height;
  // The output's dot is the input's mirrored within the inner rectangle, so its own width has to
  // be subtracted as well.
  const float x = output ? in.X + in.Width - side - 0.55f * in.Width : in.X + 0.55f * in.Width;
  s.dot = Gdiplus::RectF(x, in.Y + 0.35f * in.Height, side, side);
  return s;
}

uint32_t GetWirelessSymbolColour(bool active) {
  // A lookup result of 0 counts as no entry, so a theme cannot choose fully transparent black.
  const uint32_t colour = g_themeLookup ? g_themeLookup(active ? kWirelessSymbolActiveThemeId : kWirelessSymbolThemeId) : 0;
  if (colour != 0) return colour;
  return active ? kWirelessSymbolActiveDefaultColour : kWirelessSymbolDefaultColour;
}

void SetWirelessThemeLookup(uint32_t (*lookup)(int)) { g_themeLookup = lookup; }

void DrawWirelessSymbol(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, bool output, bool active) {
  if (!g || scale <= 0.0f) return;
  const WirelessSymbolGeometry s = GetWirelessSymbolGeometry(origin, scale, output);
  const Gdiplus::Color colour(GetWirelessSymbolColour(active));
  Gdiplus::Pen pen(colour, s.penWidth);
  g->DrawArc(&pen, s.outer, s.outerStart, s.outerSweep);
  g->DrawArc(&pen, s.inner, s.innerStart, s.innerSweep);
  Gdiplus::SolidBrush brush(colour);
  g->FillEllipse(&brush, s.dot.X, s.dot.Y, s.dot.Width, s.dot.Height);
}
