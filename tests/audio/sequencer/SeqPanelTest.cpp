// The sequencer window's layout, scrolling limits, markers, two-buffer painting, notifications and
// the control bar and timeline layout, on a headless window.
#include <gtest/gtest.h>

#include "platform/ui/window/Application.h"
#include "tests/audio/sequencer/SeqPanelTestRig.h"

namespace {

using Gdiplus::ARGB;
using Gdiplus::Rect;
using Gdiplus::RectF;

constexpr uint64_t kSeqSamplesPerBeat = 22050;  // 120 bpm at 44100 Hz

TEST_F(SeqPanelTest, RowsTakeTheirHeightFactorWithASixteenPixelMinimum) {
  CSeqTrack* a = AddTrack(false, "", 1.0f)->GetTrack();
  CSeqTrack* b = AddTrack(false, "", 0.2f)->GetTrack();
  CSeqTrack* c = AddTrack(true, "", 2.0f)->GetTrack();
  panel->Layout();
  EXPECT_EQ(a->GetRect(), RectF(0, 46, kWidth, 60));
  EXPECT_EQ(b->GetRect(), RectF(0, 106, kWidth, 16));
  EXPECT_EQ(c->GetRect(), RectF(0, 122, kWidth, 120));
  EXPECT_TRUE(a->IsVisible() && b->IsVisible() && c->IsVisible());
  EXPECT_EQ(a->GetControls()->GetRect(), RectF(0, 46, 150, 60));
  EXPECT_EQ(a->GetControls()->GetMeter().GetRect(), RectF(129, 49, 16, 54));
  // Markers span from the timeline's top to one pixel above the last row's end.
  EXPECT_EQ(panel->GetPlayhead().GetRect().Y, 30.0f);
  EXPECT_EQ(panel->GetPlayhead().GetRect().Height, 242.0f - 30.0f - 1.0f);
  EXPECT_FALSE(panel->Layout());  // nothing changed

  // Scrolled down by 1.2 track heights the first row is out of sight, the second half visible.
  EXPECT_TRUE(panel->ClampScroll(0, 1.2f));
  EXPECT_TRUE(panel->Layout());
  EXPECT_FALSE(a->IsVisible());
  EXPECT_FLOAT_EQ(b->GetRect().Y, 34.0f);
  EXPECT_TRUE(b->IsVisible());
  EXPECT_TRUE(c->IsVisible());
}

TEST_F(SeqPanelTest, ClampScrollKeepsScrollWithinTheRows) {
  EXPECT_FALSE(panel->ClampScroll(0, 0));
  EXPECT_FALSE(panel->ClampScroll(-3, 5));  // without rows both clamp to 0
  AddTrack(false);
  AddTrack(false, "", 0.5f);
  AddTrack(false);
  panel->Layout();  // rows at 46, 106, 136: at most (136 - 46) / 60 = 1.5 track heights
  EXPECT_TRUE(panel->ClampScroll(-1, 7));
  EXPECT_EQ(panel->GetScrollX(), 0.0f);
  EXPECT_EQ(panel->GetScrollY(), 1.5f);
  EXPECT_TRUE(panel->ClampScroll(12.5f, 1.0f));
  EXPECT_EQ(panel->GetScrollX(), 12.5f);
  EXPECT_FALSE(panel->ClampScroll(12.5f, 1.0f));
}

TEST_F(SeqPanelTest, LoopMarkersFollowTheLoopAndHideOrDisable) {
  AddTrack(false);
  panel->Layout();
  const struct {
    double start, end;
    bool on;
    bool visible, disabled;
  } cases[] = {
      {1.5, 3.5, true, true, false},   // start at x 180, end at x 220 (between grid lines)
      {1.5, 3.5, false, true, true},   // loop off: shown, disabled
      {3.5, 3.5, true, false, false},  // end <= start: hidden
      {4.5, 2.5, false, false, true},
  };
  twtest::DrawingCase drawing;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "-" + std::to_string(c.end) + (c.on ? " on" : " off"));
    sequencer->SetLoop(uint64_t(c.start * kSeqSamplesPerBeat), uint64_t(c.end * kSeqSamplesPerBeat));
    sequencer->SetLoopOn(c.on);
    panel->UpdateLoopMarkers();
    EXPECT_EQ(panel->GetLoopStart().IsVisible(), c.visible);
    EXPECT_EQ(panel->GetLoopEnd().IsVisible(), c.visible);
    EXPECT_EQ(panel->GetLoopEnd().IsDisabled(), c.disabled);
    EXPECT_EQ(panel->GetLoopStart().GetRect().X, float(150 + 20 * c.start) - 5.5f);
    EXPECT_EQ(panel->GetLoopEnd().GetRect().X, float(150 + 20 * c.end) - 5.5f);
    Gdiplus::Bitmap* b = Snap(drawing, "loop");
    const ARGB expected = !c.visible ? 0xFFDCDCDCu : c.disabled ? 0xFFB4B4B4u : 0xFFE68C00u;
    EXPECT_PIXEL_NEAR(b, 150 + int(20 * c.start), 80, expected, 2);
  }
  // Moving a valid loop reports a change, moving a hidden one does not.
  sequencer->SetLoop(1 * kSeqSamplesPerBeat, 3 * kSeqSamplesPerBeat);
  panel->UpdateLoopMarkers();
  sequencer->SetLoop(2 * kSeqSamplesPerBeat, 3 * kSeqSamplesPerBeat);
  EXPECT_TRUE(panel->UpdateLoopMarkers());
  sequencer->SetLoop(5 * kSeqSamplesPerBeat, 3 * kSeqSamplesPerBeat);
  panel->UpdateLoopMarkers();
  sequencer->SetLoop(6 * kSeqSamplesPerBeat, 3 * kSeqSamplesPerBeat);
  EXPECT_FALSE(panel->UpdateLoopMarkers());
}

TEST_F(SeqPanelTest, PlayheadMoveDirtiesOldAndNewPlaceAndRepaintsOnlyThere) {
  AddTrack(false);
  panel->Layout();
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* first = drawing.NewBitmap("first", kWidth, kHeight);
  {
    Gdiplus::Graphics g(first);
    panel->Paint(&g, false);
  }
  EXPECT_PIXEL_NEAR(first, 150, 80, 0xFF6496DCu, 2);  // playhead line at beat 0
  EXPECT_FALSE(panel->UpdatePlayhead());
  EXPECT_EQ(panel->GetOverlayDirty(), Rect());

  sequencer->SetPosition(2 * kSeqSamplesPerBeat + kSeqSamplesPerBeat / 2);  // x = 200
  EXPECT_TRUE(panel->UpdatePlayhead());
  // Old marker 144.5 .. 155.5, new 194.5 .. 205.5, rows 30 .. 105: widened by one pixel.
  EXPECT_EQ(panel->GetOverlayDirty(), Rect(143, 29, 64, 77));

  Gdiplus::Bitmap* partial = drawing.NewBitmap("partial", kWidth, kHeight, 0xFF000000u);
  {
    Gdiplus::Graphics g(partial);
    panel->Paint(&g, true);
  }
  EXPECT_PIXEL_NEAR(partial, 200, 80, 0xFF6496DCu, 2);  // new playhead
  EXPECT_PIXEL_NEAR(partial, 150, 80, 0xFFDCDCDCu, 2);  // row background where it was
  EXPECT_PIXEL_NEAR(partial, 142, 80, 0xFF000000u, 0);  // outside the dirty rectangle: untouched
  EXPECT_PIXEL_NEAR(partial, 207, 80, 0xFF000000u, 0);
  EXPECT_EQ(panel->GetOverlayDirty(), Rect());
}

TEST_F(SeqPanelTest, RubberBandAndCutHighlightStayInTheClipArea) {
  AddTrack(false);
  panel->Layout();
  twtest::DrawingCase drawing;
  const struct {
    int target;
    bool greenish;  // the unsharp colour 5 has green in it, the sharp colour 4 none
  } cases[] = {{0, false}, {-1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    panel->SetDragMode(CSeqPanel::kDragRubberBand);
    panel->SetRubberBand(RectF(300, 95, -200, -40), c.target);  // normalised: (100, 55, 200, 40)
    panel->SetCutHighlight(RectF(100, 70, 150, 10));
    Gdiplus::Bitmap* b = Snap(drawing, "band");
    EXPECT_PIXEL_NEAR(b, 200, 75, 0xFFDC0000u, 2);  // cut highlight 6 in the clip area
    EXPECT_PIXEL_NEAR(b, 120, 75, 0xFFE6E6E6u, 2);  // not over the header
    int marked = 0, green = 0;
    for (int x = 160; x < 290; ++x) {
      for (int y = 54; y <= 56; ++y) {
        const Gdiplus::Color p = b->GetPixel(x, y);
        if (p.GetR() < 0xC0) ++marked;
        if (int(p.GetG()) - int(p.GetR()) > 10) ++green;
      }
    }
    EXPECT_GT(marked, 40);   // dashes along the top edge
    EXPECT_LT(marked, 130);  // with gaps
    EXPECT_EQ(green > 0, c.greenish);
    EXPECT_PIXEL_NEAR(b, 120, 55, 0xFFE6E6E6u, 2);  // the band is clipped at the header
  }
}

TEST_F(SeqPanelTest, PanelForgetsAWindowDestroyedWithItsParent) {
  IWindowHandler plain;
  WindowCreateParams params;
  params.rect = CRect(0, 0, 300, 200);
  Window* parent = Window::Create(params, &plain);
  ASSERT_TRUE(panel->Create(CRect(0, 0, 300, 200), parent));
  AddTrack(false);
  parent->Destroy();
  EXPECT_EQ(panel->GetWindow(), nullptr);
  panel->RedrawNow();  // nothing to paint, nothing fails
  ios.front()->Detach();
}

// An engine whose closing flag the test sets.
class SeqClosingSynth : public CSynth {
 public:
  bool IsClosing() const override { return closing || CSynth::IsClosing(); }
  bool closing = false;
};

class SeqCommandRecorder : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& message, LRESULT* result) override {
    if (message.message == WM_COMMAND) commands.push_back(UINT(message.wParam));
    *result = 0;
    return message.message == WM_COMMAND;
  }
  std::vector<UINT> commands;
};

TEST_F(SeqPanelTest, TrackNotificationsLayOutAndTellTheMainWindow) {
  // Without an application main window nothing is sent and nothing fails.
  CTestSeqIO* first = AddTrack(false);
  EXPECT_EQ(first->GetName(), CString("Track 1"));

  // The application object of the program's start-up, given a main window.
  CWinApp* app = AfxGetApp();
  ASSERT_NE(app, nullptr);
  SeqCommandRecorder recorder;
  WindowCreateParams params;
  params.rect = CRect(0, 0, 50, 50);
  app->m_pMainWnd = Window::Create(params, &recorder);
  CTestSeqIO* second = AddTrack(false, "", 0.5f);
  EXPECT_EQ(recorder.commands, std::vector<UINT>{kSeqTracksChangedCommand});
  EXPECT_EQ(second->GetTrack()->GetRect(), RectF(0, 106, kWidth, 30));  // laid out on arrival

  panel->SetSelectedTrack(second->GetTrack());
  panel->ClampScroll(0, 1);
  second->Detach();
  EXPECT_EQ(panel->GetSelectedTrack(), nullptr);
  EXPECT_EQ(panel->GetScrollY(), 0.0f);  // one row left: nothing to scroll
  EXPECT_EQ(recorder.commands.size(), 2u);

  // While an engine is being destroyed, removals only clear the selection.
  SeqClosingSynth closing;
  CSeqPanel other;
  other.AttachSequencer(dynamic_cast<CSequencer*>(closing.GetSequencer()));
  CTestSeqIO leaving(&closing, false);
  leaving.Attach();
  EXPECT_EQ(recorder.commands.size(), 3u);
  other.SetSelectedTrack(leaving.GetTrack());
  closing.closing = true;
  leaving.Detach();
  EXPECT_EQ(other.GetSelectedTrack(), nullptr);
  EXPECT_EQ(recorder.commands.size(), 3u);
  closing.closing = false;
  other.AttachSequencer(nullptr);
  app->m_pMainWnd->Destroy();
  app->m_pMainWnd = nullptr;
}

TEST_F(SeqPanelTest, NameChangeRepaintsTheRowTitle) {
  CTestSeqIO* io = AddTrack(false, "Bass");
  twtest::DrawingCase drawing;
  Snap(drawing, "before");
  // The window shows the new name at once, not at some later repaint.
  io->SetName("Lead");
  io->NotifyNameChanged();
  EXPECT_EQ(io->GetTrack()->GetControls()->GetTitle().GetText().GetText(), CString("Lead"));
  EXPECT_FALSE(panel->GetWindow()->HasDirtyArea());
}

TEST_F(SeqPanelTest, GridFollowsTheSequencersTimeSignature) {
  sequencer->SetTimeSignature(3, 4);
  EXPECT_DOUBLE_EQ(panel->GetGridStep(15), 0.75);
  EXPECT_DOUBLE_EQ(panel->GetGridStep(16), 1.0);
  EXPECT_DOUBLE_EQ(panel->GetGridStep(17), 3.0);
  panel->SetSnapOn(false);
  EXPECT_DOUBLE_EQ(panel->SnapBeat(2.6, SSM_Nearest, SGI_WindowSetting), 2.6);
  panel->SetSnapOn(true);
  panel->SetSnapGrid(SGI_Bar);
  EXPECT_DOUBLE_EQ(panel->SnapBeat(2.6, SSM_Nearest, SGI_WindowSetting), 3.0);
  panel->SetPixelsPerBeat(10);
  EXPECT_EQ(panel->FindGridStep(false, 16), 4);
}

TEST_F(SeqPanelTest, ControlBarAndTimelineLayout) {
  const struct {
    int width;
    float timeSigX, tempoX, groupX;
  } cases[] = {{800, 665, 550, 359}, {400, 265, 150, 68}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    panel->GetWindow()->Move(CRect(0, 0, c.width, kHeight));
    CGOSeqControlBar& bar = panel->GetControlBar();
    EXPECT_EQ(bar.GetRect(), RectF(0, 0, float(c.width), 30));
    EXPECT_EQ(bar.GetTimeSigField().GetRect(), RectF(c.timeSigX, 0, 115, 26));
    EXPECT_EQ(bar.GetTempoField().GetRect(), RectF(c.tempoX, 0, 95, 26));
    EXPECT_EQ(bar.GetButtonGroup().GetRect(), RectF(c.groupX, 0, 82, 26));
    EXPECT_EQ(bar.GetTempoField().GetValueRect(), RectF(c.tempoX + 35, 2, 60, 22));
    EXPECT_EQ(bar.GetTempoField().GetCaptionRect(), RectF(c.tempoX, 0, 30, 26));
  }
  // At 800 wide: the signature box splits into 26 + 8 + 26; the buttons sit 26 apart.
  panel->GetWindow()->Move(CRect(0, 0, 800, kHeight));
  CGOSeqTimeSigField& sig = panel->GetControlBar().GetTimeSigField();
  EXPECT_EQ(sig.GetNumeratorRect(), RectF(720, 2, 26, 22));
  EXPECT_EQ(sig.GetDividerRect(), RectF(746, 2, 8, 22));
  EXPECT_EQ(sig.GetDenominatorRect(), RectF(754, 2, 26, 22));
  CGOSeqButtonGroup& group = panel->GetControlBar().GetButtonGroup();
  EXPECT_EQ(group.GetButton(0).GetRect(), RectF(363, 2, 22, 22));
  EXPECT_EQ(group.GetButton(1).GetRect(), RectF(389, 2, 22, 22));
  EXPECT_EQ(group.GetButton(2).GetRect(), RectF(415, 2, 22, 22));
  EXPECT_EQ(group.GetButton(0).GetInnerRect(0), RectF(368, 7, 12, 12));
  EXPECT_EQ(group.GetButton(0).GetInnerRect(1), RectF(369, 8, 10, 10));
  EXPECT_EQ(group.GetButton(2).GetInnerRect(0), RectF(421, 8, 10, 10));
  EXPECT_EQ(group.GetButton(2).GetInnerRect(1), RectF(419, 6, 14, 14));

  CGOSeqTimeline& timeline = panel->GetTimeline();
  EXPECT_EQ(timeline.GetSettings().GetRect(), RectF(0, 30, 150, 16));
  EXPECT_EQ(timeline.GetSettings().GetLeftItem().GetRect(), RectF(5, 31, 40, 14));
  EXPECT_EQ(timeline.GetSettings().GetRightItem().GetRect(), RectF(80, 31, 65, 14));
  EXPECT_EQ(timeline.GetRuler().GetRect(), RectF(150, 30, 650, 16));
}

}  // namespace
