#pragma once
// The engine's multitrack sequencer: a musical clock, a song position and a loop in samples, the
// tracks that sequencer stream components bring with them, and the media their clips share. The
// engine's device block functions drive it around every block: BeginBlock, PlayTracks, (the
// schematic's code runs), RecordTracks, EndBlock.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/sequencer/SeqMediaStore.h"
#include "engine/core/EngineHooks.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Locks.h"

class CSynth;
class CSeqTrack;
class CSeqPanel;
class CSequencer;

// What every track and component is told about one block.
struct SeqBlockInfo {
  double sampleRate = 0.0;
  uint8_t playing = 0;
  uint8_t loopInForce = 0;
  double samplesPerBeat = 0.0;
  int32_t blockLength = 0;
  float* workBuffer = nullptr;  // 4 floats per frame
};

// One stretch of a block without a loop wrap.
struct SeqSubBlock {
  int32_t length = 0;
  uint64_t start = 0;
  uint64_t end = 0;
  int32_t offset = 0;  // frame of the block where the stretch begins
  double startBeat = 0.0;
  double endBeat = 0.0;
};

// A track's stream component as the sequencer sees it. Owns the track.
class ISeqIO {
 public:
  ISeqIO(CSynth* synth, CSeqTrack* track) : m_synth(synth), m_track(track) {}
  ISeqIO(const ISeqIO&) = delete;
  ISeqIO& operator=(const ISeqIO&) = delete;
  virtual ~ISeqIO();

  virtual CString GetName() = 0;
  virtual void SetName(const CString& name) = 0;
  virtual void BeginBlock(const SeqBlockInfo& info) { (void)info; }
  virtual void EndBlock(const SeqBlockInfo& info) { (void)info; }
  // Adds frames first .. first + count - 1 of the source (4 floats per frame, channels floats used).
  virtual void MixIn(const SeqBlockInfo& info, int32_t first, int32_t count, int32_t channels, const float* source) {
    (void)info, (void)first, (void)count, (void)channels, (void)source;
  }
  // The frames captured in this block and their count.
  virtual float* GetRecordBuffer(int32_t* frames) { (void)frames; return nullptr; }
  virtual float GetLevel() { return 0.0f; }

  void Attach();
  void Detach();
  void NotifyNameChanged();

  CSynth* GetSynth() const { return m_synth; }
  CSeqTrack* GetTrack() const { return m_track; }
  // The engine's sequencer, or null.
  CSequencer* GetSequencer() const;
  int32_t GetIndex() const { return m_index; }
  void SetIndex(int32_t index) { m_index = index; }

 private:
  CSynth* m_synth;
  CSeqTrack* m_track;
  int32_t m_index = -1;
};

// What the sequencer tells the window attached to it.
class ISeqPanelEvents {
 public:
  virtual ~ISeqPanelEvents() = default;
  virtual void OnTrackAdded(ISeqIO* io) = 0;
  virtual void OnTrackRemoved(ISeqIO* io) = 0;
  virtual void OnTrackNameChanged(ISeqIO* io) = 0;
};

// True for a track the sequencer takes: non-null, of type 0 (record) or 1 (playback).
bool IsValidSeqTrack(CSeqTrack* track);

class CSequencer : public IEngineSequencer {
 public:
  static constexpr int kMaxSubBlocks = 64;
  static constexpr int kWorkBufferFrames = 65536;

  explicit CSequencer(CSynth* synth);
  ~CSequencer() override;
  CSequencer(const CSequencer&) = delete;
  CSequencer& operator=(const CSequencer&) = delete;

  double GetSamplesPerBeat();
  double GetSampleRate();
  void GetTimeSignature(int32_t* numerator, int32_t* denominator);
  double GetPositionBeats();
  double GetLoopStartBeats();
  double GetLoopEndBeats();
  bool IsLoopValid();
  bool IsLoopOn();
  bool IsPlaying();

  void BeginBlock(int32_t count);
  void PlayTracks();
  void RecordTracks();
  void EndBlock();
  bool SetSampleRate(double rate);

  void AddIO(ISeqIO* io);
  void RemoveIO(ISeqIO* io);
  void OnIONameChanged(ISeqIO* io);

  // Transport, set by the window that owns it (callers hold the mutex while blocks may run).
  void SetPlaying(bool playing);
  void SetPosition(uint64_t position);
  uint64_t GetPosition();
  void SetStartPosition(uint64_t position);
  uint64_t GetStartPosition();
  void SetLoop(uint64_t start, uint64_t end);
  uint64_t GetLoopStart();
  uint64_t GetLoopEnd();
  void SetLoopOn(bool on);
  void SetTempo(double bpm);
  double GetTempo();
  void SetTimeSignature(int32_t numerator, int32_t denominator);

  // The window: its drawing side and its notifications (both null when none is attached).
  void SetPanel(CSeqPanel* panel, ISeqPanelEvents* events);
  CSeqPanel* GetPanel() const { return m_panel; }

  CSynth* GetSynth() const { return m_synth; }
  CMutex& GetMutex() { return m_mutex; }
  CSeqMediaStore& GetMediaStore() { return m_mediaStore; }
  // The track list (read under the mutex).
  const std::vector<ISeqIO*>& GetTracks() const { return m_tracks; }
  const SeqBlockInfo& GetBlockInfo() const { return m_blockInfo; }
  int32_t GetSubBlockCount() const { return m_subBlockCount; }
  const SeqSubBlock& GetSubBlock(int index) const { return m_subBlocks[index]; }
  // The clips' mixing buffer, made when the first track registers (null before).
  float* GetWorkBuffer() const { return m_workBuffer.get(); }

 private:
  struct AlignedFree {
    void operator()(float* p) const;
  };

  CSeqPanel* m_panel = nullptr;
  ISeqPanelEvents* m_panelEvents = nullptr;
  CSynth* m_synth;
  std::vector<ISeqIO*> m_tracks;
  CSeqMediaStore m_mediaStore;
  CMutex m_mutex;
  int32_t m_numerator = 4;
  int32_t m_denominator = 4;
  double m_tempo = 120.0;
  double m_sampleRate = 44100.0;
  uint64_t m_position = 0;
  uint64_t m_startPosition = 0;
  uint64_t m_loopStart = 0;
  uint64_t m_loopEnd = 0;
  uint8_t m_loopOn = 1;
  uint8_t m_playing = 0;
  SeqSubBlock m_subBlocks[kMaxSubBlocks];
  int32_t m_subBlockCount = 0;
  SeqBlockInfo m_blockInfo;
  std::unique_ptr<float[], AlignedFree> m_workBuffer;
};

// Installs the engine hooks that give every engine a sequencer and drive it from device blocks.
void InstallSequencerHooks();
