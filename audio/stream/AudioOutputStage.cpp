/*
 * Turns the stream chain behind a component's inputs into machine code and runs it one stretch of
 * frames at a time. CompileAndInit lays out the data, makes the process, builds both programs and
 * runs the initialisation once; RunFrames then calls the per-frame program for each stretch.
 * Results leave by one of two paths: StoreFrame after every frame, or a code tail that writes
 * straight into host rows described by m_rowBlock. Building and running take the owner's audio
 * lock, so a stretch does not meet a half-built program.
 */
#include "audio/stream/AudioOutputStage.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "asm/assembler/AsmCompiler.h"
#include "asm/code/AsmMem.h"
#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeFpuUse.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "engine/core/EngineServices.h"
#include "engine/core/EngineSettings.h"
#include "engine/component/Inst.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/RuntimeContext.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/UiThread.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace {

int32_t SnippetSize(int32_t number) {
  CAsmMem* block = GetStandardCodeSnippet(number, false);
  return block ? block->GetStageSize(1) : 0;
}

}  // namespace

const char* const CAudioOutputStage::kMainTooLarge =
    "The stream code is larger than the maximum code size. The previous code keeps running.";
const char* const CAudioOutputStage::kInitTooLarge =
    "The stream initialisation code is larger than the maximum code size. The previous code keeps running.";

int32_t CAudioOutputStage::GetMaxCodeSize() { return EngineSettings().GetMaxCodeSize(); }

// GetInst is pure virtual and the derived part is already gone here, so the lock comes from the
// pointer CompileAndInit kept. It is null when that never got far enough to make a process, and
// then nothing is locked.
CAudioOutputStage::~CAudioOutputStage() {
  CSingleLock lock(m_processLock, m_processLock != nullptr);
  delete m_pProcess;
  m_pProcess = nullptr;
}

void CAudioOutputStage::SetHostTime(int64_t samplePosition, double quarterNotesPerSample) {
  m_hostPosition = samplePosition;
  m_quarterNotesPerSample = quarterNotesPerSample;
}

void CAudioOutputStage::ResetChannelGates() {
  if (m_pProcess && m_pProcess->GetData()) std::memset(m_pProcess->GetData() + SoundDataHeader::kChannelMask, 0xFF, 16);
}

void CAudioOutputStage::CompileAndInit() {
  CInst* owner = GetInst();
  if (!owner || !owner->GetSynth()) return;
  // Compile takes this lock again further down, so it has to be one that the same thread may enter
  // twice.
  CSingleLock lock(&owner->AudioLock(), true);
  m_processLock = &owner->AudioLock();
  const TriggerId id = owner->NewTriggerId();
  // Offsets start behind the header, which keeps the channel mask and frame position cells clear
  // of stream values. After both loops the offset is the size of the whole data block.
  int32_t offset = SoundDataHeader::kSize;
  for (CConnectorIn* in : owner->GetInputs()) in->R2L_AllocateOffsets(id, &offset);
  IEngineServices* engine = owner->GetEngine();
  for (IStreamEndPoint* end : engine->GetStreamEndPoints()) end->EndPointAllocateOffsets(id, &offset);
  if (m_pProcess) m_pProcess->NotifyRemoved();
  delete m_pProcess;
  m_pProcess = new CMonoSoundProcess(owner->GetSynth(), offset, false);
  owner->SetSoundProcess(m_pProcess);
  engine->NotifyMainSoundProcessListeners();
  m_frameCounter = 0;
  ResetChannelGates();
  // The order matters: the row tail checks its offsets against the new process's data size, and
  // the initialisation program runs on data that InitData has already filled.
  Compile(id);
  InitData(id);
  RunInitCode();
}

void CAudioOutputStage::CompileStages(TriggerId id, std::initializer_list<int> stages, uint8_t* code, int32_t* size) {
  CInst* owner = GetInst();
  // The stage is the outer loop, so one stage is complete for every input and end point before the
  // next begins. With inputs A and B, stages {2, 1} give A2, B2, end points 2, A1, B1, end points
  // 1.
  for (int stage : stages) {
    for (CConnectorIn* in : owner->GetInputs()) in->R2L_Compile(id, stage, code, size);
    for (IStreamEndPoint* end : owner->GetEngine()->GetStreamEndPoints()) end->EndPointCompile(id, stage, code, size);
  }
}

bool CAudioOutputStage::BuildProgram(TriggerId id, std::initializer_list<int> stages, ExecutableMemory* target,
                                     const char* message, const std::vector<uint8_t>& tail) {
  // A first pass with its own id and no buffer only adds up the sizes, so the buffer is made
  // exactly as large as the program and nothing is ever written past it.
  const bool probe = IsEditorRunMode();
  int32_t needed = SnippetSize(0) + SnippetSize(1) + (probe ? SnippetSize(3) : 0) + static_cast<int32_t>(tail.size());
  CompileStages(GetInst()->NewTriggerId(), stages, nullptr, &needed);
  if (needed > GetMaxCodeSize()) {
    const CString text(message);
    // The text is captured by value because the box may be shown after this function has returned.
    RunOrPostToUiThread([text] { ShowMessageBox(text, "Stream code", MB_OK); });
    // With no earlier program to fall back on, a single return instruction is loaded, so that
    // calls have something to run.
    if (!target->IsExecutable()) {
      const uint8_t ret = 0xC3;
      target->Load(&ret, 1);
    }
    return false;
  }
  std::vector<uint8_t> code(static_cast<size_t>(needed), 0);
  // The program is laid out as snippet 0, the stages, the tail, snippet 3 in editor mode, then
  // snippet 1. The tail must follow the stages because it reads the values they have just computed
  // for this frame.
  int32_t size = CopyStandardSnippetCode(0, code.data(), 1);
  CompileStages(id, stages, code.data(), &size);
  if (!tail.empty() && size + static_cast<int32_t>(tail.size()) <= needed) {
    std::memcpy(code.data() + size, tail.data(), tail.size());
    size += static_cast<int32_t>(tail.size());
  }
  if (probe) size += CopyStandardSnippetCode(3, code.data() + size, 1);
  size += CopyStandardSnippetCode(1, code.data() + size, 1);
  ExecutableMemory fresh;
  // Both passes must agree to the byte. On a mismatch, or when loading fails, the target is left
  // untouched and the last good program stays.
  if (size != needed || !fresh.Load(code.data(), static_cast<size_t>(size))) return false;
  *target = std::move(fresh);
  return true;
}

void CAudioOutputStage::Compile(TriggerId id) {
  m_compiled = false;
  if (!m_pProcess || !GetInst()) return;
  CSingleLock lock(&GetInst()->AudioLock(), true);
  const std::vector<uint8_t> tail = BuildRowTail(id);
  const auto* oldCode = static_cast<const uint8_t*>(m_main.Code());
  // Copied before the build, which replaces the memory behind m_main.
  const std::vector<uint8_t> before(oldCode, oldCode ? oldCode + m_main.Size() : oldCode);
  // After a failed build the new input list does not match the old program's tail. Clearing it
  // makes WriteRows set null rows, so that tail writes nothing and frames go through StoreFrame.
  if (!BuildProgram(id, {2, 1, 3}, &m_main, kMainTooLarge, tail)) m_rowInputs.clear();
  BuildProgram(id, {0}, &m_init, kInitTooLarge);
  // Decided once per build: the frame loop empties the x87 stack after each frame only when the
  // program may have touched it. A build that made the same bytes again keeps the answer.
  const auto* code = static_cast<const uint8_t*>(m_main.Code());
  if (!m_mainX87Decided || !code || m_main.Size() != before.size() ||
      !std::equal(before.begin(), before.end(), code)) {
    m_mainTouchesX87 = CodeMayTouchX87(m_main.Code(), m_main.Size());
    m_mainX87Decided = true;
  }
  m_compiled = true;
}

std::vector<uint8_t> CAudioOutputStage::BuildRowTail(TriggerId id) {
  m_rowInputs.clear();
  CInst* owner = GetInst();
  const int stride = HostRowStride();
  // Only strides 1 and 2 are taken: they give index scales of 4 and 8 bytes, which x86 addressing
  // can encode directly.
  if (!OffersHostRows() || !owner || !m_pProcess || (stride != 1 && stride != 2)) return {};
  const std::vector<CConnectorIn*>& inputs = owner->GetInputs();
  if (inputs.size() > kMaxRows) return {};
  std::vector<int> written;
  std::vector<int32_t> offsets;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const int32_t offset = inputs[i]->GetOffset(id);
    // An input without a place in the data is left out, so row numbers count written inputs only.
    // If input 1 of three is skipped, written is {0, 2} and row 1 belongs to input 2.
    if (offset < 0 || static_cast<size_t>(offset) + sizeof(float) > m_pProcess->GetDataSize()) continue;
    written.push_back(static_cast<int>(i));
    offsets.push_back(offset);
  }
  // rax = the row block, rdx = frames since the stretch's first; each input's lane 0 goes to its
  // row at rdx times the stride, put in place bit for bit or added to what the row holds.
  const int scale = 4 * stride;
  // The frame counter arrives in ecx and is copied to edx first, since ecx is then reused for the
  // accumulate flag.
  CString text = "__const p_rowBlock;x86_64;mov rax,p_rowBlock;mov edx,ecx;sub edx,[rax];movsxd rdx,edx;"
                 "mov ecx,[rax+4];cmp ecx,0;jne addrows;";
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) text += "jmp rowsdone;addrows:";
    for (size_t k = 0; k < written.size(); ++k) {
      CString line;
      // Rows follow two 4-byte integers in the row block, 8 bytes each: row 0 is at byte 8, row 2
      // at byte 24.
      const int row = 8 + 8 * static_cast<int>(k);
      if (pass == 0)
        line.Format("mov rcx,[rax+%d];cmp rcx,0;je put%zu;movss xmm0,[rbp+%d];movss [rcx+rdx*%d],xmm0;put%zu:", row,
                    k, offsets[k], scale, k);
      else
        line.Format("mov rcx,[rax+%d];cmp rcx,0;je add%zu;movss xmm0,[rcx+rdx*%d];movss xmm1,[rbp+%d];"
                    "addps xmm0,xmm1;movss [rcx+rdx*%d],xmm0;add%zu:",
                    row, k, scale, offsets[k], scale, k);
      text += line;
    }
  }
  text += "rowsdone:";
  // The same text makes the same bytes (the row block stays where it is): assembled once.
  if (!m_rowTailText.IsEmpty() && text == m_rowTailText) {
    m_rowInputs = written;
    return m_rowTailBytes;
  }
  bool assembled = false;
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(text, CAsmMem::ARCH_X86_64, &assembled));
  // The address of m_rowBlock becomes part of the code, so this object must stay where it is while
  // the program can run.
  if (!assembled || !block ||
      !block->BindSymbol("p_rowBlock", static_cast<int64_t>(reinterpret_cast<uintptr_t>(&m_rowBlock))))
    return {};
  m_rowInputs = written;
  m_rowTailBytes = block->StageBuffer(1);
  m_rowTailText = text;
  return m_rowTailBytes;
}

bool CAudioOutputStage::WriteRows(int first, int count, int channels) {
  bool accumulate = false;
  const bool written =
      !m_rowInputs.empty() && HostRows(first, count, channels, m_rowInputs, m_rowBlock.rows, &accumulate);
  // HostRows may have filled some entries before declining, and the tail still runs, so every row
  // is set to null.
  if (!written) std::fill(std::begin(m_rowBlock.rows), std::end(m_rowBlock.rows), nullptr);
  // The tail subtracts this from the running counter. With a first counter of 1000, frame 1003
  // lands 3 frames into the row, at byte 24 for stride 2.
  m_rowBlock.firstCounter = m_frameCounter;
  m_rowBlock.accumulate = accumulate ? 1 : 0;
  return written;
}

void CAudioOutputStage::InitData(TriggerId id) {
  if (!m_pProcess || !GetInst() || !GetInst()->GetSynth()) return;
  for (CConnectorIn* in : GetInst()->GetInputs()) in->R2L_InitData(id, m_pProcess);
  for (IStreamEndPoint* end : GetInst()->GetEngine()->GetStreamEndPoints()) end->EndPointInit(id, m_pProcess);
}

SCodeFaultRecord* CAudioOutputStage::FaultRecord() {
  CInst* owner = GetInst();
  IEngineServices* engine = owner ? owner->GetEngine() : nullptr;
  return engine ? engine->GetCodeFaultRecord() : nullptr;
}

// Runs a program for a single frame with no callback; false when there is no code or no data to
// run it on.
bool CAudioOutputStage::Call(const ExecutableMemory& code, int32_t frame) {
  if (!code.IsExecutable() || !m_pProcess || !m_pProcess->GetData()) return false;
  return CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), frame, 1, m_pProcess->GetData(),
                              nullptr, nullptr, FaultRecord());
}

void CAudioOutputStage::RunInitCode() { Call(m_init, m_frameCounter); }

void CAudioOutputStage::RunFrames(int first, int count, int channels) {
  CInst* owner = GetInst();
  if (!owner || !owner->GetSynth()) return;
  CSingleLock lock(&owner->AudioLock(), true);
  if (!m_compiled || !m_pProcess || !m_pProcess->GetData() || count <= 0) return;
  IEngineServices* engine = owner->GetEngine();
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  // The offset turns a frame counter into a buffer index. With first 64 and counter 1000 it is
  // -936, so frame 1002 is stored at index 66.
  m_stretch = SStretch{first - m_frameCounter, channels, context && context->IsHostPlaying(), context};
  // The first frame needs its position before it runs; FrameDone writes the one for each following
  // frame.
  WritePosition();
  // One guarded entry for the whole stretch. A program that writes the host rows itself needs a
  // call after each frame only while the host plays (the position moves); otherwise each frame is
  // handed on from inside the stretch.
  const bool written = WriteRows(first, count, channels);
  const AfterFrameFn after = !written ? &AfterFrame : m_stretch.playing ? &AfterFrameWritten : nullptr;
  int32_t framesRun = 0;
  const bool ran = m_main.IsExecutable() &&
                   CallGeneratedStretch(m_main.Code(), static_cast<uint32_t>(m_main.Size()), m_frameCounter, count,
                                        m_pProcess->GetData(), nullptr, &framesRun, FaultRecord(), after, this,
                                        m_mainTouchesX87);
  // Without a callback nothing has moved the counter during the stretch, so it catches up here.
  if (written && !m_stretch.playing) m_frameCounter += framesRun;
  if (!ran) {
    // A fault (now or before) leaves the frames silent rather than holding a stale value.
    std::memset(m_pProcess->GetData() + SoundDataHeader::kSize, 0, m_pProcess->GetDataSize() - SoundDataHeader::kSize);
    // Frames that did not run still pass through FrameDone, so the buffers, the counter and the
    // host position cover the full count.
    for (int k = framesRun; k < count; ++k) FrameDone();
  }
  // Wrapped only between stretches, because the buffer offset and firstCounter rely on an unbroken
  // count within one. A counter of 1000000512 becomes 512.
  if (m_frameCounter > 1000000000) m_frameCounter -= 1000000000;
}

void CAudioOutputStage::AfterFrame(void* context, int32_t) { static_cast<CAudioOutputStage*>(context)->FrameDone(); }

void CAudioOutputStage::AfterFrameWritten(void* context, int32_t) {
  static_cast<CAudioOutputStage*>(context)->FrameDone(false);
}

void CAudioOutputStage::FrameDone(bool store) {
  if (store) StoreFrame(m_frameCounter + m_stretch.bufferOffset, m_stretch.channels);
  ++m_frameCounter;
  if (m_stretch.playing) {
    ++m_hostPosition;
    m_ppqPosition += m_quarterNotesPerSample;
    // The engine's play position cells, which its position streams read, move on frame by frame
    // too.
    m_stretch.context->StepPlayPosition(m_quarterNotesPerSample);
    WritePosition();
  }
}

void CAudioOutputStage::WritePosition() {
  const float lane0 = static_cast<float>(m_hostPosition);
  std::memcpy(m_pProcess->GetData() + SoundDataHeader::kFramePosition, &lane0, sizeof lane0);
}
