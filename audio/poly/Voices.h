#pragma once
// What a voice allocator offers the poly section that plays its voices: the notice that a voice
// has finished sounding and its id may be given out again.
#include <cstdint>

class IVoices {
 public:
  virtual void VoiceFinished(int32_t voiceId) = 0;

 protected:
  ~IVoices() = default;
};
