#pragma once
// The drawn elements that side panels are laid out from: an icon element, a percentage block, a
// zoom slider and a text area. Each reports its size and, given a rectangle, places its inner
// parts; every inner rectangle is stored only when it changes. Float pixels throughout.
#include "catalogue/GraphicsObj.h"
#include "platform/mfc/CString.h"

// Stores r into slot when it differs; true when it did.
bool StoreRectIfChanged(Gdiplus::RectF& slot, const Gdiplus::RectF& r);

// A 12-pixel icon column at the right end of the element (a magnifier); no width with the icon off.
class CGOPanelIcon : public CGraphicsObj {
 public:
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

  void SetIconOn(bool on) { m_iconOn = on; }
  bool IsIconOn() const { return m_iconOn; }
  const Gdiplus::RectF& GetIconRect() const { return m_iconRect; }

 private:
  bool m_iconOn = true;
  Gdiplus::RectF m_iconRect;
};

// Two columns of a caption cell and a value cell over two rows; the first value is a percentage
// ("---" below 0), the second the zoom of the shown module.
class CGOPercentBlock : public CGraphicsObj {
 public:
  static constexpr int kCells = 8;
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

  // Stores v and its text: "---" below 0, else v within 0..1 as a percentage with two decimals
  // below 1% and one above.
  void SetValue(float v);
  float GetValue() const { return m_value; }
  const CString& GetText() const { return m_text; }
  // Cell c (0..3) in row r (0..1).
  const Gdiplus::RectF& GetCell(int c, int r) const { return m_cells[c * 2 + r]; }
  // What the second column shows (the shown module's zoom); empty: nothing.
  void SetZoomText(const CString& text) { m_zoomText = text; }

 private:
  float m_value = 0.0f;
  CString m_text = "0.00%";
  CString m_zoomText;
  Gdiplus::RectF m_cells[kCells];
};

// Zoom-out icon, track and zoom-in icon; the knob stands at the position (0..1) along the track.
class CGOZoomSlider : public CGraphicsObj {
 public:
  enum Part { LeftIcon, Track, RightIcon, PartCount };
  Gdiplus::SizeF GetSize(Gdiplus::Graphics* g, int arg1 = 0, int arg2 = 0) override;
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

  const Gdiplus::RectF& GetLeftIcon() const { return m_left; }
  const Gdiplus::RectF& GetTrack() const { return m_track; }
  const Gdiplus::RectF& GetRightIcon() const { return m_right; }
  float GetPosition() const { return m_position; }
  // Stores the position within 0..1; true when it changed.
  bool SetPosition(float position);
  // The position under a point's x on the track, within 0..1.
  float PositionAt(float x) const;
  // The part under a point, or -1.
  int PartAt(const Gdiplus::PointF& p) const;
  void SetDisabled(int part, bool disabled) { m_disabled[part] = disabled; }
  bool IsDisabled(int part) const { return m_disabled[part]; }
  void SetHotPart(int part) { m_hot = part; }

 private:
  Gdiplus::RectF m_left, m_track, m_right;
  float m_position = 0.0f;
  bool m_disabled[PartCount] = {false, false, false};
  int m_hot = -1;
};

// One or two lines of text filling what is left of a panel.
class CGOPanelTextArea : public CGraphicsObj {
 public:
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

  void SetTwoLines(bool twoLines) { m_twoLines = twoLines; }
  bool IsTwoLines() const { return m_twoLines; }
  void SetTexts(const CString& first, const CString& second) {
    m_first = first;
    m_second = second;
  }
  const Gdiplus::RectF& GetFirstLine() const { return m_firstLine; }
  const Gdiplus::RectF& GetSecondLine() const { return m_secondLine; }
  float GetFirstTextSize() const { return m_firstSize; }
  float GetSecondTextSize() const { return m_secondSize; }

 private:
  bool m_twoLines = false;
  CString m_first, m_second;
  Gdiplus::RectF m_firstLine, m_secondLine;
  float m_firstSize = 0.0f, m_secondSize = 0.0f;
};
