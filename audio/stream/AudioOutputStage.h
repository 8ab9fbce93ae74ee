#pragma once
// The output stage of an audio output component: lays out the data of the stream chain that ends
// at the component's inputs, compiles it into one per-frame program and one initialisation
// program, and runs the program frame by frame, handing each frame to the component; a component
// that names host rows for its inputs has its frames written there by the program itself.
#include <cstdint>
#include <vector>

#include "engine/core/ProtocolTypes.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "platform/base/ExecutableMemory.h"

class CInst;
class CMutex;
class CRuntimeContext;
struct SCodeFaultRecord;

class CAudioOutputStage : public IAudioOutputProcessing {
 public:
  ~CAudioOutputStage() override;

  // The owning component, and the copy of one computed frame into its buffers.
  virtual CInst* GetInst() = 0;
  virtual void StoreFrame(int index, int channels) = 0;
  // A component whose frames are lane 0 of each input, written into one float row per input,
  // says so here: its program then writes them itself, with no call after each frame.
  virtual bool OffersHostRows() const { return false; }
  // Floats from one frame's value to the next in every row: 1 (a buffer per input) or 2 (two
  // inputs interleaved).
  virtual int HostRowStride() const { return 1; }
  // For a stretch of count frames starting at buffer index first: rows[k] is where lane 0 of input
  // inputs[k] goes for the stretch's first frame (the next frames follow it, HostRowStride apart),
  // or null for none; accumulate adds to what the row holds instead of replacing it. False: store
  // the stretch through StoreFrame.
  virtual bool HostRows(int first, int count, int channels, const std::vector<int>& inputs, float** rows,
                        bool* accumulate) {
    (void)first, (void)count, (void)channels, (void)inputs, (void)rows, (void)accumulate;
    return false;
  }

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
  // Builds one program from the stages and the tail; false when it did not fit (the last good one
  // stays).
  bool BuildProgram(TriggerId id, std::initializer_list<int> stages, ExecutableMemory* target, const char* message,
                    const std::vector<uint8_t>& tail = {});
  // The code that writes lane 0 of each input to its host row (empty when the component does not
  // offer host rows or has more inputs than the row block holds); fills m_rowInputs.
  std::vector<uint8_t> BuildRowTail(TriggerId id);
  // Puts the host rows of a stretch into the row block; false when the stretch goes through
  // StoreFrame (the rows are then null, so that the program writes nothing).
  bool WriteRows(int first, int count, int channels);
  bool Call(const ExecutableMemory& code, int32_t frame);
  // After each frame of a stretch: the frame goes to the component's buffers, the counter and,
  // while the host plays, its position move on.
  static void AfterFrame(void* context, int32_t frame);
  // The same when the program wrote the frame to the host rows itself: the position only.
  static void AfterFrameWritten(void* context, int32_t frame);
  void FrameDone(bool store = true);
  void WritePosition();
  SCodeFaultRecord* FaultRecord();

  CMonoSoundProcess* m_pProcess = nullptr;

  CMutex* m_processLock = nullptr;  // the engine's audio lock the process runs under
  ExecutableMemory m_main;
  ExecutableMemory m_init;
  // Whether the per-frame program may touch the x87 state (found when it was built).
  bool m_mainTouchesX87 = true;
  bool m_mainX87Decided = false;  // m_mainTouchesX87 was decided for the bytes of m_main
  // What the program's tail reads, at an address fixed for the stage's life (every program built
  // names it): the frame counter of the stretch's first frame, the accumulate flag, and the row of
  // each input the program writes, in the order of m_rowInputs.
  static constexpr size_t kMaxRows = 64;
  struct SRowBlock {
    int32_t firstCounter = 0;
    int32_t accumulate = 0;
    float* rows[kMaxRows] = {};
  } m_rowBlock;
  std::vector<int> m_rowInputs;
  // The last row tail assembled and its text.
  CString m_rowTailText;
  std::vector<uint8_t> m_rowTailBytes;
  int32_t m_frameCounter = 0;
  bool m_compiled = false;
  int64_t m_hostPosition = 0;
  double m_quarterNotesPerSample = 0;
  double m_ppqPosition = 0;
  // The stretch being run: buffer index minus frame counter, channels, host playing (the position
  // moves on frame by frame) and the engine's context, whose play position moves (null: none).
  struct SStretch {
    int32_t bufferOffset = 0;
    int channels = 0;
    bool playing = false;
    CRuntimeContext* context = nullptr;
  } m_stretch;
};
