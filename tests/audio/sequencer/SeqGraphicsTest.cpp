// Track rows, header controls, meters and clips of the sequencer window, checked on the pixels of
// a headless window (a PNG of every failing case goes to Testing/Temporary/drawing-failures).
#include <gtest/gtest.h>

#include "audio/sequencer/SeqSharedWave.h"
#include "tests/audio/sequencer/SeqPanelTestRig.h"

namespace {

using Gdiplus::ARGB;
using Gdiplus::PointF;
using Gdiplus::RectF;

constexpr ARGB kSeqTrackBackground = 0xFFDCDCDCu;  // ui theme 41
constexpr ARGB kSeqRed = 0xFFBE0000u;              // clip colour 1
constexpr ARGB kSeqGreen = 0xFF00A000u;            // clip colour 2
constexpr size_t kSeqFramesPerBeat = 22050;    // 120 bpm at 44100 Hz

// A palette colour at the clip fill's share (0.2 of full alpha).
ARGB SeqTint(ARGB base, double share) { return (uint32_t(share * 255.0) << 24) | (base & 0x00FFFFFFu); }

int SeqDarkPixels(Gdiplus::Bitmap* b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) n += b->GetPixel(x, y).GetR() < 0x80;
  }
  return n;
}

TEST_F(SeqPanelTest, HeaderTitleHidesButtonAndIconUpTo91Pixels) {
  CSeqTrack* track = AddTrack(false, "Bass")->GetTrack();
  const struct {
    float header;
    bool icons;
    float textX;
  } cases[] = {{91, false, 15}, {92, true, 35}, {150, true, 35}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    panel->SetHeaderWidth(c.header);
    panel->Layout();
    CGOSeqTrackTitle& title = track->GetControls()->GetTitle();
    EXPECT_EQ(title.GetRect().Width, c.header - 31);
    EXPECT_EQ(title.GetButton().IsVisible(), c.icons);
    EXPECT_EQ(title.GetIcon().IsVisible(), c.icons);
    EXPECT_EQ(title.GetButton().GetRect().Width, c.icons ? 10.0f : 0.0f);
    EXPECT_EQ(title.GetIcon().GetRect().X, c.icons ? 20.0f : 10.0f);
    EXPECT_EQ(title.GetText().GetRect().X, c.textX);
  }
}

TEST_F(SeqPanelTest, HeaderHitTestFindsTheInnermostVisibleObject) {
  CSeqTrack* track = AddTrack(false, "Bass")->GetTrack();
  panel->Layout();  // row (0, 46, 480, 60): title (5, 49, 119, 16), meter (129, 49, 16, 54)
  const struct {
    float header;
    PointF p;
    int id;
  } cases[] = {
      {150, {10, 57}, GOID_SeqTrackDirectionBtn}, {150, {25, 57}, GOID_SeqTrackTypeIcon},
      {150, {50, 57}, GOID_SeqTrackTitleText},    {150, {7, 50}, GOID_SeqTrackTitle},
      {150, {135, 80}, GOID_SeqTrackMeter},       {150, {140, 47}, GOID_SeqTrackControls},
      {150, {145, 49}, GOID_SeqTrackControls},  // right edge of the meter is outside it
      {91, {10, 57}, GOID_SeqTrackTitle},         // the hidden button is not hit
      {150, {150, 80}, GOID_None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.header) + " " + std::to_string(c.p.X) + "," + std::to_string(c.p.Y));
    panel->SetHeaderWidth(c.header);
    panel->Layout();
    CGraphicsObj* hit = track->GetControls()->HitTest(c.p);
    EXPECT_EQ(hit ? hit->GetId() : GOID_None, c.id);
  }
}

TEST_F(SeqPanelTest, MutedRecordTrackShowsMutedHeaderIconAndOverlay) {
  CSeqTrack* track = AddTrack(true, "Mic")->GetTrack();
  ASSERT_EQ(track->GetState(), CSeqTrack::kMuted);
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* muted = Snap(drawing, "muted");
  EXPECT_PIXEL_NEAR(muted, 2, 100, 0xFFC8C8C8u, 2);   // header background 81
  EXPECT_PIXEL_NEAR(muted, 10, 57, 0xFFC8C8C8u, 8);   // record icon, muted fill 107
  EXPECT_PIXEL_NEAR(muted, 165, 70, BlendOver(0x64808080u, kSeqTrackBackground), 3);
  EXPECT_PIXEL_NEAR(muted, 149, 100, 0xFFC0C0C0u, 2);  // right border 82
  EXPECT_PIXEL_NEAR(muted, 2, 105, 0xFFC0C0C0u, 2);    // bottom border 83

  track->SetState(CSeqTrack::kActive);
  Gdiplus::Bitmap* armed = Snap(drawing, "armed");
  EXPECT_PIXEL_NEAR(armed, 2, 100, 0xFFE6E6E6u, 2);   // header background 79
  EXPECT_PIXEL_NEAR(armed, 10, 57, 0xFFDC5050u, 8);   // record fill 105
  EXPECT_PIXEL_NEAR(armed, 165, 70, kSeqTrackBackground, 2);

  panel->SetSelectedTrack(track);
  Gdiplus::Bitmap* selected = Snap(drawing, "selected");
  EXPECT_PIXEL_NEAR(selected, 2, 100, 0xFFF0F0F0u, 2);  // header background 80
  EXPECT_PIXEL_NEAR(selected, 165, 70, 0xFFE6E6E6u, 2);  // row background 42
}

TEST_F(SeqPanelTest, ClipNameStripOnlyOnRowsTallerThan42Pixels) {
  // Clip at beat 1 for 4 beats: x 170 .. 250, y from 47; grid lines at every 20 pixels.
  for (float row : {40.0f, 43.0f}) {
    SCOPED_TRACE(row);
    panel->SetTrackHeight(row);
    CTestSeqIO* io = AddTrack(false);
    CSeqClip* clip = AddClip(io->GetTrack(), 1.0, 4.0, 0);
    clip->SetName("WW");
    twtest::DrawingCase drawing;
    Gdiplus::Bitmap* b = Snap(drawing, "row" + std::to_string(int(row)));
    const ARGB fill = BlendOver(SeqTint(kSeqRed, 0.2), kSeqTrackBackground);
    EXPECT_EQ(clip->GetRect().Height, row - 4);
    if (row > 42) {
      EXPECT_PIXEL_NEAR(b, 245, 53, BlendOver(SeqTint(kSeqRed, 0.4), fill), 3);  // strip
      EXPECT_PIXEL_NEAR(b, 200, 63, fill, 3);                         // content below it
      EXPECT_GT(SeqDarkPixels(b, 173, 48, 247, 58), 0);                   // the name
      EXPECT_EQ(clip->GetContentRect().Y, 59.0f);
    } else {
      EXPECT_PIXEL_NEAR(b, 245, 53, fill, 3);
      EXPECT_EQ(SeqDarkPixels(b, 173, 48, 247, 62), 0);
      EXPECT_EQ(clip->GetContentRect().Y, 47.0f);
    }
    io->Detach();
    ios.clear();
  }
}

TEST_F(SeqPanelTest, SelectedClipsAreDrawnOverUnselectedOnes) {
  panel->SetTrackHeight(40);
  CSeqTrack* track = AddTrack(false)->GetTrack();
  CSeqClip* green = AddClip(track, 0.0, 4.0, 1);  // x 150 .. 230
  CSeqClip* red = AddClip(track, 2.0, 4.0, 0);    // x 190 .. 270
  const ARGB greenFill = SeqTint(kSeqGreen, 0.2), redFill = SeqTint(kSeqRed, 0.2);
  twtest::DrawingCase drawing;
  green->SetSelected(true);
  Gdiplus::Bitmap* b = Snap(drawing, "green-selected");
  EXPECT_PIXEL_NEAR(b, 205, 53, BlendOver(greenFill, BlendOver(redFill, kSeqTrackBackground)), 2);
  EXPECT_PIXEL_NEAR(b, 170, 47, 0xFFFFFFFFu, 40);  // a selected clip's outline is white
  green->SetSelected(false);
  red->SetSelected(true);
  b = Snap(drawing, "red-selected");
  EXPECT_PIXEL_NEAR(b, 205, 53, BlendOver(redFill, BlendOver(greenFill, kSeqTrackBackground)), 2);
}

TEST_F(SeqPanelTest, RecordTrackDrawsItsClipInProgressInTheOverlayOnly) {
  auto* track = static_cast<CSeqTrackStreamSchToSeq*>(AddTrack(true, "Mic")->GetTrack());
  track->SetState(CSeqTrack::kActive);
  track->StartRecording(1.0);
  ASSERT_NE(track->GetClipInProgress(), nullptr);
  track->GetClipInProgress()->SetLengthBeats(4.0, 0.0);
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* window = Snap(drawing, "window");
  const ARGB orange = 0xFFC86400u;  // the default clip colour 9
  EXPECT_PIXEL_NEAR(window, 200, 70, BlendOver(SeqTint(orange, 0.2), kSeqTrackBackground), 3);
  Gdiplus::Bitmap* tracks = drawing.NewBitmap("tracks", kWidth, kHeight);
  {
    Gdiplus::Graphics g(tracks);
    panel->PaintTracks(&g);
  }
  EXPECT_PIXEL_NEAR(tracks, 200, 70, kSeqTrackBackground, 2);
}

TEST_F(SeqPanelTest, WaveClipShowsTheMediaPartFromItsOffset) {
  // Two beats of a full-scale square wave (black band over rows 10 .. 90 of the picture) in a clip
  // of four beats at beat 1 (x 170 .. 250, content y 47 .. 83 on a 40-pixel row).
  panel->SetTrackHeight(40);
  CSeqTrack* track = AddTrack(false)->GetTrack();
  auto* wave = dynamic_cast<CSeqSharedWave*>(sequencer->GetMediaStore().CreateMedia(0));
  ASSERT_NE(wave, nullptr);
  wave->SetChannels(1);
  wave->SetSampleRate(44100);
  std::vector<float> square(2 * kSeqFramesPerBeat);
  for (size_t i = 0; i < square.size(); ++i) square[i] = i % 2 ? 0.8f : -0.8f;
  wave->Append(square.data(), uint32_t(square.size()), 1);
  CSeqClip* clip = AddClip(track, 1.0, 4.0, 0);
  clip->SetMedia(wave);
  const ARGB fill = BlendOver(SeqTint(kSeqRed, 0.2), kSeqTrackBackground);
  const struct {
    double offset;
    int waveEnd;  // the picture ends here: media shorter than the clip
  } cases[] = {{0.0, 210}, {1.0, 190}, {2.0, 170}};
  twtest::DrawingCase drawing;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    clip->SetOffset(c.offset);
    Gdiplus::Bitmap* b = Snap(drawing, "offset-" + std::to_string(int(c.offset)));
    if (c.waveEnd > 175) EXPECT_PIXEL_NEAR(b, 175, 56, 0xFF000000u, 40);
    EXPECT_PIXEL_NEAR(b, c.waveEnd + 3, 56, fill, 3);
    EXPECT_PIXEL_NEAR(b, 245, 56, fill, 3);
    EXPECT_LT(b->GetPixel(245, 65).GetR(), 0x60);  // the centre line runs on
  }
}

struct SeqMeterCase {
  float level;
  bool bar;       // a bar above the error-margin line
  bool full;      // the bar reaches the top
};

TEST(SeqTrackMeter, FillsByTheLevelMappingUpToTheErrorMarginLine) {
  twtest::UseTestFonts();
  // Inner height 110: F(1) = 10/11, so the error-margin line lies on row 1 + 10 = 11.
  EXPECT_FLOAT_EQ(SeqMeterFill(1.0f), 10.0f / 11.0f);
  EXPECT_FLOAT_EQ(SeqMeterFill(0.001f), 0.0f);
  EXPECT_FLOAT_EQ(SeqMeterFill(2.0f), 1.0f);
  EXPECT_FLOAT_EQ(SeqMeterFill(0.0f), 0.0f);
  const SeqMeterCase cases[] = {{0.0f, false, false}, {0.001f, false, false}, {1.0f, true, false}, {2.0f, true, true}};
  twtest::DrawingCase drawing;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    CGOSeqTrackMeter meter(nullptr);
    meter.SetRect(RectF(0, 0, 16, 112));
    meter.SetLevel(c.level);
    Gdiplus::Bitmap* b = drawing.NewBitmap("meter-" + std::to_string(c.level), 16, 112);
    {
      Gdiplus::Graphics g(b);
      meter.Draw(&g, 1.0f, PointF());
    }
    EXPECT_PIXEL_NEAR(b, 8, 11, 0xFF606060u, 2);  // error margin 87
    EXPECT_PIXEL_NEAR(b, 8, 0, 0xFF808080u, 2);   // border 86
    if (c.bar) {
      EXPECT_PIXEL_NEAR(b, 8, 100, 0xFF00B400u, 8);  // green at the bottom
      EXPECT_GT(b->GetPixel(8, 12).GetR(), 0xC0);    // red to yellow just under the line
    } else {
      EXPECT_PIXEL_NEAR(b, 8, 100, 0xFF404040u, 2);  // background 85
      EXPECT_PIXEL_NEAR(b, 8, 12, 0xFF404040u, 2);
    }
    if (c.full) {
      EXPECT_GT(b->GetPixel(8, 3).GetR(), 0xC0);
      EXPECT_LT(b->GetPixel(8, 3).GetG(), 0x40);
    } else {
      EXPECT_PIXEL_NEAR(b, 8, 10, 0xFF404040u, 2);
    }
  }
}

}  // namespace
