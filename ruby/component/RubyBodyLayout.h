#pragma once
// The zones of the Ruby component's body in the schematic: the code area, the splitter and the
// lower pane below it, the ON/OFF and snippets buttons, the two connector grips and the pane's
// scroll bar. Zones are in grid units relative to the component's position; drawing and mouse
// handling share them.
#include "platform/gdiplus/classes/Gdiplus.h"

// What the layout depends on: the body size, the connector counts, the stored pane height and
// the pane's content height and scroll offset.
struct SRubyBodyGeometry {
  float width = 0.0f;    // W
  float height = 0.0f;   // H
  int inputs = 0;
  int outputs = 0;
  float paneField = 0.0f;  // the stored lower pane height
  float content = 0.0f;    // pane content height
  float scroll = 0.0f;     // pane scroll offset

  // C: the height the connector columns take, at least 2.
  float ConnectorHeight() const;
  // P: the stored pane height limited to H - C, never negative.
  float PaneHeight() const;
  // T: the top of the pane's text area.
  float PaneTop() const { return height - PaneHeight() + 0.5f; }
  // B: the ON/OFF button's height.
  float ButtonHeight() const;
  bool HasPane() const { return PaneHeight() > 0.0f; }
  bool HasScrollBar() const { return content > PaneHeight(); }

  Gdiplus::RectF CodeArea() const;
  Gdiplus::RectF Splitter() const;
  Gdiplus::RectF Pane() const;
  Gdiplus::RectF OnOffButton() const;
  // {-1, -1, 0, 0} when the body is 2 units high or less.
  Gdiplus::RectF SnippetButton() const;
  Gdiplus::RectF InputGrip() const;
  Gdiplus::RectF OutputGrip() const;
  Gdiplus::RectF ScrollTrack() const;
  Gdiplus::RectF ScrollThumb() const;

  // The zones placed at the position and scale, minus a pixel origin. With scale 1 and origin
  // (0, 0) they are grid units of the module.
  Gdiplus::RectF GetPaneRect(Gdiplus::PointF position, float scale, Gdiplus::PointF origin) const;
  Gdiplus::RectF GetSnippetButtonRect(Gdiplus::PointF position, float scale, Gdiplus::PointF origin) const;
  Gdiplus::RectF GetInputGripRect(Gdiplus::PointF position, float scale, Gdiplus::PointF origin) const;
  Gdiplus::RectF GetOutputGripRect(Gdiplus::PointF position, float scale, Gdiplus::PointF origin) const;
  Gdiplus::RectF GetScrollThumbRect(Gdiplus::PointF position, float scale, Gdiplus::PointF origin) const;
};

// A zone placed at a position and scale, minus a pixel origin.
Gdiplus::RectF PlaceRubyZone(const Gdiplus::RectF& zone, Gdiplus::PointF position, float scale,
                             Gdiplus::PointF origin);
// Whether the point lies in the rectangle (left and top edges inside, right and bottom outside).
bool RubyZoneContains(const Gdiplus::RectF& zone, Gdiplus::PointF point);

// The body's mouse state: which part is dragged, where the drag started, and the pane's scroll.
struct SRubyBodyMouseState {
  bool splitterDrag = false;
  bool inputGripDrag = false;
  bool outputGripDrag = false;
  bool scrollDrag = false;
  float dragStart = 0.0f;
  float grabOffset = 0.0f;
  float scroll = 0.0f;   // pane scroll offset, grid units
  float content = 0.0f;  // pane content height, grid units (set by the pane's drawing)
};
