#pragma once
// A sequencer track: the sequencer's side of one sequencer stream component, a list of clips on
// the song timeline (kept sorted by position) and what the sequencer window needs to draw it.
// A playback track renders its clips into its component's buffer before each block; a record
// track appends what its component captured to a clip in progress, starting a new clip whenever
// the song position jumps.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/gdiplus/base/Color.h"

namespace Gdiplus {
class Graphics;
}

class CArchive;
class CSequencer;
class CSeqClip;
class CGOSeqTrackControls;
class ISeqIO;
struct SeqBlockInfo;
struct SeqSubBlock;

class CSeqTrack {
 public:
  enum Type : int { kRecord = 0, kPlayback = 1 };
  enum State : int32_t { kActive = 0, kMuted = 1 };

  CSeqTrack(ISeqIO* owner, int32_t state);
  CSeqTrack(const CSeqTrack&) = delete;
  CSeqTrack& operator=(const CSeqTrack&) = delete;
  // Deletes every clip of the list.
  virtual ~CSeqTrack();

  virtual void Save(CArchive& ar);
  virtual void Load(CArchive& ar, int version);
  virtual int GetType() = 0;
  // True when the state changed.
  virtual bool SetState(int32_t state);
  virtual std::vector<int32_t> GetClipKinds() { return {0}; }
  virtual void OnTransportStop(bool flag) { (void)flag; }
  virtual void Play(const SeqBlockInfo& info, const SeqSubBlock& sub) { (void)info, (void)sub; }
  virtual void Record(const SeqBlockInfo& info, const SeqSubBlock& sub) { (void)info, (void)sub; }
  // The area changed by recording since the last call (empty for tracks that do not record);
  // cleared when asked.
  virtual Gdiplus::RectF TakeDirtyRect(bool clear) { (void)clear; return {}; }

  void AddClip(CSeqClip* clip);
  void SortClips();
  // A new wave clip on this track for kind 0 (not in the list), else null.
  CSeqClip* CreateClip(int kind);
  const std::vector<CSeqClip*>& GetClips() const { return m_clips; }
  // Takes a clip out of the list without deleting it; false when absent.
  bool RemoveClip(CSeqClip* clip);

  ISeqIO* GetOwner() const { return m_owner; }
  CSequencer* GetSequencer() const;
  int32_t GetState() const { return m_state; }
  float GetHeightFactor() const { return m_heightFactor; }
  void SetHeightFactor(float factor) { m_heightFactor = factor; }
  bool IsVisible() const { return m_visible != 0; }
  void SetVisible(bool visible) { m_visible = visible ? 1 : 0; }
  const Gdiplus::RectF& GetRect() const { return m_rect; }

  // Window side (defined with the track drawing): the header controls (made on first use), the
  // row rectangle with the controls laid out from it, the selection test, the row and the
  // record overlay, and the five row colours (background, bottom border, grid main line, grid
  // sub line, mute overlay).
  CGOSeqTrackControls* GetControls();
  bool SetRect(const Gdiplus::RectF& rect);
  bool IsSelected();
  void Draw(Gdiplus::Graphics& g);
  std::array<Gdiplus::ARGB, 5> GetColours();
  // Draws a record track's clip in progress under the sequencer's mutex; nothing for others.
  void DrawOverlay(Gdiplus::Graphics& g);

 protected:
  void DeleteClips();

  ISeqIO* m_owner;
  int32_t m_state;
  std::shared_ptr<CGOSeqTrackControls> m_controls;  // made by GetControls
  Gdiplus::RectF m_rect;
  float m_heightFactor = 1.0f;
  uint8_t m_visible = 0;
  std::vector<CSeqClip*> m_clips;
};

// Plays its clips into its component's buffer.
class CSeqTrackStreamSeqToSch : public CSeqTrack {
 public:
  explicit CSeqTrackStreamSeqToSch(ISeqIO* owner) : CSeqTrack(owner, kActive) {}
  int GetType() override { return kPlayback; }
  void Play(const SeqBlockInfo& info, const SeqSubBlock& sub) override;
};

// Records its component's frames into clips.
class CSeqTrackStreamSchToSeq : public CSeqTrack {
 public:
  static constexpr uint64_t kNothingRecorded = ~0ull;

  explicit CSeqTrackStreamSchToSeq(ISeqIO* owner) : CSeqTrack(owner, kMuted) {}
  // A clip still in progress is discarded.
  ~CSeqTrackStreamSchToSeq() override;
  int GetType() override { return kRecord; }
  bool SetState(int32_t state) override;
  void OnTransportStop(bool flag) override;
  void Record(const SeqBlockInfo& info, const SeqSubBlock& sub) override;
  Gdiplus::RectF TakeDirtyRect(bool clear) override;

  void StartRecording(double beat);
  void FinishRecording();
  // The clip being recorded (not in the clip list), or null; read under the sequencer's mutex.
  CSeqClip* GetClipInProgress() const { return m_inProgress; }
  uint64_t GetLastEnd() const { return m_lastEnd; }

 private:
  void AddDirty();

  CSeqClip* m_inProgress = nullptr;
  Gdiplus::RectF m_dirty;
  uint64_t m_lastEnd = kNothingRecorded;
};

// The process-wide number of the last recording ("Recording %d"), shared by all engines.
int32_t NextSeqRecordingNumber();
