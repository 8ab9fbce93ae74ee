/*
 * Turns the stream components wired to an output's inputs into two pieces of machine code, one for
 * initialisation and one for a frame, and runs both over one data block. CompileAndInit works in a
 * fixed order: offsets, data block, code, start values, init code. RunFrames then calls the main
 * code once per frame and passes on to StoreFrame. Rebuilding and rendering hold the same global
 * audio lock, so neither meets the other half done.
 */
#include "audio/AudioOutputStage.h"

#include <cstring>

#include "asm/CodeDataArea.h"
#include "asm/CodeRunner.h"
#include "asm/SnippetCache.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Inst.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/RunMode.h"
#include "engine/links/ConnectorIn.h"
#include "engine/synth/RuntimeContext.h"
#include "platform/base/DebugOutput.h"
#include "platform/base/UiThread.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/MessageBox.h"

namespace {
int32_t g_maxCodeSize = 500000;
constexpr int32_t kSlack = 1 << 16;  // room past the maximum for the code that shows it overflowed
}  // namespace

const char* const CAudioOutputStage::kMainTooLarge =
    "The stream code is larger than the maximum code size. The previous code keeps running.";
const char* const CAudioOutputStage::kInitTooLarge =
    "The stream initialisation code is larger than the maximum code size. The previous code keeps running.";

int32_t CAudioOutputStage::GetMaxCodeSize() { return g_maxCodeSize; }
void CAudioOutputStage::SetMaxCodeSize(int32_t size) { g_maxCodeSize = size > 0 ? size : 500000; }

CAudioOutputStage::~CAudioOutputStage() {
  // Keeps the process from being deleted while RunFrames works on it in another thread.
  CSingleLock lock(&GlobalAudioLock(), true);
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
  CSingleLock lock(&GlobalAudioLock(), true);
  const TriggerId id = owner->NewTriggerId();
  // The header takes the front of the block, so the inputs' offsets start after it. Whatever
  // offset has grown to in the end is the size given to the new process.
  int32_t offset = SoundDataHeader::kSize;
  for (CConnectorIn* in : owner->GetInputs()) in->R2L_AllocateOffsets(id, &offset);
  if (m_pProcess) m_pProcess->NotifyRemoved();
  delete m_pProcess;
  m_pProcess = new CMonoSoundProcess(owner->GetSynth(), offset, false);
  owner->SetSoundProcess(m_pProcess);
  m_frameCounter = 0;
  ResetChannelGates();
  // The id that gave out the offsets also goes through code and data. The init code runs last,
  // once InitData has filled the block.
  Compile(id);
  InitData(id);
  RunInitCode();
}

bool CAudioOutputStage::BuildProgram(TriggerId id, std::initializer_list<int> stages, ExecutableMemory* target,
                                     const char* message) {
  // The size is checked only after all code is written, so the buffer is larger than the limit:
  // 500000 + 65536 = 565536 bytes by default.
  std::vector<uint8_t> code(static_cast<size_t>(GetMaxCodeSize()) + kSlack, 0);
  int32_t size = CopyStandardSnippetCode(0, code.data(), 1);
  for (int stage : stages)
    for (CConnectorIn* in : GetInst()->GetInputs()) in->R2L_Compile(id, stage, code.data(), &size);
  if (IsEditorRunMode()) size += CopyStandardSnippetCode(3, code.data() + size, 1);
  size += CopyStandardSnippetCode(1, code.data() + size, 1);
  if (size > GetMaxCodeSize()) {
    const CString text(message);
    RunOrPostToUiThread([text] { ShowMessageBox(text, "Stream code", MB_OK); });
    // With no earlier code to fall back on, a lone x86 ret is loaded, so a call returns at once.
    if (!target->IsExecutable()) {
      const uint8_t ret = 0xC3;
      target->Load(&ret, 1);
    }
    return false;
  }
  // Loaded into a separate object first, so a failed Load leaves the target as it was.
  ExecutableMemory fresh;
  if (!fresh.Load(code.data(), static_cast<size_t>(size))) return false;
  *target = std::move(fresh);
  return true;
}

void CAudioOutputStage::Compile(TriggerId id) {
  m_compiled = false;
  if (!m_pProcess || !GetInst()) return;
  CSingleLock lock(&GlobalAudioLock(), true);
  // Stage 2 comes before 1 and 3 in the main code; stage 0 goes to the init code alone. A program
  // refused for its size still ends in m_compiled being true, as its target then holds the earlier
  // code or the ret.
  BuildProgram(id, {2, 1, 3}, &m_main, kMainTooLarge);
  BuildProgram(id, {0}, &m_init, kInitTooLarge);
  m_compiled = true;
}

void CAudioOutputStage::InitData(TriggerId id) {
  if (!m_pProcess || !GetInst()) return;
  for (CConnectorIn* in : GetInst()->GetInputs()) in->R2L_InitData(id, m_pProcess);
}

bool CAudioOutputStage::Call(const ExecutableMemory& code, int32_t frame) {
  if (!code.IsExecutable() || !m_pProcess || !m_pProcess->GetData()) return false;
  return CallGeneratedStretch(code.Code(), static_cast<uint32_t>(code.Size()), frame, 1, m_pProcess->GetData());
}

void CAudioOutputStage::RunInitCode() { Call(m_init, m_frameCounter); }

void CAudioOutputStage::RunFrames(int first, int count, int channels) {
  CInst* owner = GetInst();
  if (!owner || !owner->GetSynth()) return;
  CSingleLock lock(&GlobalAudioLock(), true);
  if (!m_compiled || !m_pProcess || !m_pProcess->GetData()) return;
  IEngineServices* engine = owner->GetEngine();
  CRuntimeContext* context = engine ? engine->GetRuntimeContext() : nullptr;
  const bool playing = context && context->IsHostPlaying();
  uint8_t* position = m_pProcess->GetData() + SoundDataHeader::kFramePosition;
  // A float holds whole numbers exactly up to 16777216; later positions are rounded.
  float lane0 = static_cast<float>(m_hostPosition);
  std::memcpy(position, &lane0, sizeof lane0);
  for (int k = 0; k < count; ++k) {
    if (!Call(m_main, m_frameCounter)) {
      // A fault (now or before) leaves the frame silent rather than holding a stale value.
      if (m_pProcess) std::memset(m_pProcess->GetData() + SoundDataHeader::kSize, 0,
                                  m_pProcess->GetDataSize() - SoundDataHeader::kSize);
    }
    StoreFrame(first, channels);
    ++first;
    ++m_frameCounter;
    // The host position stands still while the host is stopped, but m_frameCounter moves on
    // regardless.
    if (playing) {
      ++m_hostPosition;
      m_ppqPosition += m_quarterNotesPerSample;
      lane0 = static_cast<float>(m_hostPosition);
      std::memcpy(position, &lane0, sizeof lane0);
    }
  }
  // Keeps the counter within the int32_t that Call takes: 1000000005 becomes 5.
  if (m_frameCounter > 1000000000) m_frameCounter -= 1000000000;
}
