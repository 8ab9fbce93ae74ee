#pragma once
// The pieces of the Ruby component's body drawing in the schematic: code area, scroll arrows,
// lower pane with its splitter, message text and watch table, the ON/OFF and snippets buttons and
// the connector grips. Each piece draws at the component's position (grid units) and a scale in
// pixels per grid unit, in the theme's Enabled colours or, while the script is halted, Disabled.
#include "platform/gdiplus/classes/Gdiplus.h"

class CInstRubyEdit;

class CRubyBodyPainter {
 public:
  CRubyBodyPainter(CInstRubyEdit* component, Gdiplus::Graphics* g, Gdiplus::PointF position, float scale);

  void DrawCode();
  void DrawScrollArrows();
  void FillPane();
  void DrawSplitter();
  void DrawMessagePane();
  void DrawOnOffButton();
  void DrawSnippetButton();
  void DrawConnectorGrip(bool outputs);

 private:
  // The zone placed at the position and scale (pixels).
  Gdiplus::RectF Pixels(const Gdiplus::RectF& zone) const;
  void FillCrisp(const Gdiplus::RectF& rect, Gdiplus::ARGB colour);

  CInstRubyEdit* m_c;
  Gdiplus::Graphics* m_g;
  Gdiplus::PointF m_p;
  float m_s;
  bool m_halted;
};

// ARGB of a schematic theme entry.
Gdiplus::ARGB RubyThemeColour(int id);
