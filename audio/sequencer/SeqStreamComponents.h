#pragma once
// The two stream components that join a schematic to the sequencer, one track each: 800 plays a
// track into the schematic (one Mono4 output, channel c in lane c), 801 records its Mono4 input
// into a track. Their code moves one frame per sample between the stream and a frame buffer of
// the component; the sequencer fills the player's buffer before the block and empties the
// recorder's after it.
#include <cstdint>
#include <memory>

#include "audio/stream/InstStreamBase.h"
#include "audio/sequencer/Sequencer.h"
#include "engine/core/Listeners.h"

// 800 CInstStreamSeqToSch
namespace SeqToSchPins {
namespace Out { enum : int { kAudio }; }
}  // namespace SeqToSchPins

// 801 CInstStreamSchToSeq
namespace SchToSeqPins {
namespace In { enum : int { kAudio }; }
}  // namespace SchToSeqPins

// Buffer and code shared by both directions.
class CInstStreamSeqBase : public CInstStreamBase, public ISeqIO {
 public:
  static constexpr int32_t kBufferFrames = 65536;
  // The code's counter counts floats (4 per frame) and wraps with this mask: the whole buffer.
  static constexpr int32_t kCounterMask = kBufferFrames * 4 - 4;

  CInstStreamSeqBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y, CSeqTrack* track);
  ~CInstStreamSeqBase() override;

  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void SetLabel(const CString& label) override;

  // ISeqIO
  CString GetName() override { return GetLabel(); }
  void SetName(const CString& name) override { CInst::SetLabel(name); }
  float GetLevel() override { return m_level; }

  const float* GetBuffer() const { return m_buffer.get(); }
  int32_t GetCounter() const { return m_counter; }

 protected:
  struct AlignedFree {
    void operator()(float* p) const;
  };
  // Takes the class's code (assembled once from the text) and binds the counter and buffer.
  void SetUpCode(const char* className, const CString& text);
  // The meter: ch lanes over frames from the buffer start, smoothed with 5 ms attack and 500 ms
  // release at the block's rate; d is level times the divisor of the result.
  void UpdateLevel(const SeqBlockInfo& info, int32_t channels, int32_t frames, float divisor);

  std::unique_ptr<float[], AlignedFree> m_buffer;
  int32_t m_counter = 0;
  float m_level = 0.0f;
};

class CInstStreamSeqToSch : public CInstStreamSeqBase {
 public:
  CInstStreamSeqToSch(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamSeqToSch() override;

  void OnRemove() override;
  void OnInsert() override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;

  void BeginBlock(const SeqBlockInfo& info) override;
  void EndBlock(const SeqBlockInfo& info) override;
  void MixIn(const SeqBlockInfo& info, int32_t first, int32_t count, int32_t channels, const float* source) override;

  static CString CodeText();

 private:
  int32_t m_channels = 0;
};

class CInstStreamSchToSeq : public CInstStreamSeqBase, public IStreamEndPoint {
 public:
  CInstStreamSchToSeq(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamSchToSeq() override;

  void OnRemove() override;
  void OnInsert() override;
  Gdiplus::RectF GetLabelRect(Gdiplus::PointF point) override;

  void BeginBlock(const SeqBlockInfo& info) override;
  void EndBlock(const SeqBlockInfo& info) override;
  float* GetRecordBuffer(int32_t* frames) override;

  // IStreamEndPoint
  void EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) override;
  void EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) override;
  void EndPointInit(TriggerId stamp, CMonoSoundProcess* process) override;

  static CString CodeText();
};
