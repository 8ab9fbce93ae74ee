#pragma once
// Delay lines: a ring of 262144 frames per component written in stage 3 and read in stage 1, so
// a frame written in frame n is read in frame n + d + 1; and the one-sample delay.
#include <memory>

#include "audio/primitives/InstStreamPack.h"
#include "platform/base/ZeroedBuffer.h"

enum StreamDelayPin { kDelaySignalIn = 0, kDelayLengthIn = 1, kDelayOut = 0 };
enum StreamDelaySamplePin { kDelaySampleIn = 0, kDelaySampleOut = 0 };

class CInstStreamDelayBase : public CInstStreamFixed {
 public:
  static constexpr int kFrames = 262144;
  ~CInstStreamDelayBase() override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void R2L_InitSound(TriggerId id, CSoundContext* context, int i) override;
  void R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) override;
  int32_t GetDelayBytes() const { return m_delayBytes; }

 protected:
  CInstStreamDelayBase(const char* className, const char* text, int frameBytes, int nameId, int helpId, int typeId,
                       CSynth* synth, CInstCustom* parent, int x, int y);

 private:
  // Reads the delay input, limits it to 1 .. 262143 frames and clears the line, under the
  // audio lock.
  void ApplyDelay(TriggerId id);
  void Clear();

  int m_frameBytes;
  CZeroedBuffer<uint8_t> m_buffer;
  int32_t m_delayBytes;
};

class CInstStreamDelay : public CInstStreamDelayBase {
 public:
  static const char* const kCodeText;
  CInstStreamDelay(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamDelayDouble : public CInstStreamDelayBase {
 public:
  static const char* const kCodeText;
  CInstStreamDelayDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamDelaySample : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamDelaySample(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstStreamDelaySampleDouble : public CInstStreamFixed {
 public:
  static const char* const kCodeText;
  CInstStreamDelaySampleDouble(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
