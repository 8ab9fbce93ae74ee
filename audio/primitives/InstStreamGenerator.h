#pragma once
// Stream generators: a phase ramp with reset, a single impulse per sound process, a frame counter
// kept in the component's memory (shared by every process that runs it), and a reader that plays
// a float array's values by a stream index.
#include "audio/primitives/InstStreamPack.h"

enum StreamRampPin { kRampFrequencyIn = 0, kRampResetIn = 1, kRampOut = 0 };
enum StreamImpulsePin { kImpulseOut = 0 };
enum StreamCounterPin { kCounterResetIn = 0, kCounterOut = 0 };
enum StreamFloatArrayReadPin { kArrayIn = 0, kArrayIndexIn = 1, kArrayValueOut = 0 };

class CInstStreamRamp : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamRamp(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamImpulse : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamImpulse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// The count before this frame's increment; a trigger on the reset input zeroes all lanes.
class CInstStreamCounter : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamCounter(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  alignas(16) float m_counter[4] = {};
};

class CInstStreamCounterDouble : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamCounterDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;

 private:
  alignas(16) double m_counter[4] = {};
};

// Lane k of the output is buffer[round(index lane k) & 2047]; the buffer holds the first 2048
// values of the input array as of the last refill (a trigger, a relink, or once after loading).
class CInstStreamFloatArrayRead : public CInstStreamFixed {
 public:
  static constexpr int kBufferSize = 2048;
  static const char* const kCodeText;
  CInstStreamFloatArrayRead(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  void L2R_TriggerId(TriggerId id, int i) override;
  void RefreshLinks() override;

 private:
  void Refill(TriggerId id);
  alignas(16) float m_buffer[kBufferSize] = {};
};
