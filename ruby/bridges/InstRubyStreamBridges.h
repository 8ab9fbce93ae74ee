#pragma once
// Stream components that connect audio-rate streams with Ruby scripts. CInstStreamRubyToMono
// plays the samples of Frames (or Arrays) that scripts send as a mono stream through an
// 8192-sample ring that its code reads one sample per frame. CInstStreamToRuby records a mono
// stream into a 4096-sample ring and sends the newest samples to scripts as its one Frame, after
// every audio block or when asked.
//
// Threads: the audio side never touches a Frame's own samples. The send side publishes into the
// Frame's feed (CFrameFeed), which the Ruby thread applies; the play side has the Frames and
// Arrays that scripts send read on the Ruby thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/stream/InstStreamBase.h"
#include "engine/core/Listeners.h"
#include "ruby/host/RubyTypes.h"

class CFrameFeed;

// 1033 "ToMono": input Value, output Mono. 1035: no input, output Value (the coming block's length).
namespace StreamRubyToMonoPins {
namespace In { enum : int { kValue }; }
namespace Out { enum : int { kStream }; }
}  // namespace StreamRubyToMonoPins
namespace StreamBlockRequestPins {
namespace Out { enum : int { kBlockLength }; }
}  // namespace StreamBlockRequestPins

// 1034 "ToFrame": input Mono, output Value. 1036: inputs Mono and Value (a sample count), output Value.
namespace StreamToRubyPins {
namespace In { enum : int { kStream, kRequest }; }
namespace Out { enum : int { kFrame }; }
}  // namespace StreamToRubyPins

class CInstStreamRubyToMono : public CInstStreamBase, public IBufferedInput {
 public:
  static constexpr int32_t kRingSize = 8192;

  CInstStreamRubyToMono(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamRubyToMono() override;

  void OnInsert() override;
  void OnRemove() override;
  void OnBufferedBlock(int frames) override;
  void T_Event(CTimedEventBase* event, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;

  int32_t GetReadPosition() const { return m_readPos; }
  int32_t GetLargestBlock() const { return m_largestBlock; }
  const float* GetRing() const { return m_ring.get(); }

 private:
  // Copies n samples into the ring so that they end where the read position will be after the
  // largest block.
  void Place(const float* samples, int32_t n);

  int32_t m_largestBlock = 256;
  std::unique_ptr<float[]> m_ring;  // 65536 bytes, of which the first kRingSize floats are used
  int32_t m_readPos = 0;            // advanced by the code
};

class CInstStreamToRuby : public CInstStreamBase, public IStreamEndPoint {
 public:
  static constexpr int32_t kRingSize = 4096;

  CInstStreamToRuby(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y);
  ~CInstStreamToRuby() override;

  void OnInsert() override;
  void OnRemove() override;
  void EndPointCompile(TriggerId stamp, int index, uint8_t* code, int32_t* codeSize) override;
  void EndPointAllocateOffsets(TriggerId stamp, int32_t* dataSize) override;
  void EndPointInit(TriggerId stamp, CMonoSoundProcess* process) override;
  void OnBlockDone(int frames) override;
  bool L2R_StreamIsActive(TriggerId id, int i) override;
  void L2R_ReLink(TriggerId id, int i) override;
  void T_Event(CTimedEventBase* event, int i) override;

  // Publishes the newest min(n, 4096) samples to the Frame and sends the Frame on output 0.
  void SendFrame(int32_t n);
  // The component's Frame (nil when the interpreter could not make it).
  VALUE GetFrame() const { return *m_frameSlot; }

 private:
  std::unique_ptr<float[]> m_ring;
  int32_t m_writePos = 0;  // advanced by the code
  // The global slot of the Frame. It lives on the heap: when the slot cannot be released on the
  // Ruby thread it is left behind, emptied, rather than freed under a collector root.
  VALUE* m_frameSlot;
  std::shared_ptr<CFrameFeed> m_feed;
};

// Registers the bridge classes with the factory.
void RegisterRubyStreamBridges();
