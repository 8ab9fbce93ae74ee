#pragma once
// Sequencer window tests: a real engine with its sequencer, tracks owned by a stand-in component,
// and a sequencer window on a headless platform/ui window, painted through the window layer.
#include <memory>
#include <string>
#include <vector>

#include "audio/sequencer/SeqClip.h"
#include "audio/sequencer/SeqHeader.h"
#include "audio/sequencer/SeqPanel.h"
#include "audio/sequencer/SeqTrack.h"
#include "audio/sequencer/Sequencer.h"
#include "tests/audio/AudioEngineRig.h"
#include "tests/support/DrawingTestSupport.h"

// A track's component as the sequencer sees it: a name and a playback or record track.
class CTestSeqIO : public ISeqIO {
 public:
  CTestSeqIO(CSynth* synth, bool record, const char* name = "")
      : ISeqIO(synth, record ? static_cast<CSeqTrack*>(new CSeqTrackStreamSchToSeq(this))
                             : static_cast<CSeqTrack*>(new CSeqTrackStreamSeqToSch(this))),
        m_name(name) {}
  ~CTestSeqIO() override { Detach(); }
  CString GetName() override { return m_name; }
  void SetName(const CString& name) override { m_name = name; }

 private:
  CString m_name;
};

// Straight-alpha "source over" of two ARGB colours, as an independent model of the blending.
inline Gdiplus::ARGB BlendOver(Gdiplus::ARGB src, Gdiplus::ARGB dst) {
  const double a = double(src >> 24) / 255.0;
  auto ch = [&](int shift) {
    const double s = double((src >> shift) & 0xFF), d = double((dst >> shift) & 0xFF);
    return uint32_t(s * a + d * (1.0 - a) + 0.5) << shift;
  };
  return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

class SeqPanelTest : public AudioEngineTest {
 protected:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 260;

  SeqPanelTest() {
    twtest::UseTestFonts();
    sequencer = dynamic_cast<CSequencer*>(synth->GetSequencer());
    panel = std::make_unique<CSeqPanel>();
    panel->SetHeaderWidth(150.0f);
    panel->SetPixelsPerBeat(20.0f);
    panel->SetTrackHeight(60.0f);
    panel->SetTimeMode(0);
    panel->Create(CRect(0, 0, kWidth, kHeight));
    panel->AttachSequencer(sequencer);
  }
  ~SeqPanelTest() override {
    panel.reset();
    ios.clear();
  }

  CTestSeqIO* AddTrack(bool record, const char* name = "", float heightFactor = 1.0f) {
    ios.push_back(std::make_unique<CTestSeqIO>(synth.get(), record, name));
    ios.back()->GetTrack()->SetHeightFactor(heightFactor);
    ios.back()->Attach();
    return ios.back().get();
  }
  // A wave clip without media at the beat, four beats long, in the palette colour.
  CSeqClip* AddClip(CSeqTrack* track, double beat, double lengthBeats, int colour, bool selected = false) {
    CSeqClip* clip = track->CreateClip(0);
    clip->SetPosition(beat, CSeqClip::kMove);
    clip->SetLengthBeats(lengthBeats, 0.0);
    clip->SetColourIndex(colour);
    clip->SetSelected(selected);
    track->AddClip(clip);
    return clip;
  }
  // The window's pixels after a repaint of everything.
  Gdiplus::Bitmap* Snap(twtest::DrawingCase& drawing, const std::string& name) {
    panel->Layout();
    panel->AddTrackDirty(Gdiplus::Rect(0, 0, kWidth, kHeight));
    panel->GetWindow()->Invalidate();
    return drawing.Add(name, panel->GetWindow()->Snapshot());
  }

  CSequencer* sequencer = nullptr;
  std::unique_ptr<CSeqPanel> panel;
  std::vector<std::unique_ptr<CTestSeqIO>> ios;
};
