#pragma once
// Runs DSP code (or assembler text) the way a mono output stage does: the code is assembled for
// x86_64, its outputs, inputs and variables get data-area offsets after the sound-process header,
// and the per-frame program (stage 1, stage 2, stage 3 code between the standard prologue and
// epilogue) runs once per frame with the frame index in ecx, a stretch of frames per guarded
// entry. Stage 0 code is a separate init program that runs when the data is reset. Tables the
// code names ("sine" for sin1 and cos1) are bound to their addresses when the code is built.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "asm/code/AsmMem.h"
#include "asm/code/CodeDataArea.h"
#include "platform/base/ExecutableMemory.h"
#include "platform/mfc/CString.h"

class CDspProgramRunner {
 public:
  CDspProgramRunner();
  ~CDspProgramRunner();
  CDspProgramRunner(const CDspProgramRunner&) = delete;
  CDspProgramRunner& operator=(const CDspProgramRunner&) = delete;

  // Translates DSP code, then builds it as LoadAssembler does. False with Error() set when the
  // code does not translate or the translation does not assemble.
  bool LoadDsp(const CString& code);
  // Assembles the text, lays out its data, stores the start values and runs the init program.
  // False with Error() set when the text does not assemble or the code cannot be placed.
  bool LoadAssembler(const CString& text);

  // Why the last load or run failed; empty after success.
  const CString& Error() const { return m_error; }
  // The assembler text of the last load (the translation of LoadDsp).
  const CString& AssemblerText() const { return m_assembler; }
  bool IsLoaded() const { return m_block != nullptr; }
  const CAsmMem* Block() const { return m_block.get(); }

  // Writes the start values again (the sound-process header as a new mono process has it, every
  // variable's initial value), sets the frame index to 0 and runs the init program. False when
  // the init program faults.
  bool Reset();
  // Runs count frames, each with the frame index in ecx; the index then grows by one, and after
  // each stretch of frames it is reduced by 1000000000 when it has passed that value. The frames
  // run in stretches through one guarded entry each. False, with Error() naming the fault's
  // offset and frame, when the code faults; no further frame runs then until the next load or
  // reset.
  bool RunFrames(int count = 1);
  // As RunFrames, and lane 0 of every captured output after each frame goes to lanes, frame by
  // frame: count x CapturedOutputs().size() values (a double output rounded to float). On a
  // fault the frames before the faulting one are captured; FramesRun() tells how many ran.
  bool RunFramesCaptured(int count, float* lanes);
  // The frames of the last RunFrames or RunFramesCaptured call that ran to their end.
  int FramesRun() const { return m_framesRun; }
  int32_t FrameIndex() const { return m_frame; }
  // The declared float and double outputs, in declaration order: those RunFramesCaptured reports.
  const std::vector<CString>& CapturedOutputs() const { return m_captured; }

  // Four lanes of a scalar input, output or variable, written into or read from the data area.
  // Float and int lanes need a 4-byte variable (float, int or bool), double lanes a double one;
  // a bool lane is written as the mask -1 (true) or 0. False for an unknown name, an array or a
  // variable of the other size.
  bool SetFloatLanes(const CString& name, const float lanes[4]);
  bool SetDoubleLanes(const CString& name, const double lanes[4]);
  bool SetIntLanes(const CString& name, const int32_t lanes[4]);
  bool SetBoolLanes(const CString& name, const bool lanes[4]);
  bool GetFloatLanes(const CString& name, float lanes[4]) const;
  bool GetDoubleLanes(const CString& name, double lanes[4]) const;
  bool GetIntLanes(const CString& name, int32_t lanes[4]) const;

  // Gives a scalar input the value on every lane from the next reset on, before the init program
  // runs, as a linked value reaches a code component before its first frame (a float, double or
  // int input; the value is rounded for an int). False for an unknown name or another kind.
  bool HoldInput(const CString& name, double value);

  // Data-area offset of a variable, -1 for an unknown name.
  int32_t VarOffset(const CString& name) const;
  CCodeDataArea* Data() { return m_data.get(); }
  // The byte sizes of the two programs as they run (prologue and epilogue included).
  size_t FrameProgramSize() const { return m_frameCode.Size(); }
  size_t InitProgramSize() const { return m_initCode.Size(); }

 private:
  void Unload();
  // The standard prologue, the block's stage buffers in order, the tail code if any, the epilogue.
  bool BuildProgram(ExecutableMemory& memory, std::initializer_list<int> buffers,
                    const std::vector<uint8_t>* tail = nullptr);
  bool RunProgram(const ExecutableMemory& memory, int32_t frame, const char* what);
  // Runs count frames of the program in stretches of at most maxStretch frames; start (first frame
  // of the stretch) is called before each stretch, drain (first frame, frames run) after it.
  template <typename Start, typename Drain>
  bool RunStretches(const ExecutableMemory& memory, bool touchesX87, int count, int maxStretch, Start start,
                    Drain drain);
  bool ReportFault(const ExecutableMemory& memory, int32_t frame, const char* what);
  bool BuildCaptureProgram(int64_t captureOffset);
  // The scalar variable of the name whose lanes are laneSize bytes each, else null.
  CVar* LaneVar(const CString& name, int laneSize) const;
  void WriteLanes(const CVar* var, const void* lanes, size_t size);
  void ReadLanes(const CVar* var, void* lanes, size_t size) const;
  // The four lanes of the named scalar variable whose lanes are laneSize bytes; false without one.
  bool WriteNamedLanes(const CString& name, int laneSize, const void* lanes);
  bool ReadNamedLanes(const CString& name, int laneSize, void* lanes) const;
  // Writes value on every lane of a scalar float, double or int variable; false for another kind.
  bool WriteValue(const CVar* var, double value);

  std::unique_ptr<CAsmMem> m_block;
  std::unique_ptr<CCodeDataArea> m_data;
  ExecutableMemory m_frameCode;
  ExecutableMemory m_initCode;
  // The frame program followed by the code that writes lane 0 of each captured output into the
  // caller's array, through the address the capture slots hold.
  ExecutableMemory m_captureCode;
  // Whether each program may touch the x87 state (found when it was built).
  bool m_frameTouchesX87 = true;
  bool m_captureTouchesX87 = true;
  std::vector<CString> m_captured;
  // The inputs HoldInput gave a value, written at every reset.
  std::vector<std::pair<CString, double>> m_held;
  int32_t m_captureOffset = 0;
  int m_framesRun = 0;
  CString m_assembler;
  CString m_error;
  int32_t m_frame = 0;
  bool m_faulted = false;
};
