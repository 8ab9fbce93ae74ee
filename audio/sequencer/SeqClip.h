#pragma once
// A clip on a sequencer track: a window on a shared media (a position on the timeline in beats,
// an offset into the media in beats and a length). Wave clips are the only kind; playback turns
// the media's rate into the sequencer's by linear interpolation.
#include <array>
#include <cstdint>

#include "audio/sequencer/SeqLength.h"
#include "audio/sequencer/SeqMediaStore.h"
#include "platform/base/Geometry.h"
#include "platform/gdiplus/base/Color.h"
#include "platform/mfc/CString.h"

namespace Gdiplus {
class Graphics;
}

class CArchive;
class CSequencer;
class CSeqTrack;
class ISeqIO;
struct SeqBlockInfo;
struct SeqSubBlock;

class CSeqClip : public ISeqSharedMediaOwner {
 public:
  static constexpr int32_t kDefaultColourIndex = 8;
  // SetPosition modes: move the clip, or shift its window over audio that stays in place.
  enum PositionMode : int { kMove = 0, kShiftWindow = 2 };

  explicit CSeqClip(CSeqTrack* track) : m_track(track) {}
  CSeqClip(const CSeqClip&) = delete;
  CSeqClip& operator=(const CSeqClip&) = delete;
  // Leaves its media, and deletes the media when it was its last user.
  ~CSeqClip() override;

  virtual void Save(CArchive& ar);
  virtual void Load(CArchive& ar, int version);
  virtual CSeqClip* Clone() = 0;
  virtual double GetOffset() { return m_offset; }
  // Clamped to 0 .. the media's length in beats; false without a sequencer or when unchanged.
  virtual bool SetOffset(double beats);
  virtual SeqLength GetMediaLength() = 0;
  virtual int GetKind() = 0;
  virtual double GetPosition() { return m_position; }
  // s <= 0: the sequencer's samples per beat.
  virtual double GetLengthBeats(double samplesPerBeat);
  virtual double GetLengthSamples(double samplesPerBeat);
  virtual bool SetPosition(double beats, int mode);
  virtual bool SetLengthBeats(double beats, double samplesPerBeat);
  virtual bool SetLengthSamples(double samples, double samplesPerBeat);
  virtual void Play(ISeqIO* io, const SeqBlockInfo& info, const SeqSubBlock& sub) { (void)io, (void)info, (void)sub; }
  virtual void Record(ISeqIO* io, const SeqBlockInfo& info, const SeqSubBlock& sub) { (void)io, (void)info, (void)sub; }

  CSeqTrack* GetTrack() const { return m_track; }
  CSequencer* GetSequencer() const;
  CSeqSharedMedia* GetMedia() const { return m_media; }
  // Makes this clip a user of the media; a previous media left without users is deleted.
  void SetMedia(CSeqSharedMedia* media);
  const CString& GetName() const { return m_name; }
  void SetName(const CString& name) { m_name = name; }
  bool IsSelected() const { return m_selected != 0; }
  void SetSelected(bool selected) { m_selected = selected ? 1 : 0; }
  bool IsRecording() const { return m_recording != 0; }
  void SetRecording(bool recording) { m_recording = recording ? 1 : 0; }
  int32_t GetColourIndex() const { return m_colourIndex; }
  void SetColourIndex(int32_t index) { m_colourIndex = index; }
  const SeqLength& GetLength() const { return m_length; }

  // Window side (defined with the track drawing): the clip's rectangle in the window, the same
  // less its name strip, its five colours (fill, outline, strip, strip text, strip line), the
  // whole clip and its content.
  Gdiplus::RectF GetRect();
  Gdiplus::RectF GetContentRect();
  std::array<Gdiplus::ARGB, 5> GetColours();
  void Draw(Gdiplus::Graphics& g);
  void DrawContent(Gdiplus::Graphics& g);

 protected:
  double SamplesPerBeatOr(double samplesPerBeat) const;

  CSeqTrack* m_track;
  CSeqSharedMedia* m_media = nullptr;
  double m_offset = 0.0;
  CString m_name;
  uint8_t m_selected = 0;
  uint8_t m_recording = 0;
  double m_position = 0.0;
  SeqLength m_length{SeqLength::kBeats, 0.0};
  int32_t m_colourIndex = kDefaultColourIndex;
};

class CSeqClipWave : public CSeqClip {
 public:
  explicit CSeqClipWave(CSeqTrack* track) : CSeqClip(track) { m_length.unit = SeqLength::kSamples; }

  CSeqClip* Clone() override;
  SeqLength GetMediaLength() override;
  int GetKind() override { return 0; }
  void Play(ISeqIO* io, const SeqBlockInfo& info, const SeqSubBlock& sub) override;
  void Record(ISeqIO* io, const SeqBlockInfo& info, const SeqSubBlock& sub) override;
};
