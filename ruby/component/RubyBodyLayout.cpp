/*
 * Works out where each part of the Ruby component's body lies, in grid units, and converts those
 * rectangles to pixels. PaneHeight is the value most zones hang on: the code area ends where the
 * pane begins, and the splitter, text area, ON/OFF button and scroll bar are measured from it. The
 * placed variants pass a zone through PlaceRubyZone. Nothing is cached, so a changed field shows
 * in the next call.
 */
#include "ruby/component/RubyBodyLayout.h"

#include <algorithm>

float SRubyBodyGeometry::ConnectorHeight() const {
  // Two units per row on the busier side: 3 inputs and 1 output give 6, no connectors give 2.
  return std::max(2.0f * static_cast<float>(std::max(inputs, outputs)), 2.0f);
}

float SRubyBodyGeometry::PaneHeight() const {
  // With height 10, 3 inputs and a stored height of 6, the connectors leave 4, so the pane gets 4.
  // A body shorter than its connectors gives 0.
  return std::max(0.0f, std::min(paneField, height - ConnectorHeight()));
}

// A pane of 1.5 gives a button of 1. Without a pane this is -0.5, and RubyZoneContains then
// matches no point.
float SRubyBodyGeometry::ButtonHeight() const { return std::min(PaneHeight() - 0.5f, 2.0f); }

Gdiplus::RectF SRubyBodyGeometry::CodeArea() const { return Gdiplus::RectF(1.0f, 0.0f, width, height - PaneHeight()); }

Gdiplus::RectF SRubyBodyGeometry::Splitter() const {
  return Gdiplus::RectF(1.0f, height - PaneHeight(), width, 0.5f);
}

Gdiplus::RectF SRubyBodyGeometry::Pane() const {
  return Gdiplus::RectF(1.0f, PaneTop(), width, PaneHeight() - 0.5f);
}

Gdiplus::RectF SRubyBodyGeometry::OnOffButton() const {
  const float b = ButtonHeight();
  return Gdiplus::RectF(width - 2.0f, height - b, 3.0f, b);
}

Gdiplus::RectF SRubyBodyGeometry::SnippetButton() const {
  if (height <= 2.0f) return Gdiplus::RectF(-1.0f, -1.0f, 0.0f, 0.0f);
  return Gdiplus::RectF(width - 2.1f, 0.0f, 1.6f, 1.6f);
}

Gdiplus::RectF SRubyBodyGeometry::InputGrip() const {
  return Gdiplus::RectF(-0.5f, 2.0f * static_cast<float>(inputs) + 0.25f, 1.125f, 1.0f);
}

Gdiplus::RectF SRubyBodyGeometry::OutputGrip() const {
  return Gdiplus::RectF(width + 1.5f, 2.0f * static_cast<float>(outputs) + 0.25f, 1.125f, 1.0f);
}

Gdiplus::RectF SRubyBodyGeometry::ScrollTrack() const {
  return Gdiplus::RectF(width - 0.25f, PaneTop(), 1.0f, PaneHeight() - 0.5f - 2.25f);
}

Gdiplus::RectF SRubyBodyGeometry::ScrollThumb() const {
  const Gdiplus::RectF track = ScrollTrack();
  const float p = PaneHeight();
  // Content that fits gives a thumb of no height. Past this check content - p is above zero, so
  // both divisions below are defined.
  if (!(content > p)) return Gdiplus::RectF(track.X, track.Y, track.Width, 0.0f);
  const float h = track.Height * p / content;
  // With p 10 and content 20 the track is 7.25 high and the thumb 3.625. At the full scroll of 10
  // the offset is 3.625, so the thumb ends at the track's bottom.
  return Gdiplus::RectF(track.X, track.Y + scroll * (track.Height - h) / (content - p), track.Width, h);
}

Gdiplus::RectF SRubyBodyGeometry::GetPaneRect(Gdiplus::PointF position, float scale, Gdiplus::PointF origin) const {
  return PlaceRubyZone(Pane(), position, scale, origin);
}

Gdiplus::RectF SRubyBodyGeometry::GetSnippetButtonRect(Gdiplus::PointF position, float scale,
                                                       Gdiplus::PointF origin) const {
  return PlaceRubyZone(SnippetButton(), position, scale, origin);
}

Gdiplus::RectF SRubyBodyGeometry::GetInputGripRect(Gdiplus::PointF position, float scale,
                                                   Gdiplus::PointF origin) const {
  return PlaceRubyZone(InputGrip(), position, scale, origin);
}

Gdiplus::RectF SRubyBodyGeometry::GetOutputGripRect(Gdiplus::PointF position, float scale,
                                                    Gdiplus::PointF origin) const {
  return PlaceRubyZone(OutputGrip(), position, scale, origin);
}

Gdiplus::RectF SRubyBodyGeometry::GetScrollThumbRect(Gdiplus::PointF position, float scale,
                                                     Gdiplus::PointF origin) const {
  return PlaceRubyZone(ScrollThumb(), position, scale, origin);
}

Gdiplus::RectF PlaceRubyZone(const Gdiplus::RectF& zone, Gdiplus::PointF position, float scale,
                             Gdiplus::PointF origin) {
  // The origin is in pixels and is subtracted after scaling: position 10, zone 1, scale 12 and
  // origin 20 give 11 * 12 - 20 = 112.
  return Gdiplus::RectF((position.X + zone.X) * scale - origin.X, (position.Y + zone.Y) * scale - origin.Y,
                        zone.Width * scale, zone.Height * scale);
}

bool RubyZoneContains(const Gdiplus::RectF& zone, Gdiplus::PointF p) {
  return p.X >= zone.X && p.X < zone.X + zone.Width && p.Y >= zone.Y && p.Y < zone.Y + zone.Height;
}
