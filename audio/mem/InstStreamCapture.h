#pragma once
// Stream end points that hand what the audio thread computed to the event side: the last value of
// a mono stream as a Float, and the last n frames of 1, 2, 4 or 8 mono streams as float arrays.
// Their code stores lane 0 of each input into memory of the instance; the values are made on the
// main thread when the trigger input fires.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/stream/InstStreamBase.h"
#include "engine/core/Listeners.h"

// 227 CInstStreamToFloat
namespace StreamToFloatPins {
namespace In { enum : int { kStream, kTrigger }; }
namespace Out { enum : int { kValue }; }
}  // namespace StreamToFloatPins

// Shared end-point plumbing: registration with the engine and the passes mapped to the base.
class CInstStreamCaptureBase : public CInstStreamBase, public IStreamEndPoint {
 public:
  CInstStreamCaptureBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamCaptureBase() override;

  CString GetTypeName() override;
  void OnRemove() override;
  void OnInsert() override;
  void EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) override;
  void EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) override;
  void EndPointInit(TriggerId stamp, CMonoSoundProcess* process) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
};

class CInstStreamToFloat : public CInstStreamCaptureBase {
 public:
  CInstStreamToFloat(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void L2R_TriggerId(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;

 private:
  float m_captured = 0.0f;  // written by the code every frame
  float m_sent = 0.0f;
  bool m_first = true;
};

// 233, 553, 554, 555 CInstStreamToFloatArray: inputs 0..k-1 Mono, k samples Int, k+1 Trigger;
// outputs 0..k-1 FloatArray.
class CInstStreamToFloatArray : public CInstStreamCaptureBase {
 public:
  static constexpr int32_t kMaxFrames = 44100;
  static constexpr int32_t kDefaultFrames = 1024;

  CInstStreamToFloatArray(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void RefreshLinks() override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  int32_t GetChannelCount() const { return m_channels; }

 private:
  void SetSampleCount(TriggerId id);
  void Snapshot(TriggerId id);

  int32_t m_channels = 1;
  std::unique_ptr<float[]> m_buffer;
  std::unique_ptr<float[]> m_copy;
  int32_t m_counter = 0;
  int32_t m_frames = kDefaultFrames;
  std::vector<FloatArray> m_arrays;
};
