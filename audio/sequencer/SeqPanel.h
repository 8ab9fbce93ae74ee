#pragma once
// The sequencer window's routines that this library carries: layout of the control bar, timeline,
// track rows and markers; scrolling limits; the playhead and loop markers; painting through a
// track buffer (rows, grid, clips) and an overlay buffer (playhead, meters, recordings, rubber
// band); the sequencer's notifications; and the beat grid. The window is a platform/ui window
// (headless in tests); mouse editing, zoom and transport input belong to the editing application.
#include <cstdint>

#include "audio/sequencer/SeqGrid.h"
#include "audio/sequencer/SeqPanelParts.h"
#include "audio/sequencer/Sequencer.h"
#include "platform/ui/window/Window.h"
#include "theme/drawing/OffscreenBuffer.h"

class CSeqTrack;

// The command the panel sends to the application's main window when tracks come or go.
constexpr UINT kSeqTracksChangedCommand = 1852;

class CSeqPanel : public ISeqPanelEvents, public IWindowHandler {
 public:
  static constexpr float kControlBarHeight = 30.0f;
  static constexpr float kTimelineHeight = 16.0f;
  static constexpr float kMinRowHeight = 16.0f;
  static constexpr int32_t kDragRubberBand = 19;

  CSeqPanel();
  ~CSeqPanel() override;
  CSeqPanel(const CSeqPanel&) = delete;
  CSeqPanel& operator=(const CSeqPanel&) = delete;

  // Makes the window (a child of parent, or top-level without one) with the panel as its handler.
  bool Create(const CRect& rect, Window* parent = nullptr);
  void DestroyWindow();
  Window* GetWindow() const { return m_window; }
  // Attaches the panel to a sequencer (null detaches); the sequencer then notifies it.
  void AttachSequencer(CSequencer* sequencer);
  CSequencer* GetSequencer() const { return m_sequencer; }

  bool Layout();
  bool ClampScroll();
  bool ClampScroll(float horizontal, float vertical);
  bool UpdateLoopMarkers();
  bool UpdatePlayhead();
  void Paint(Gdiplus::Graphics* g, bool partial);
  void PaintTracks(Gdiplus::Graphics* g);
  void PaintOverlay(Gdiplus::Graphics* g, const Gdiplus::Rect* rect);
  // Repaints the window now when it is visible.
  void RedrawNow();

  // ISeqPanelEvents
  void OnTrackAdded(ISeqIO* io) override;
  void OnTrackRemoved(ISeqIO* io) override;
  void OnTrackNameChanged(ISeqIO* io) override;

  // Grid
  double GetGridStep(int32_t id) const { return SeqGridStep(GetGridSettings(), id); }
  int32_t FindGridStep(bool barMode, float minPixels) const { return SeqFindGridStep(GetGridSettings(), barMode, minPixels); }
  double SnapBeat(double beat, int32_t mode, int32_t id) const { return SeqSnapBeat(GetGridSettings(), beat, mode, id); }
  SeqGridSettings GetGridSettings() const;

  // Beats and window x.
  float BeatToX(double beat) const;
  double XToBeat(float x) const;

  // State read and written by the window.
  float GetHeaderWidth() const { return m_headerWidth; }
  void SetHeaderWidth(float width) { m_headerWidth = width; }
  float GetPixelsPerBeat() const { return m_pixelsPerBeat; }
  void SetPixelsPerBeat(float ppb) { m_pixelsPerBeat = ppb; }
  float GetTrackHeight() const { return m_trackHeight; }
  void SetTrackHeight(float height) { m_trackHeight = height; }
  float GetScrollX() const { return m_scrollX; }
  float GetScrollY() const { return m_scrollY; }
  int32_t GetTimeMode() const { return m_timeMode; }
  void SetTimeMode(int32_t mode) { m_timeMode = mode; }
  int32_t GetSnapGrid() const { return m_snapGrid; }
  void SetSnapGrid(int32_t id) { m_snapGrid = id; }
  bool IsSnapOn() const { return m_snapOn != 0; }
  void SetSnapOn(bool on) { m_snapOn = on ? 1 : 0; }
  CSeqTrack* GetSelectedTrack() const { return m_selectedTrack; }
  void SetSelectedTrack(CSeqTrack* track) { m_selectedTrack = track; }
  int32_t GetDragMode() const { return m_dragMode; }
  void SetDragMode(int32_t mode) { m_dragMode = mode; }
  void SetRubberBand(const Gdiplus::RectF& rect, int32_t selectionTarget) {
    m_rubberBand = rect;
    m_selectionTarget = selectionTarget;
  }
  void SetCutHighlight(const Gdiplus::RectF& rect) { m_cutHighlight = rect; }

  CGOSeqControlBar& GetControlBar() { return m_controlBar; }
  CGOSeqTimeline& GetTimeline() { return m_timeline; }
  CGOSeqMarker& GetPlayhead() { return m_playhead; }
  CGOSeqMarker& GetLoopStart() { return m_loopStart; }
  CGOSeqMarker& GetLoopEnd() { return m_loopEnd; }
  COffscreenBuffer& GetTrackBuffer() { return m_trackBuffer; }
  COffscreenBuffer& GetOverlayBuffer() { return m_overlayBuffer; }
  // Areas to render again at the next Paint (an empty rectangle adds nothing).
  void AddTrackDirty(const Gdiplus::Rect& rect);
  void AddOverlayDirty(const Gdiplus::Rect& rect);
  const Gdiplus::Rect& GetTrackDirty() const { return m_trackDirty; }
  const Gdiplus::Rect& GetOverlayDirty() const { return m_overlayDirty; }

  // IWindowHandler
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;

 private:
  Gdiplus::RectF ClientRectF() const;
  void SendTracksChanged();
  void ResizeBuffers();
  void ReleaseBuffers();
  // True while the sequencer's engine is being destroyed.
  bool IsEngineClosing() const;

  Window* m_window = nullptr;
  CSequencer* m_sequencer = nullptr;
  float m_headerWidth = 150.0f;
  CGOSeqControlBar m_controlBar;
  CGOSeqTimeline m_timeline;
  CGOSeqMarker m_playhead{CGOSeqMarker::kPlayhead};
  CGOSeqMarker m_loopStart{CGOSeqMarker::kLoopStart};
  CGOSeqMarker m_loopEnd{CGOSeqMarker::kLoopEnd};
  float m_pixelsPerBeat = 20.0f;
  float m_trackHeight = 60.0f;
  float m_scrollX = 0.0f;
  float m_scrollY = 0.0f;
  int32_t m_timeMode = 1;
  int32_t m_snapGrid = SGI_Beat;
  uint8_t m_snapOn = 1;
  COffscreenBuffer m_trackBuffer;
  COffscreenBuffer m_overlayBuffer;
  // The graphics of each buffer while it holds content (null after a release or resize).
  Gdiplus::Graphics* m_trackGraphics = nullptr;
  Gdiplus::Graphics* m_overlayGraphics = nullptr;
  Gdiplus::Rect m_trackDirty;
  Gdiplus::Rect m_overlayDirty;
  CSeqTrack* m_selectedTrack = nullptr;
  int32_t m_dragMode = 0;
  Gdiplus::RectF m_rubberBand;
  int32_t m_selectionTarget = 0;
  Gdiplus::RectF m_cutHighlight;
};
