// The window side of sequencer tracks and clips: the row rectangle and its header controls, the
// row with its grid, clips and mute overlay, a record track's clip in progress, and the clips'
// rectangles, colours, frames, name strips and waveforms.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "audio/sequencer/SeqClip.h"
#include "audio/sequencer/SeqGrid.h"
#include "audio/sequencer/SeqHeader.h"
#include "audio/sequencer/SeqPanel.h"
#include "audio/sequencer/SeqPanelDrawing.h"
#include "audio/sequencer/SeqSharedWave.h"
#include "audio/sequencer/SeqTrack.h"
#include "audio/sequencer/Sequencer.h"
#include "theme/drawing/DrawingMath.h"
#include "theme/drawing/DrawingScopes.h"
#include "theme/drawing/DrawingShapes.h"
#include "theme/drawing/DrawingText.h"
#include "theme/themes/ThemeFont.h"

using namespace Gdiplus;
using seqdraw::Fill;
using seqdraw::HLine;
using seqdraw::UiColour;
using seqdraw::VLine;

namespace {

enum SeqRowColour : UiThemeId {
  kTrackBackground = 41,
  kTrackActiveBackground = 42,
  kTrackBorderBottom = 43,
  kTrackGridMainLine = 44,
  kTrackGridSubLine = 45,
  kTrackMuteOverlay = 46,
  // First of a run of consecutive ids: CSeqClip::GetColours adds an index from 0 to 10, which
  // gives 111 to 121.
  kClipColour1 = 111,
};

constexpr int32_t kSeqClipColourCount = 11;
// Rows taller than this give their clips a name strip of kSeqStripHeight pixels.
constexpr float kSeqStripMinRowHeight = 42.0f;
constexpr float kSeqStripHeight = 12.0f;
constexpr float kSeqClipMaxCorner = 12.0f;
constexpr float kSeqClipTinySize = 1.1920929e-7f;
constexpr ThemeFontRole kClipNameFontRole = 58;
constexpr float kClipNameFontSize = 10.0f;

// The sequencer window a track or clip is drawn in, or null.
CSeqPanel* SeqPanelOf(CSequencer* sequencer) { return sequencer ? sequencer->GetPanel() : nullptr; }

}  // namespace

// ---- Tracks

CGOSeqTrackControls* CSeqTrack::GetControls() {
  // Made on first use, so a track that is never shown in a window needs no controls.
  if (!m_controls) m_controls = std::make_shared<CGOSeqTrackControls>(this);
  return m_controls.get();
}

bool CSeqTrack::SetRect(const RectF& rect) {
  bool changed = !m_rect.Equals(rect);
  m_rect = rect;
  if (CSeqPanel* panel = SeqPanelOf(GetSequencer())) {
    // The |= does not short-circuit, so the controls are laid out even when the row rectangle has
    // already changed. Without a panel there is no header width, and they keep their old place.
    changed |= GetControls()->SetRect(RectF(rect.X, rect.Y, panel->GetHeaderWidth(), rect.Height));
  }
  return changed;
}

bool CSeqTrack::IsSelected() {
  CSeqPanel* panel = SeqPanelOf(GetSequencer());
  return panel && panel->GetSelectedTrack() == this;
}

std::array<ARGB, 5> CSeqTrack::GetColours() {
  return {UiColour(IsSelected() ? kTrackActiveBackground : kTrackBackground), UiColour(kTrackBorderBottom),
          UiColour(kTrackGridMainLine), UiColour(kTrackGridSubLine), UiColour(kTrackMuteOverlay)};
}

void CSeqTrack::Draw(Graphics& g) {
  if (!IsVisible()) return;
  const std::array<ARGB, 5> colours = GetColours();
  CGOSeqTrackControls* controls = GetControls();
  if (controls->IsVisible()) controls->Draw(&g, 1.0f, PointF());

  const float left = controls->GetRect().GetRight();
  RectF area(left, m_rect.Y, m_rect.GetRight() - left, m_rect.Height);
  // The border takes the bottom pixel of the row and the area shrinks by it: a row at Y 100 with
  // height 50 gets its line at 149 and its content from 100 to 149.
  HLine(&g, area.X, area.GetBottom() - 1.0f, area.Width, colours[1]);
  area.Height -= 1.0f;
  Fill(&g, area, colours[0]);

  // Keeps clips that begin left of the visible range from painting over the header controls.
  CClipScope clip(&g, area, CombineModeIntersect);
  if (CSeqPanel* panel = SeqPanelOf(GetSequencer())) {
    SeqGridIterator grid(panel->GetGridSettings(), panel->XToBeat(area.X), panel->XToBeat(area.GetRight()));
    while (grid.Next(true)) {
      // Rounded down to a whole pixel so that the grid lines stay sharp.
      VLine(&g, std::floor(panel->BeatToX(grid.Beat())), area.Y, area.Height, grid.IsMinor() ? colours[3] : colours[2]);
    }
  }
  // Unselected clips from the last to the first, then the selected ones on top.
  std::vector<CSeqClip*> selected;
  // Drawn from last to first, so where unselected clips overlap, the earlier one lies on top.
  for (auto it = m_clips.rbegin(); it != m_clips.rend(); ++it) {
    if ((*it)->IsSelected()) {
      selected.push_back(*it);
    } else {
      (*it)->Draw(g);
    }
  }
  for (CSeqClip* c : selected) c->Draw(g);
  // Comes last so that it covers the grid and the clips alike.
  if (m_state == kMuted) Fill(&g, area, colours[4]);
}

void CSeqTrack::DrawOverlay(Graphics& g) {
  auto* recorder = dynamic_cast<CSeqTrackStreamSchToSeq*>(this);
  CSequencer* sequencer = GetSequencer();
  if (!recorder || !sequencer) return;
  // RecordTracks creates, extends and finishes this clip under the same mutex, so the clip cannot
  // be deleted or moved to the list while it is drawn.
  std::lock_guard<CMutex> lock(sequencer->GetMutex());
  if (CSeqClip* clip = recorder->GetClipInProgress()) clip->Draw(g);
}

// ---- Clips

RectF CSeqClip::GetRect() {
  CSequencer* sequencer = GetSequencer();
  CSeqPanel* panel = SeqPanelOf(sequencer);
  // A null sequencer also gives a null panel, so this one test covers both.
  if (!panel || !m_track) return RectF();
  const RectF row = m_track->GetRect();
  const float ppb = panel->GetPixelsPerBeat();
  // The clip leaves one pixel above and three below, the last of them the row's border: a row at Y
  // 100 with height 50 gives 101 to 147. Four beats at 25 pixels per beat are 100 pixels wide.
  return RectF(panel->BeatToX(GetPosition()), row.Y + 1.0f,
               float(GetLengthBeats(sequencer->GetSamplesPerBeat()) * double(ppb)), row.Height - 4.0f);
}

RectF CSeqClip::GetContentRect() {
  RectF r = GetRect();
  // Tests the row's height, not the clip's, and must match the test in Draw, or the waveform would
  // run under the strip or leave a gap. In a row 50 high the clip is 46 high and its content 34.
  if (m_track && m_track->GetRect().Height > kSeqStripMinRowHeight) {
    r.Y += kSeqStripHeight;
    r.Height -= kSeqStripHeight;
  }
  return r;
}

std::array<ARGB, 5> CSeqClip::GetColours() {
  // Stored indices outside the palette take its nearest colour.
  const ARGB base = UiColour(kClipColour1 + std::clamp(m_colourIndex, 0, kSeqClipColourCount - 1));
  // The same colour with zero alpha. Blending from it changes only the opacity, where blending
  // from plain zero would also darken the colour.
  const ARGB clear = base & 0x00FFFFFFu;
  // In order: the fill, the outline (opaque white when selected), the name strip, the name's text
  // and the line under the strip. Draw picks them by index.
  return {InterpolateColor(clear, base, 0.2f), IsSelected() ? 0xFFFFFFFFu : InterpolateColor(clear, base, 0.5f),
          InterpolateColor(clear, base, 0.4f), 0xA0000000u, InterpolateColor(clear, base, 0.5f)};
}

void CSeqClip::Draw(Graphics& g) {
  const RectF r = GetRect();
  const std::array<ARGB, 5> colours = GetColours();
  // A quarter of the shorter side, up to the maximum: 11.5 for a clip of 100 by 46, 12 for one of
  // 200 by 60. A clip of no width gets 0.
  const float corner = std::min(std::min(r.Width, r.Height) / 4.0f, kSeqClipMaxCorner);
  GraphicsPath path;
  AddRoundRectPath(&path, r, corner, false);
  {
    CGraphicsQualityScope quality(&g, false);
    SolidBrush brush{Color(colours[0])};
    g.FillPath(&brush, &path);
  }
  {
    // Cuts the strip and the content to the rounded shape. The scope ends before the outline is
    // drawn, as the clip would cut off the outer half of the pen.
    CClipScope clip(&g, &path, CombineModeIntersect);
    if (m_track && m_track->GetRect().Height > kSeqStripMinRowHeight && r.Width > kSeqClipTinySize) {
      Fill(&g, RectF(r.X, r.Y, r.Width, kSeqStripHeight), colours[2]);
      // The font belongs to this block, which deletes it after use; without one the strip stays
      // unlabelled.
      if (Font* font = CreateThemeFont(kClipNameFontRole, kClipNameFontSize)) {
        DrawTextInRect(&g, RectF(r.X + 3.0f, r.Y, r.Width - 6.0f, kSeqStripHeight), m_name, font, colours[3], 0, 1, false);
        delete font;
      }
      HLine(&g, r.X, r.Y + kSeqStripHeight, r.Width, colours[4]);
    }
    DrawContent(g);
  }
  CGraphicsQualityScope quality(&g, false);
  Pen pen(Color(colours[1]), 1.0f);
  g.DrawPath(&pen, &path);
}

void CSeqClip::DrawContent(Graphics& g) {
  const RectF c = GetContentRect();
  CClipScope clip(&g, c, CombineModeIntersect);
  // A clip in progress shows its frame and name but no centre line or waveform.
  if (IsRecording()) return;
  {
    CGraphicsQualityScope quality(&g, false);
    Pen pen(Color(0xFF000000u), 1.0f);
    const float middle = c.Y + c.Height / 2.0f;
    g.DrawLine(&pen, c.X, middle, c.GetRight(), middle);
  }
  CSequencer* sequencer = GetSequencer();
  auto* wave = dynamic_cast<CSeqSharedWave*>(m_media);
  if (!sequencer || !wave) return;
  Bitmap* picture = wave->GetWaveform();
  if (!picture) return;
  const double s = sequencer->GetSamplesPerBeat();
  const double mediaSamples = GetMediaLength().GetSamples(s);
  const double clipSamples = GetLengthSamples(s);
  const double offsetSamples = s * GetOffset();
  // The picture spans the whole media, the clip only a part of it. With 96000 media samples, an
  // offset of 24000 and a clip of 96000, 72000 are left to show; a picture 800 wide is then read
  // from 200 for 600, and fills 75 of 100 content pixels.
  const double shown = std::min(clipSamples, mediaSamples - offsetSamples);
  // Written as negated comparisons so that NaN is refused too; the divisions below need both
  // lengths above zero.
  if (!(shown > 0.0) || !(mediaSamples > 0.0) || !(clipSamples > 0.0)) return;
  const double width = double(picture->GetWidth());
  const RectF dest(c.X, c.Y, float(double(c.Width) / clipSamples * shown), c.Height);
  CInterpolationScope interpolation(&g, InterpolationModeHighQuality);
  g.DrawImage(picture, dest, float(width / mediaSamples * offsetSamples), 0.0f, float(width / mediaSamples * shown),
              float(picture->GetHeight()), UnitPixel);
}
