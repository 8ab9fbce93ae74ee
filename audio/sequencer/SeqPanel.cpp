/*
 * Lays out, scrolls and paints the sequencer window through two stacked offscreen buffers. Layout
 * places the rows, and ClampScroll derives the vertical limit from those positions, so it runs
 * after Layout. Changes are gathered as dirty rectangles. Paint brings the track buffer up to date
 * first and hands its dirty area to the overlay, which starts from a copy of the tracks, adds the
 * moving parts and goes to the window. The sequencer's track list is walked under its mutex.
 */
#include "audio/sequencer/SeqPanel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "audio/sequencer/SeqHeader.h"
#include "audio/sequencer/SeqPanelDrawing.h"
#include "audio/sequencer/SeqTrack.h"
#include "engine/core/EngineServices.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/ui/window/Application.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"

using namespace Gdiplus;
using seqdraw::Fill;
using seqdraw::UiColour;

namespace {

enum SeqPanelColour : UiThemeId {
  kSelectionSharp = 4,
  kSelectionUnsharp = 5,
  kCutClip = 6,
  kEditorBackground = 40,
};

// Widths below this count as nothing (the cut highlight).
constexpr float kSeqPanelTinySize = 1.1920929e-7f;

// The smallest integer rectangle holding r.
Rect SeqOuterRect(const RectF& r) {
  // Rounding outward keeps partly covered pixels inside: a span from 10.4 to 20.2 gives left 10
  // and width 11.
  const int left = int(std::floor(r.X));
  const int top = int(std::floor(r.Y));
  return Rect(left, top, int(std::ceil(r.GetRight())) - left, int(std::ceil(r.GetBottom())) - top);
}

bool IsSeqRectEmpty(const Rect& r) { return r.Width <= 0 || r.Height <= 0; }

}  // namespace

CSeqPanel::CSeqPanel() = default;

CSeqPanel::~CSeqPanel() {
  // Detaching first keeps a sequencer that still names this panel from holding a pointer to it.
  AttachSequencer(nullptr);
  DestroyWindow();
}

bool CSeqPanel::Create(const CRect& rect, Window* parent) {
  DestroyWindow();
  WindowCreateParams params;
  params.title = "Sequencer";
  params.rect = rect;
  params.parent = parent;
  m_window = Window::Create(params, this);
  if (!m_window) return false;
  ResizeBuffers();
  Layout();
  ClampScroll();
  return true;
}

void CSeqPanel::DestroyWindow() {
  if (m_window && Window::IsWindow(m_window)) {
    Window* w = m_window;
    // Cleared before Destroy, so a WM_DESTROY arriving in OnMessage no longer matches and the
    // buffers are released once, below.
    m_window = nullptr;
    w->Destroy();
  }
  m_window = nullptr;
  ReleaseBuffers();
}

void CSeqPanel::ReleaseBuffers() {
  m_trackBuffer.Release();
  m_overlayBuffer.Release();
  // Null graphics make the next Paint render the buffer in full, whatever the dirty rectangles
  // hold.
  m_trackGraphics = nullptr;
  m_overlayGraphics = nullptr;
}

void CSeqPanel::AttachSequencer(CSequencer* sequencer) {
  if (m_sequencer == sequencer) return;
  // If another panel has since been registered with the old sequencer, its registration is left
  // alone.
  if (m_sequencer && m_sequencer->GetPanel() == this) m_sequencer->SetPanel(nullptr, nullptr);
  m_sequencer = sequencer;
  // The selection points at a track of the former sequencer.
  m_selectedTrack = nullptr;
  if (m_sequencer) m_sequencer->SetPanel(this, this);
  Layout();
  ClampScroll();
  // Asks for a full render even if Layout found nothing moved, since the content comes from
  // another sequencer.
  AddTrackDirty(SeqOuterRect(ClientRectF()));
}

SeqGridSettings CSeqPanel::GetGridSettings() const {
  SeqGridSettings s;
  s.pixelsPerBeat = m_pixelsPerBeat;
  if (m_sequencer) m_sequencer->GetTimeSignature(&s.numerator, &s.denominator);
  s.timeMode = m_timeMode;
  s.snapGrid = m_snapGrid;
  s.snapOn = m_snapOn != 0;
  return s;
}

float CSeqPanel::BeatToX(double beat) const {
  // The scroll is in beats. With 20 pixels per beat, a header of 150 and a scroll of 2, beat 5
  // lies at (5 - 2) * 20 + 150 = 210; XToBeat turns 210 back into 5.
  return float((beat - double(m_scrollX)) * double(m_pixelsPerBeat) + double(m_headerWidth));
}

double CSeqPanel::XToBeat(float x) const {
  // A zero scale cannot be divided by, so every x maps to the left edge of the view.
  if (m_pixelsPerBeat == 0.0f) return m_scrollX;
  return double(x - m_headerWidth) / double(m_pixelsPerBeat) + double(m_scrollX);
}

RectF CSeqPanel::ClientRectF() const {
  if (!m_window) return RectF();
  const CRect c = m_window->GetClientRect();
  return RectF(float(c.left), float(c.top), float(c.Width()), float(c.Height()));
}

bool CSeqPanel::Layout() {
  const RectF c = ClientRectF();
  bool changed = m_controlBar.SetRect(RectF(c.X, c.Y, c.Width, kControlBarHeight));
  m_timeline.SetHeaderWidth(m_headerWidth);
  changed |= m_timeline.SetRect(RectF(c.X, c.Y + kControlBarHeight, c.Width, kTimelineHeight));

  const float areaTop = c.Y + kControlBarHeight + kTimelineHeight;
  const float areaHeight = c.Height - kControlBarHeight - kTimelineHeight;
  // Without a sequencer the markers reach down to the bottom of the track area; otherwise y ends
  // at the bottom of the last row.
  float y = areaTop + areaHeight;
  if (m_sequencer) {
    std::lock_guard<CMutex> lock(m_sequencer->GetMutex());
    // The vertical scroll counts track heights, not pixels: 1.5 at a height of 60 shifts the rows
    // up by 90.
    y = areaTop - m_scrollY * m_trackHeight;
    for (ISeqIO* io : m_sequencer->GetTracks()) {
      CSeqTrack* track = io ? io->GetTrack() : nullptr;
      if (!track) continue;
      // Whole-pixel heights with a floor: a factor of 0.2 at a track height of 60 gives 12, raised
      // to 16.
      const float height = std::max(kMinRowHeight, std::round(track->GetHeightFactor() * m_trackHeight));
      // A row that only touches an edge of the area counts as hidden.
      const bool visible = y < areaTop + areaHeight && y + height > areaTop;
      if (track->IsVisible() != visible) {
        track->SetVisible(visible);
        changed = true;
      }
      changed |= track->SetRect(RectF(c.X, y, c.Width, height));
      y += height;
    }
  }
  const float markerTop = areaTop - kTimelineHeight;
  // The markers start at the top of the timeline and stop one pixel above y. In a client starting
  // at 0, two unscrolled rows of 60 end at 166, so the height is 166 - 30 - 1 = 135.
  const float markerHeight = y - markerTop - 1.0f;
  for (CGOSeqMarker* marker : {&m_loopStart, &m_loopEnd, &m_playhead}) changed |= marker->SetSpan(markerTop, markerHeight);

  if (changed) {
    UpdateLoopMarkers();
    UpdatePlayhead();
    AddTrackDirty(SeqOuterRect(c));
  }
  return changed;
}

bool CSeqPanel::ClampScroll() { return ClampScroll(m_scrollX, m_scrollY); }

bool CSeqPanel::ClampScroll(float horizontal, float vertical) {
  float maxVertical = 0.0f;
  if (m_sequencer && m_trackHeight > 0.0f) {
    std::lock_guard<CMutex> lock(m_sequencer->GetMutex());
    const CSeqTrack* first = nullptr;
    const CSeqTrack* last = nullptr;
    for (ISeqIO* io : m_sequencer->GetTracks()) {
      if (!io || !io->GetTrack()) continue;
      if (!first) first = io->GetTrack();
      last = io->GetTrack();
    }
    // The limit puts the last row at the top of the area: row tops at 46, 106 and 166 with a
    // height of 60 give 2. The current scroll cancels out in the difference. Without tracks the
    // limit stays 0.
    if (first) maxVertical = (last->GetRect().Y - first->GetRect().Y) / m_trackHeight;
  }
  horizontal = std::clamp(horizontal, 0.0f, FLT_MAX);
  vertical = std::clamp(vertical, 0.0f, std::max(0.0f, maxVertical));
  const bool changed = horizontal != m_scrollX || vertical != m_scrollY;
  // Only the numbers change here; the rows take up a new vertical scroll at the next Layout.
  m_scrollX = horizontal;
  m_scrollY = vertical;
  return changed;
}

bool CSeqPanel::UpdateLoopMarkers() {
  bool valid = false, on = false;
  double startBeats = 0.0, endBeats = 0.0;
  if (m_sequencer) {
    valid = m_sequencer->IsLoopValid();
    on = m_sequencer->IsLoopOn();
    startBeats = m_sequencer->GetLoopStartBeats();
    endBeats = m_sequencer->GetLoopEndBeats();
  }
  bool changed = false;
  const std::pair<CGOSeqMarker*, double> markers[2] = {{&m_loopStart, startBeats}, {&m_loopEnd, endBeats}};
  for (const auto& [marker, beats] : markers) {
    changed |= marker->SetVisible(valid);
    changed |= marker->SetDisabled(!on);
    // A marker is moved even while the loop is invalid, so it is in place once shown, but a hidden
    // move does not count as a change.
    const bool moved = marker->CentreAt(std::round(BeatToX(beats)));
    changed |= moved && valid;
  }
  return changed;
}

bool CSeqPanel::UpdatePlayhead() {
  const double position = m_sequencer ? m_sequencer->GetPositionBeats() : 0.0;
  const RectF before = m_playhead.GetRect();
  // Flooring holds the playhead to whole pixels: at 20 pixels per beat and a header of 150,
  // unscrolled, beats 1.00 and 1.04 both give 170.
  if (!m_playhead.CentreAt(std::floor(BeatToX(position)))) return false;
  // Covers the old place as well as the new one, so the old line is erased. Only the overlay is
  // marked, which spares rendering the tracks.
  RectF both = UnionRectF(before, m_playhead.GetRect());
  both.Inflate(1.0f, 1.0f);
  AddOverlayDirty(SeqOuterRect(both));
  return true;
}

void CSeqPanel::AddTrackDirty(const Rect& rect) {
  // With nothing pending the new rectangle replaces the empty one, so that an empty rectangle at
  // the origin cannot stretch the area.
  if (!IsSeqRectEmpty(rect)) m_trackDirty = IsSeqRectEmpty(m_trackDirty) ? rect : UnionRect(m_trackDirty, rect);
}

void CSeqPanel::AddOverlayDirty(const Rect& rect) {
  if (!IsSeqRectEmpty(rect)) m_overlayDirty = IsSeqRectEmpty(m_overlayDirty) ? rect : UnionRect(m_overlayDirty, rect);
}

void CSeqPanel::ResizeBuffers() {
  const RectF c = ClientRectF();
  // An unchanged size keeps the buffers and their content.
  if (int(c.Width) == m_trackBuffer.GetWidth() && int(c.Height) == m_trackBuffer.GetHeight()) return;
  ReleaseBuffers();
  m_trackBuffer.SetSize(int(c.Width), int(c.Height));
  m_overlayBuffer.SetSize(int(c.Width), int(c.Height));
}

void CSeqPanel::Paint(Graphics* g, bool partial) {
  if (m_trackGraphics) {
    const Rect dirty = m_trackDirty;
    // Cleared before painting, so an area added while the tracks are drawn is kept for the next
    // Paint.
    m_trackDirty = Rect();
    if (!IsSeqRectEmpty(dirty)) {
      // The dirty area decides whether to render, not how much: PaintTracks draws the whole
      // client.
      PaintTracks(m_trackGraphics);
      m_trackBuffer.DropCachedBitmap();
      // The overlay holds a copy of the tracks, so it must be composed again wherever they
      // changed.
      AddOverlayDirty(dirty);
    }
  } else {
    m_trackDirty = Rect();
    m_trackGraphics = m_trackBuffer.GetGraphics();
    // The pointer stays null on failure, so the next Paint tries again.
    if (!m_trackGraphics) return;
    PaintTracks(m_trackGraphics);
    // Every pixel of the old overlay is out of date now; releasing it forces the full composition
    // below.
    m_overlayBuffer.Release();
    m_overlayGraphics = nullptr;
  }

  if (m_overlayGraphics) {
    const Rect dirty = m_overlayDirty;
    m_overlayDirty = Rect();
    if (!IsSeqRectEmpty(dirty)) {
      PaintOverlay(m_overlayGraphics, &dirty);
      m_overlayBuffer.DropCachedBitmap();
      m_overlayBuffer.DrawTo(g, partial ? &dirty : nullptr);
    } else if (!partial) {
      // A full paint copies the buffer even when nothing is dirty, while a partial one then draws
      // nothing.
      m_overlayBuffer.DrawTo(g);
    }
  } else {
    m_overlayDirty = Rect();
    m_overlayGraphics = m_overlayBuffer.GetGraphics();
    if (!m_overlayGraphics) return;
    PaintOverlay(m_overlayGraphics, nullptr);
    m_overlayBuffer.DrawTo(g);
  }
}

void CSeqPanel::PaintTracks(Graphics* g) {
  const RectF c = ClientRectF();
  if (m_controlBar.IsVisible()) {
    if (m_sequencer) {
      int32_t n = 4, d = 4;
      m_sequencer->GetTimeSignature(&n, &d);
      // The fields take their values when the tracks are rendered, so a new tempo or signature
      // appears only after the track buffer has been marked dirty or released.
      m_controlBar.GetTimeSigField().SetSignature(n, d);
      CString tempo;
      tempo.Format("%.2f", m_sequencer->GetTempo());
      m_controlBar.GetTempoField().SetValueText(tempo);
    }
    m_controlBar.Draw(g, 1.0f, PointF());
  }
  if (m_timeline.IsVisible()) m_timeline.Draw(g, 1.0f, PointF());

  const float areaTop = c.Y + kControlBarHeight + kTimelineHeight;
  const RectF area(c.X, areaTop, c.Width, c.Height - kControlBarHeight - kTimelineHeight);
  {
    // Keeps a row scrolled partly above the area from painting over the timeline.
    CClipScope clip(g, area, CombineModeIntersect);
    float below = areaTop;
    if (m_sequencer) {
      std::lock_guard<CMutex> lock(m_sequencer->GetMutex());
      bool any = false;
      for (ISeqIO* io : m_sequencer->GetTracks()) {
        CSeqTrack* track = io ? io->GetTrack() : nullptr;
        if (!track) continue;
        track->Draw(*g);
        below = track->GetRect().GetBottom();
        any = true;
      }
      if (!any) below = areaTop;
    }
    const float rest = area.GetBottom() - below;
    if (rest > 0.0f) Fill(g, RectF(c.X, below, c.Width, rest), UiColour(kEditorBackground));
  }
  // Includes the timeline but not the headers, so a loop marker scrolled off to the left does not
  // cross them.
  CClipScope clip(g, RectF(c.X + m_headerWidth, areaTop - kTimelineHeight, c.Width - m_headerWidth,
                           c.Height - kControlBarHeight),
                  CombineModeIntersect);
  if (m_loopStart.IsVisible()) m_loopStart.Draw(g, 1.0f, PointF());
  if (m_loopEnd.IsVisible()) m_loopEnd.Draw(g, 1.0f, PointF());
}

void CSeqPanel::PaintOverlay(Graphics* g, const Rect* rect) {
  // Copying the tracks first wipes the previous playhead, meters and rubber band.
  m_trackBuffer.DrawTo(g, rect);
  std::unique_ptr<CClipScope> part;
  // Held by pointer so that the optional clip lasts to the end of the function and bounds the
  // narrower clips below.
  if (rect) part = std::make_unique<CClipScope>(g, *rect, CombineModeIntersect);

  const RectF c = ClientRectF();
  const float areaTop = c.Y + kControlBarHeight + kTimelineHeight;
  const RectF clipArea(c.X + m_headerWidth, areaTop, c.Width - m_headerWidth, c.Height - kControlBarHeight - kTimelineHeight);
  {
    CClipScope clip(g, RectF(c.X + m_headerWidth, areaTop - kTimelineHeight, c.Width - m_headerWidth,
                             c.Height - kControlBarHeight),
                    CombineModeIntersect);
    if (m_playhead.IsVisible()) m_playhead.Draw(g, 1.0f, PointF());
  }
  if (m_sequencer) {
    std::lock_guard<CMutex> lock(m_sequencer->GetMutex());
    bool any = false;
    for (ISeqIO* io : m_sequencer->GetTracks()) {
      CSeqTrack* track = io ? io->GetTrack() : nullptr;
      if (!track) continue;
      any = true;
      if (track->IsVisible()) track->DrawOverlay(*g);
    }
    if (any) {
      // Limits the meters to the header column below the timeline; the mutex taken above is still
      // held for this second walk.
      CClipScope clip(g, RectF(c.X, areaTop, m_headerWidth, c.Height - kControlBarHeight - kTimelineHeight),
                      CombineModeIntersect);
      for (ISeqIO* io : m_sequencer->GetTracks()) {
        CSeqTrack* track = io ? io->GetTrack() : nullptr;
        if (track && track->IsVisible()) track->GetControls()->GetMeter().Draw(g, 1.0f, PointF());
      }
    }
  }
  if (m_dragMode == kDragRubberBand) {
    CClipScope clip(g, clipArea, CombineModeIntersect);
    const bool sharp = m_selectionTarget >= 0;
    Pen pen(Color(UiColour(sharp ? kSelectionSharp : kSelectionUnsharp)), 1.0f);
    static const REAL kSharpDashes[2] = {4.0f, 2.0f};
    static const REAL kUnsharpDashes[4] = {3.0f, 2.0f, 3.0f, 4.0f};
    if (sharp) {
      pen.SetDashPattern(kSharpDashes, 2);
    } else {
      pen.SetDashPattern(kUnsharpDashes, 4);
    }
    // A band dragged left or up has a negative size: X 100 with width -40 becomes X 60 with width
    // 40.
    const RectF band = NormalizeRectF(m_rubberBand);
    g->DrawRectangle(&pen, band);
  }
  if (m_cutHighlight.Width > kSeqPanelTinySize && m_cutHighlight.Height > kSeqPanelTinySize) {
    CClipScope clip(g, clipArea, CombineModeIntersect);
    Fill(g, m_cutHighlight, UiColour(kCutClip));
  }
}

void CSeqPanel::RedrawNow() {
  // The window layer paints through the handler: the whole client is repainted from the buffers,
  // which render only their dirty parts.
  if (!m_window || !m_window->IsVisible()) return;
  m_window->Invalidate();
  m_window->UpdateWindow();
}

void CSeqPanel::SendTracksChanged() {
  // Without a main window the notice is dropped.
  if (Window* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, kSeqTracksChangedCommand, 0);
}

void CSeqPanel::OnTrackAdded(ISeqIO* io) {
  (void)io;
  Layout();
  ClampScroll();
  SendTracksChanged();
}

bool CSeqPanel::IsEngineClosing() const {
  CSynth* synth = m_sequencer ? m_sequencer->GetSynth() : nullptr;
  IEngineServices* engine = synth ? GetEngineServices(synth) : nullptr;
  // A missing sequencer, synth or engine counts as not closing.
  return engine && engine->IsClosing();
}

void CSeqPanel::OnTrackRemoved(ISeqIO* io) {
  if (IsEngineClosing()) {
    // During shutdown only the selection is dropped, with no layout and no message to the main
    // window.
    m_selectedTrack = nullptr;
    return;
  }
  // Compared by pointer, so that the selection does not outlive its track.
  if (io && m_selectedTrack == io->GetTrack()) m_selectedTrack = nullptr;
  Layout();
  ClampScroll();
  SendTracksChanged();
}

void CSeqPanel::OnTrackNameChanged(ISeqIO* io) {
  if (IsEngineClosing()) return;
  Layout();
  ClampScroll();
  // Lays out again with the scroll just clamped. If anything moved, releasing the buffers makes
  // the next Paint render it all.
  if (Layout()) {
    ReleaseBuffers();
  } else if (io && io->GetTrack()) {
    // The name is drawn into the track buffer: render its row again so the new name shows now.
    AddTrackDirty(SeqOuterRect(io->GetTrack()->GetRect()));
  }
  RedrawNow();
}

bool CSeqPanel::OnMessage(Window& window, const Message& message, LRESULT* result) {
  if (message.message == WM_DESTROY && &window == m_window) {
    // Destroyed with its parent: forget the window; the buffers go with it.
    m_window = nullptr;
    ReleaseBuffers();
    return false;
  }
  if (message.message == WM_SIZE && m_window) {
    // The buffers take the new size before Layout marks the new client area dirty.
    ResizeBuffers();
    Layout();
    ClampScroll();
    *result = 0;
    return true;
  }
  return false;
}

void CSeqPanel::OnPaint(Window& window, Graphics& graphics, const CRect& dirty) {
  (void)window, (void)dirty;
  // The dirty rectangle is not used: the whole client is copied.
  Paint(&graphics, false);
}
