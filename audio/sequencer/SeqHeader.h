#pragma once
// The header column of a sequencer track row: the controls (background, borders, title and level
// meter), the title with its direction button, type icon and name, and the small track icons.
// Coordinates are window pixels; colours are ui theme entries read on every draw.
#include <cstdint>

#include "catalogue/GraphicsObj.h"
#include "catalogue/PrimitiveParts.h"
#include "platform/gdiplus/base/Color.h"

class CSeqTrack;

enum SeqHeaderPartId : int32_t {
  GOID_IconTrackPlayback = 29,
  GOID_IconTrackRecord = 30,
  GOID_IconTrackAudio = 31,
  GOID_SeqTrackControls = 3600,
  GOID_SeqTrackTitle = 3601,
  GOID_SeqTrackTitleText = 3602,
  GOID_SeqTrackTypeIcon = 3603,
  GOID_SeqTrackDirectionBtn = 3604,
  GOID_SeqTrackMeter = 3605,
};

// Maps a level to the filled share of a meter: clamp((log10 v - 0.3) / 3.3 + 1, 0, 1); 0 for v <= 0.
float SeqMeterFill(float level);

// The track name in the title.
class CGOSeqTrackTitleText : public CGOSingleLineText {
 public:
  static constexpr int32_t kFontRole = 57;
  static constexpr float kFontSize = 11.0f;

  CGOSeqTrackTitleText() : CGOSingleLineText(Gdiplus::RectF(), "test", kFontRole, kFontSize) {}
  int GetId() const override { return GOID_SeqTrackTitleText; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  // True when the text changed.
  bool SetText(const CString& text);
};

// The playback/record button: its figure shows the track's type and whether it is muted.
class CGOSeqTrackDirectionBtn : public CGOButton {
 public:
  explicit CGOSeqTrackDirectionBtn(CSeqTrack* track) : CGOButton(Gdiplus::RectF(), true), m_track(track) {}
  int GetId() const override { return GOID_SeqTrackDirectionBtn; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 private:
  CSeqTrack* m_track;
};

// The audio icon of tracks of types 0 and 1.
class CGOSeqTrackTypeIcon : public CGraphicsObj {
 public:
  explicit CGOSeqTrackTypeIcon(CSeqTrack* track) : m_track(track) {}
  int GetId() const override { return GOID_SeqTrackTypeIcon; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;

 private:
  CSeqTrack* m_track;
};

class CGOSeqTrackTitle : public CGraphicsObj {
 public:
  // Button and icon show only in a title wider than this.
  static constexpr float kMinWidthForIcons = 60.0f;
  static constexpr float kIconSize = 10.0f;
  static constexpr float kIconGap = 5.0f;

  explicit CGOSeqTrackTitle(CSeqTrack* track) : m_track(track), m_button(track), m_icon(track) {}
  int GetId() const override { return GOID_SeqTrackTitle; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  // The text, then the button, then the icon, then the title itself.
  CGraphicsObj* HitTest(Gdiplus::PointF p) override;
  CGOSeqTrackDirectionBtn& GetButton() { return m_button; }
  CGOSeqTrackTypeIcon& GetIcon() { return m_icon; }
  CGOSeqTrackTitleText& GetText() { return m_text; }

 private:
  CSeqTrack* m_track;
  CGOSeqTrackDirectionBtn m_button;
  CGOSeqTrackTypeIcon m_icon;
  CGOSeqTrackTitleText m_text;
};

// A vertical level meter, its level written by the sequencer window.
class CGOSeqTrackMeter : public CGraphicsObj {
 public:
  explicit CGOSeqTrackMeter(CSeqTrack* track) : m_track(track) {}
  int GetId() const override { return GOID_SeqTrackMeter; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  float GetLevel() const { return m_level; }
  void SetLevel(float level) { m_level = level; }

 private:
  CSeqTrack* m_track;
  float m_level = 0.0f;
};

class CGOSeqTrackControls : public CGraphicsObj {
 public:
  static constexpr float kMeterWidth = 16.0f;
  static constexpr float kTitleMaxHeight = 16.0f;

  explicit CGOSeqTrackControls(CSeqTrack* track) : m_track(track), m_title(track), m_meter(track) {}
  int GetId() const override { return GOID_SeqTrackControls; }
  bool SetRect(const Gdiplus::RectF& rect) override;
  // Background, right and bottom borders and the title; the meter is drawn by the window's overlay.
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  // The title's hit first, then the meter, then the controls.
  CGraphicsObj* HitTest(Gdiplus::PointF p) override;
  CGOSeqTrackTitle& GetTitle() { return m_title; }
  CGOSeqTrackMeter& GetMeter() { return m_meter; }
  CSeqTrack* GetTrack() const { return m_track; }

 private:
  CSeqTrack* m_track;
  CGOSeqTrackTitle m_title;
  CGOSeqTrackMeter m_meter;
};

// Icons built on the stack for one draw over a rectangle (pixels at scale 1).
class CGOIconTrackPlayback : public CGraphicsObj {
 public:
  explicit CGOIconTrackPlayback(const Gdiplus::RectF& rect) : CGraphicsObj(rect) {}
  int GetId() const override { return GOID_IconTrackPlayback; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  Gdiplus::ARGB m_outline = 0xFF000000;
  Gdiplus::ARGB m_fill = 0x00FFFFFF;
};

class CGOIconTrackRecord : public CGraphicsObj {
 public:
  explicit CGOIconTrackRecord(const Gdiplus::RectF& rect) : CGraphicsObj(rect) {}
  int GetId() const override { return GOID_IconTrackRecord; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  Gdiplus::ARGB m_outline = 0xFF000000;
  Gdiplus::ARGB m_fill = 0x00FFFFFF;
};

class CGOIconTrackAudio : public CGraphicsObj {
 public:
  explicit CGOIconTrackAudio(const Gdiplus::RectF& rect) : CGraphicsObj(rect) {}
  int GetId() const override { return GOID_IconTrackAudio; }
  void Draw(Gdiplus::Graphics* g, float scale, Gdiplus::PointF origin) override;
  Gdiplus::ARGB m_colour = 0xFF000000;
};
