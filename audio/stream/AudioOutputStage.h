#pragma once
// The output stage of an audio output component: lays out the data of the stream chain that ends
// at the component's inputs, compiles it into one per-frame program and one initialisation
// program, and runs the program frame by frame, handing each frame to the component.
#include <cstdint>
#include <vector>

#include "engine/core/ProtocolTypes.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "platform/base/ExecutableMemory.h"

class CInst;
struct SCodeFaultRecord;

class CAudioOutputStage : public IAudioOutputProcessing {
 public:
  ~CAudioOutputStage() override;

  // The owning component, and the copy of one computed frame into its buffers.
  virtual CInst* GetInst() = 0;
  virtual void StoreFrame(int index, int channels) = 0;

  CMonoSoundProcess* GetSoundProcess() override { return m_pProcess; }
  bool IsReady() override { return m_compiled; }
  // New layout from the end of the header, a new process, frame counter 0, code, data, init run.
  void CompileAndInit() override;
  // New code without a new layout.
  virtual void Compile(TriggerId id);
  void InitData(TriggerId id) override;
  int64_t GetSamplePosition() override { return m_frameCounter; }
  void RunInitCode() override;
  void RunFrames(int first, int count, int channels) override;
  void ResetChannelGates();
  // The built per-frame and initialisation programs (for listings).
  const ExecutableMemory& GetMainProgram() const { return m_main; }
  const ExecutableMemory& GetInitProgram() const { return m_init; }

  // The host's play position in samples and the quarter notes per sample, updated by the
  // plug-in shell each block; advanced here while the host plays.
  void SetHostTime(int64_t samplePosition, double quarterNotesPerSample) override;
  int64_t GetHostSamplePosition() const { return m_hostPosition; }
  double GetPlayPosition() const { return m_ppqPosition; }

  // The maximum size of either program (the engine settings').
  static int32_t GetMaxCodeSize();
  // Text shown once when a program does not fit (main, init).
  static const char* const kMainTooLarge;
  static const char* const kInitTooLarge;

 private:
  // Runs the compile pass of the stages through the inputs and the engine's end points; a null
  // buffer only adds up the sizes.
  void CompileStages(TriggerId id, std::initializer_list<int> stages, uint8_t* code, int32_t* size);
  // Builds one program from the stages; false when it did not fit (the last good one stays).
  bool BuildProgram(TriggerId id, std::initializer_list<int> stages, ExecutableMemory* target, const char* message);
  bool Call(const ExecutableMemory& code, int32_t frame);
  // After each frame of a stretch: the frame goes to the component's buffers, the counter and,
  // while the host plays, its position move on.
  static void AfterFrame(void* context, int32_t frame);
  void FrameDone();
  void WritePosition();
  SCodeFaultRecord* FaultRecord();

  CMonoSoundProcess* m_pProcess = nullptr;
  ExecutableMemory m_main;
  ExecutableMemory m_init;
  // Whether the per-frame program may touch the x87 state (found when it was built).
  bool m_mainTouchesX87 = true;
  int32_t m_frameCounter = 0;
  bool m_compiled = false;
  int64_t m_hostPosition = 0;
  double m_quarterNotesPerSample = 0;
  double m_ppqPosition = 0;
  // The stretch being run: buffer index minus frame counter, channels, host playing.
  struct SStretch {
    int32_t bufferOffset = 0;
    int channels = 0;
    bool playing = false;
  } m_stretch;
};
