#pragma once
// The drawn parts of the sequencer window outside the track rows: the control bar (transport
// buttons, tempo and time-signature fields), the timeline (settings part and ruler) and the
// playhead and loop markers. Coordinates are window pixels. Every SetRect answers whether the
// rectangle, or anything laid out from it, changed.
#include <cstdint>

#include "catalogue/GraphicsObj.h"
#include "catalogue/PrimitiveParts.h"

// Kinds of the sequencer window's own parts (GetId).
enum SeqPanelPartId : int32_t {
  GOID_SeqControlBar = 3610,
  GOID_SeqValueField = 3611,
  GOID_SeqTimeSigField = 3612,
  GOID_SeqButtonGroup = 3613,
  GOID_SeqTransportBtn = 3614,
  GOID_SeqTimeline = 3615,
  GOID_SeqTimelineSettings = 3616,
  GOID_SeqRuler = 3617,
  GOID_SeqMarker = 3618,
  GOID_SeqRectItem = 3619,
};

// A plain rectangle inside a part (an item whose drawing is the window's).
class CGOSeqRectItem : public CGraphicsObj {
 public:
  int GetId() const override { return GOID_SeqRectItem; }
  void Draw(Gdiplus::Graphics*, float, Gdiplus::PointF) override {}
};

// A caption and a 60 × 22 value box aligned right and vertically centred; the caption takes the
// rest to the left less 5 pixels.
class CGOSeqValueField : public CGraphicsObj {
 public:
  static constexpr float kBoxWidth = 60.0f;
  static constexpr float kBoxHeight = 22.0f;
  static constexpr float kCaptionGap = 5.0f;

  int GetId() const override { return GOID_SeqValueField; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  Gdiplus::RectF GetCaptionRect() const { return m_caption; }
  Gdiplus::RectF GetValueRect() const { return m_value; }
  void SetValueText(const CString& text) { m_valueText = text; }
  const CString& GetValueText() const { return m_valueText; }

 protected:
  Gdiplus::RectF m_caption;
  Gdiplus::RectF m_value;
  CString m_valueText;
};

// The time-signature field: its value box holds a numerator part, a centred 8-pixel divider and a
// denominator part.
class CGOSeqTimeSigField : public CGOSeqValueField {
 public:
  static constexpr float kDividerWidth = 8.0f;

  int GetId() const override { return GOID_SeqTimeSigField; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  Gdiplus::RectF GetNumeratorRect() const { return m_numerator; }
  Gdiplus::RectF GetDividerRect() const { return m_divider; }
  Gdiplus::RectF GetDenominatorRect() const { return m_denominator; }
  void SetSignature(int32_t numerator, int32_t denominator);

 private:
  Gdiplus::RectF m_numerator;
  Gdiplus::RectF m_divider;
  Gdiplus::RectF m_denominator;
  int32_t m_sigNumerator = 4;
  int32_t m_sigDenominator = 4;
};

// One transport button with up to two inner rectangles for the figure drawn in it.
class CGOSeqTransportBtn : public CGOButton {
 public:
  CGOSeqTransportBtn(float inset1, float inset2) : CGOButton(Gdiplus::RectF(), true), m_inset{inset1, inset2} {}
  int GetId() const override { return GOID_SeqTransportBtn; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  // Inner rectangle 0 or 1: the button's own inset on every side (empty without an inset).
  Gdiplus::RectF GetInnerRect(int index) const { return m_inner[index]; }

 private:
  float m_inset[2];
  Gdiplus::RectF m_inner[2];
};

// Three 22 × 22 buttons 4 pixels apart; the middle one centred in the group.
class CGOSeqButtonGroup : public CGraphicsObj {
 public:
  static constexpr float kButtonSize = 22.0f;
  static constexpr float kButtonPitch = 26.0f;
  enum Button : int32_t { kLeft = 0, kMiddle = 1, kRight = 2, kButtonCount = 3 };

  int GetId() const override { return GOID_SeqButtonGroup; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  CGraphicsObj* HitTest(Gdiplus::PointF p) override;
  CGOSeqTransportBtn& GetButton(int index) { return m_buttons[index]; }

 private:
  CGOSeqTransportBtn m_buttons[kButtonCount] = {CGOSeqTransportBtn(5.0f, 6.0f), CGOSeqTransportBtn(0.0f, 0.0f),
                                                 CGOSeqTransportBtn(6.0f, 4.0f)};
};

// The control bar at the top of the window: from the right the time-signature field, the tempo
// field and the button group.
class CGOSeqControlBar : public CGraphicsObj {
 public:
  static constexpr float kTimeSigWidth = 115.0f;
  static constexpr float kTempoWidth = 95.0f;
  static constexpr float kGroupWidth = 82.0f;
  static constexpr float kRightMargin = 20.0f;
  static constexpr float kFieldGap = 20.0f;
  static constexpr float kBottomGap = 4.0f;

  int GetId() const override { return GOID_SeqControlBar; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  CGraphicsObj* HitTest(Gdiplus::PointF p) override;
  CGOSeqValueField& GetTempoField() { return m_tempo; }
  CGOSeqTimeSigField& GetTimeSigField() { return m_timeSig; }
  CGOSeqButtonGroup& GetButtonGroup() { return m_buttons; }

 private:
  CGOSeqButtonGroup m_buttons;
  CGOSeqValueField m_tempo;
  CGOSeqTimeSigField m_timeSig;
};

// The timeline's left part over the header column: a 40-pixel and a 65-pixel item.
class CGOSeqTimelineSettings : public CGraphicsObj {
 public:
  int GetId() const override { return GOID_SeqTimelineSettings; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  CGOSeqRectItem& GetLeftItem() { return m_left; }
  CGOSeqRectItem& GetRightItem() { return m_right; }

 private:
  CGOSeqRectItem m_left;
  CGOSeqRectItem m_right;
};

class CGOSeqRuler : public CGraphicsObj {
 public:
  int GetId() const override { return GOID_SeqRuler; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
};

// The timeline below the control bar: the settings part, header width wide, and the ruler.
class CGOSeqTimeline : public CGraphicsObj {
 public:
  int GetId() const override { return GOID_SeqTimeline; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  // The header width the next SetRect lays out with.
  void SetHeaderWidth(float width) { m_headerWidth = width; }
  CGOSeqTimelineSettings& GetSettings() { return m_settings; }
  CGOSeqRuler& GetRuler() { return m_ruler; }

 private:
  float m_headerWidth = 0.0f;
  CGOSeqTimelineSettings m_settings;
  CGOSeqRuler m_ruler;
};

// The playhead or a loop marker: a vertical line from the timeline's top down over the rows, with a
// marker head in the timeline.
class CGOSeqMarker : public CGraphicsObj {
 public:
  enum Kind : int32_t { kPlayhead = 0, kLoopStart = 1, kLoopEnd = 2 };
  static constexpr float kWidth = 11.0f;
  static constexpr float kHeadHeight = 8.0f;

  explicit CGOSeqMarker(Kind kind);
  int GetId() const override { return GOID_SeqMarker; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  // Puts the marker's centre at x; true when it moved.
  bool CentreAt(float x);
  // The vertical span, x kept; true when it changed.
  bool SetSpan(float top, float height);
  bool SetDisabled(bool disabled);
  bool IsDisabled() const { return m_disabled; }
  Kind GetKind() const { return m_kind; }

 private:
  Kind m_kind;
  bool m_disabled = false;
};
