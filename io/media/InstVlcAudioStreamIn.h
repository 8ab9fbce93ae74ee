#pragma once
// The audio input: plays a media location through libVLC and delivers its sound as two Mono
// outputs, with play, pause and stop and state and position outputs. libVLC's audio callbacks hand
// over every decoded frame, first to last, on libVLC's thread, which writes an intake ring without
// a lock; before each audio block the block call copies the block's frames from the ring into the
// buffer that the component's stream code reads frame by frame. The ring is a queue: no frame is
// skipped or repeated; running dry plays silence until half the buffer length has come again.
// libVLC's own audio output stays closed.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/devices/StreamCodePasses.h"
#include "engine/core/Listeners.h"
#include "engine/runtime/SyncInst.h"
#include "platform/ui/window/WindowsTimer.h"

class CAsmMem;
struct libvlc_instance_t;
struct libvlc_media_player_t;

namespace VlcAudioPins {
namespace In {
enum : int { kLocation, kPlay, kPause, kStop, kBufferSeconds };
}
namespace Out {
enum : int { kLeft, kRight, kState, kPosition };
}
}  // namespace VlcAudioPins

class CInstVlcAudioStreamIn : public CSyncInst, public IBufferedInput, public IWindowsTimer {
 public:
  // Frames per channel of the block buffer: the largest audio block the stream code reads.
  static constexpr int kBlockFrames = 8192;
  static constexpr int kMinRingFrames = 11025;
  // Room in the ring beyond the buffer length, in seconds: libVLC hands over about a second of
  // sound at once as it starts.
  static constexpr int kStartBurstSeconds = 3;
  static const char* const kCodeText;
  // Code of the event posted when the media has ended or failed (sound arrival posts code 0).
  static constexpr int32_t kEndEvent = 1;

  CInstVlcAudioStreamIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstVlcAudioStreamIn() override;

  void L2R_TriggerId(TriggerId id, int i) override;
  void OnSyncEvent(SyncEvent* event) override;
  int32_t R2L_GetInt(TriggerId id, int o) override;
  float R2L_GetFloat(TriggerId id, int o) override;
  void RefreshLinks() override;
  void OnRemove() override;
  void OnInsert() override;
  bool TriggerOnLinkChange(int i) override;
  void R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) override;
  void R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  int32_t R2L_GetOffset(TriggerId id, int i) override;

  // Audio thread, before the stream code runs for a block of at most kBlockFrames frames.
  void OnBufferedBlock(int frames) override;
  // While the end of a media waits for the ring to play out.
  void OnTimer() override;

  // libVLC's decoding thread: the format its audio output delivers, and the delivery.
  int DeliveryRate() const { return m_deliveryRate.load(); }
  unsigned DeliveryChannels() const { return m_deliveryChannels.load(); }
  void SetDeliveryChannels(unsigned channels) { m_deliveryChannels = channels; }
  void PostRender(const int16_t* samples, unsigned channels, unsigned frames);
  // libVLC's event thread: the media has ended or failed; no more sound comes.
  void DeliveryEnded();

  int RingCapacity() const { return m_capacity; }
  const float* BlockBuffer() const { return m_block; }
  CAsmMem* GetCode() const { return m_code; }

 private:
  void Play(TriggerId id);
  void Stop();
  void Pause();
  void RefreshState();
  void ShowPlayerState();
  // Fires output 3 when the position differs from the one shown before.
  void RefreshPosition(float shown);
  void ResizeRing(int capacity, int rate);

  std::mutex m_streamMutex;  // the ring against its replacement
  alignas(16) float m_block[2 * kBlockFrames] = {};
  int32_t m_counter = 0;
  CAsmMem* m_code = nullptr;
  TriggerId m_offsetId = -1;
  CStreamCodePasses m_passes;
  std::vector<int32_t> m_outputOffsets;
  libvlc_instance_t* m_instance = nullptr;
  libvlc_media_player_t* m_player = nullptr;
  int32_t m_state = 0;
  float m_position = 0.0f;
  bool m_active = false;
  bool m_watchingEnd = false;  // the player's end and failure call us
  // The player state a pause or resume asked for, until the player reports it (-1: none).
  int m_pauseTarget = -1;
  // Intake ring: left block then right block, m_frames frames each. The capacity (the buffer
  // length) sets when reading starts, half of it being there; the ring has room beyond it for
  // the burst libVLC delivers as it starts. Positions count frames since playback started: the
  // decoding thread only advances the write position, the audio thread only the read position,
  // so every frame is read once, in order, and none is overwritten before it was read.
  int m_capacity = 0;
  int m_frames = 0;
  int m_ringRate = 0;  // the sample rate the ring's start-up room was sized for
  std::unique_ptr<float[]> m_ring;
  std::atomic<int64_t> m_writePos{0};
  std::atomic<int64_t> m_readPos{0};
  bool m_reading = false;  // audio thread, under the stream mutex
  // Set when libVLC has delivered the media's last frame: what the ring holds then plays although
  // less than half the buffer length is there, and the end shows once it has played.
  std::atomic<bool> m_deliveryEnded{false};
  std::unique_ptr<CWindowsTimer> m_endTimer;
  std::atomic<int32_t> m_playSerial{0};  // counts plays: an end event names the play it ends
  int64_t m_endReadPos = 0;
  int64_t m_endReadSinceMs = 0;
  std::atomic<int> m_deliveryRate{44100};
  std::atomic<unsigned> m_deliveryChannels{2};
};
