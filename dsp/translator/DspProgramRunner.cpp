#include "dsp/translator/DspProgramRunner.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <vector>

#include "asm/assembler/AsmCompiler.h"
#include "asm/run/CodeFpuUse.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "asm/run/WaveTables.h"
#include "dsp/translator/DspTranslator.h"
#include "platform/base/DebugOutput.h"

namespace {

constexpr int kPrologue = 0;
constexpr int kEpilogue = 1;
// The per-frame program runs stage buffers 2, 1 and 3 (the language's stages 1, 2 and 3); the
// init program runs stage buffer 0.
constexpr int kInitBuffer = 0;
// The pass id handed to the variables when they write their start values.
constexpr int kStorePass = 0;
// The frame index is brought back by this much after a run that took it past this value.
constexpr int32_t kFrameWrap = 1000000000;
// Longest part of an assembler error that goes into Error().
constexpr size_t kErrorExcerpt = 120;
// The capture slots after the variables: the address lane 0 of the stretch's first frame goes to
// (8 bytes), then that frame's index.
constexpr int kCaptureSlotBytes = 16;
// Output types whose lanes hold masks, not numbers: they are not captured.
bool IsBooleanOutput(int32_t dataType) { return dataType == 44 || dataType == 25 || dataType == 31; }

// Collects the debug output while it lives and puts the previous sink back at the end.
class AssemblerMessageCapture {
 public:
  explicit AssemblerMessageCapture(std::string* text)
      : m_previous(SetDebugSink([text](const std::string& line) { *text += line; })) {}
  ~AssemblerMessageCapture() { SetDebugSink(m_previous); }
  AssemblerMessageCapture(const AssemblerMessageCapture&) = delete;
  AssemblerMessageCapture& operator=(const AssemblerMessageCapture&) = delete;

 private:
  DebugSink m_previous;
};

int64_t AlignUp(int64_t value) { return (value + 15) / 16 * 16; }

}  // namespace

CDspProgramRunner::CDspProgramRunner() = default;
CDspProgramRunner::~CDspProgramRunner() = default;

void CDspProgramRunner::Unload() {
  m_frameCode.Release();
  m_initCode.Release();
  m_captureCode.Release();
  m_captured.clear();
  m_held.clear();
  m_captureOffset = 0;
  m_frameTouchesX87 = true;
  m_captureTouchesX87 = true;
  m_framesRun = 0;
  m_data.reset();
  m_block.reset();
  m_frame = 0;
  m_faulted = false;
}

bool CDspProgramRunner::LoadDsp(const CString& code) {
  Unload();
  m_error.Empty();
  CString text;
  CDspTranslator::Translate(text, code);
  m_assembler = text;
  if (CDspTranslator::LastTranslateFailed()) {
    const CString reason = CDspTranslator::LastFailureText();
    if (!reason.IsEmpty())
      m_error.Format("the DSP code does not translate: %s", reason.GetString());
    else if (CDspTranslator::LastParseStopLine() > 0)
      m_error.Format("the DSP code does not parse: stopped at line %d", CDspTranslator::LastParseStopLine());
    else
      m_error = "the DSP code does not translate";
    return false;
  }
  const bool ok = LoadAssembler(text);
  m_assembler = text;
  return ok;
}

bool CDspProgramRunner::LoadAssembler(const CString& text) {
  Unload();
  m_error.Empty();
  m_assembler = text;

  // The assembler reports a syntax error on the debug output only; keep it for Error() and pass
  // it on.
  std::string messages;
  bool assembled = false;
  std::unique_ptr<CAsmMem> block;
  {
    AssemblerMessageCapture capture(&messages);
    block.reset(CAsmCompiler::Compile(text, CAsmMem::ARCH_X86_64, &assembled));
  }
  if (!messages.empty()) DebugOutput(messages);
  if (!assembled) {
    std::string excerpt = messages.substr(0, messages.find_first_of("\r\n"));
    if (excerpt.size() > kErrorExcerpt) excerpt = excerpt.substr(0, kErrorExcerpt) + "...";
    m_error = excerpt.empty() ? CString("the assembler text does not assemble")
                              : CString("the assembler text does not assemble: " + excerpt);
    return false;
  }

  // Bind every table the code names, and wait until a table built on a worker is complete.
  for (const SCodeFixup& fixup : std::vector<SCodeFixup>(block->Fixups())) {
    void* table = GetWaveTable(fixup.name);
    if (!table) {
      m_error = "the code names an unknown symbol: " + fixup.name;
      return false;
    }
    if (!block->BindSymbol(fixup.name, static_cast<int64_t>(reinterpret_cast<uintptr_t>(table)))) {
      m_error = "the code cannot address the table " + fixup.name;
      return false;
    }
    while (!WaveTableBuilt(fixup.name)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  // Outputs first, then inputs, then every other variable in the block's order, each 16-byte
  // aligned after the sound-process header.
  std::vector<CVar*> order;
  std::unordered_set<const CVar*> placed;
  auto place = [&order, &placed](CVar* var) {
    if (var && placed.insert(var).second) order.push_back(var);
  };
  for (const SAsmDeclaration& output : block->Outputs()) place(block->FindVar(output.name));
  for (const SAsmDeclaration& input : block->Inputs()) place(block->FindVar(input.name));
  for (CVar* var : block->Vars()) place(var);
  int64_t offset = SoundDataHeader::kSize;
  for (CVar* var : order) {
    block->SetVarAddress(var->GetName(), static_cast<int32_t>(offset));
    offset = AlignUp(offset + var->GetDataSize());
    if (offset >= INT32_MAX - 16) {
      m_error = "the code's data does not fit a data area";
      return false;
    }
  }
  // The capture slots follow the variables.
  for (const SAsmDeclaration& output : block->Outputs()) {
    const CVar* var = block->FindVar(output.name);
    if (var && !IsBooleanOutput(output.dataType) && (var->GetType() == CVT_FLOAT || var->GetType() == CVT_DOUBLE))
      m_captured.push_back(output.name);
  }
  const int64_t captureOffset = offset;
  offset = AlignUp(offset + kCaptureSlotBytes);
  if (offset >= INT32_MAX - 16) {
    m_captured.clear();
    m_error = "the code's data does not fit a data area";
    return false;
  }
  try {
    m_data = std::make_unique<CCodeDataArea>(static_cast<size_t>(offset));
  } catch (const std::bad_alloc&) {
    m_error.Format("no memory for a data area of %lld bytes", static_cast<long long>(offset));
    return false;
  }
  m_block = std::move(block);

  if (!BuildProgram(m_frameCode, {2, 1, 3}) || !BuildProgram(m_initCode, {kInitBuffer}) ||
      !BuildCaptureProgram(captureOffset)) {
    Unload();
    m_error = "no executable memory for the code";
    return false;
  }
  // Decided once here: the frame loop empties the x87 stack after each frame only for code that
  // may have touched it.
  m_frameTouchesX87 = CodeMayTouchX87(m_frameCode.Code(), m_frameCode.Size());
  m_captureTouchesX87 = CodeMayTouchX87(m_captureCode.Code(), m_captureCode.Size());
  return Reset();
}

bool CDspProgramRunner::BuildProgram(ExecutableMemory& memory, std::initializer_list<int> buffers,
                                     const std::vector<uint8_t>* tail) {
  std::vector<uint8_t> program;
  auto append = [&program](const std::vector<uint8_t>& code) { program.insert(program.end(), code.begin(), code.end()); };
  append(GetStandardCodeSnippet(kPrologue, false)->StageBuffer(1));
  for (int buffer : buffers) append(m_block->StageBuffer(buffer));
  if (tail) append(*tail);
  append(GetStandardCodeSnippet(kEpilogue, false)->StageBuffer(1));
  return memory.Load(program.data(), program.size());
}

bool CDspProgramRunner::BuildCaptureProgram(int64_t captureOffset) {
  m_captureOffset = static_cast<int32_t>(captureOffset);
  // The frame's row of the caller's array: rax = the stretch's first row, rdx = (ecx - first
  // frame) x row bytes; then lane 0 of each output into its column.
  const int rowBytes = 4 * static_cast<int>(m_captured.size());
  CString text;
  text.Format("mov rax,[rbp+%d];mov edx,ecx;sub edx,[rbp+%d];imul edx,edx,%d;movsxd rdx,edx;", m_captureOffset,
              m_captureOffset + 8, rowBytes);
  for (size_t column = 0; column < m_captured.size(); ++column) {
    const CVar* var = m_block->FindVar(m_captured[column]);
    const int target = 4 * static_cast<int>(column);
    CString line;
    if (var->GetType() == CVT_DOUBLE)
      line.Format("cvtsd2ss xmm0,[rbp+%d];movss [rax+rdx+%d],xmm0;", var->GetAddress(), target);
    else
      line.Format("mov ecx,[rbp+%d];mov [rax+rdx+%d],ecx;", var->GetAddress(), target);
    text += line;
  }
  bool assembled = false;
  std::unique_ptr<CAsmMem> capture(CAsmCompiler::Compile(text, CAsmMem::ARCH_X86_64, &assembled));
  if (!assembled) return false;
  return BuildProgram(m_captureCode, {2, 1, 3}, m_captured.empty() ? nullptr : &capture->StageBuffer(1));
}

bool CDspProgramRunner::Reset() {
  if (!m_block) {
    if (m_error.IsEmpty()) m_error = "no code loaded";
    return false;
  }
  m_error.Empty();
  m_frame = 0;
  m_faulted = false;
  // A new run starts without a recorded fault, as when an audio device starts.
  ClearCodeFaultRecord();

  std::memset(m_data->Data(), 0, m_data->Size());
  // The header as a new mono process under an output stage has it: gate and trigger 0, global
  // channel id -1 and every lane of the channel mask in use.
  for (int lane = 0; lane < 4; ++lane) {
    m_data->At<int32_t>(SoundDataHeader::kGlobalChannelId)[lane] = -1;
    m_data->At<int32_t>(SoundDataHeader::kChannelMask)[lane] = -1;
  }
  uint8_t* base = m_data->Data();
  for (CVar* var : m_block->Vars()) var->StoreValue(kStorePass, &base);
  for (const auto& [name, value] : m_held) WriteValue(m_block->FindVar(name), value);
  return RunProgram(m_initCode, 0, "init program");
}

bool CDspProgramRunner::HoldInput(const CString& name, double value) {
  if (!m_block || !WriteValue(m_block->FindVar(name), value)) return false;
  m_held.emplace_back(name, value);
  return Reset();
}

bool CDspProgramRunner::WriteValue(const CVar* var, double value) {
  if (!var) return false;
  switch (var->GetType()) {
    case CVT_FLOAT: {
      const float lanes[4] = {static_cast<float>(value), static_cast<float>(value), static_cast<float>(value),
                              static_cast<float>(value)};
      WriteLanes(var, lanes, sizeof lanes);
      return true;
    }
    case CVT_DOUBLE: {
      const double lanes[4] = {value, value, value, value};
      WriteLanes(var, lanes, sizeof lanes);
      return true;
    }
    case CVT_INT: {
      const auto whole = static_cast<int32_t>(std::lround(value));
      const int32_t lanes[4] = {whole, whole, whole, whole};
      WriteLanes(var, lanes, sizeof lanes);
      return true;
    }
    default:
      return false;
  }
}

template <typename Start, typename Drain>
bool CDspProgramRunner::RunStretches(const ExecutableMemory& memory, bool touchesX87, int count, int maxStretch,
                                     Start start, Drain drain) {
  m_framesRun = 0;
  if (!m_block) {
    if (m_error.IsEmpty()) m_error = "no code loaded";
    return false;
  }
  if (m_faulted) return false;
  int32_t* position = m_data->At<int32_t>(SoundDataHeader::kFramePosition);
  while (m_framesRun < count) {
    const int32_t first = m_frame;
    const int stretch = std::min(count - m_framesRun, maxStretch);
    start(first);
    int32_t ran = 0;
    const bool ok = CallGeneratedStretch(memory.Code(), static_cast<uint32_t>(memory.Size()), first, stretch,
                                         m_data->Data(), position, &ran, nullptr, nullptr, nullptr, touchesX87);
    m_frame += ran;
    m_framesRun += ran;
    drain(first, ran);
    if (!ok) return ReportFault(memory, first + ran, "frame");
    // As the output stage does after a block, so that the index never overflows.
    if (m_frame > kFrameWrap) m_frame -= kFrameWrap;
  }
  return true;
}

bool CDspProgramRunner::RunFrames(int count) {
  return RunStretches(m_frameCode, m_frameTouchesX87, count, kFrameWrap, [](int32_t) {}, [](int32_t, int32_t) {});
}

bool CDspProgramRunner::RunFramesCaptured(int count, float* lanes) {
  const size_t columns = m_captured.size();
  // The code writes each frame's row straight into lanes: before each stretch the address of its
  // first row and that frame's index go into the capture slots. A stretch keeps its row offsets
  // within 32 bits.
  const int maxStretch = columns == 0 ? kFrameWrap : static_cast<int>(INT32_MAX / (4 * columns)) - 1;
  size_t written = 0;
  return RunStretches(
      m_captureCode, m_captureTouchesX87, count, std::min(maxStretch, kFrameWrap),
      [&](int32_t first) {
        float* row = lanes + written;
        std::memcpy(m_data->Data() + m_captureOffset, &row, sizeof row);
        std::memcpy(m_data->Data() + m_captureOffset + 8, &first, sizeof first);
      },
      [&](int32_t, int32_t ran) { written += static_cast<size_t>(ran > 0 ? ran : 0) * columns; });
}

bool CDspProgramRunner::RunProgram(const ExecutableMemory& memory, int32_t frame, const char* what) {
  if (CallGeneratedCode(memory.Code(), static_cast<uint32_t>(memory.Size()), frame, m_data->Data())) return true;
  return ReportFault(memory, frame, what);
}

bool CDspProgramRunner::ReportFault(const ExecutableMemory& memory, int32_t frame, const char* what) {
  m_faulted = true;
  const SCodeFaultRecord* record = GetCodeFaultRecord();
  const uintptr_t base = reinterpret_cast<uintptr_t>(memory.Code());
  const uintptr_t fault = record->faultAddress.load();
  if (record->codeBase.load() == base && fault >= base)
    m_error.Format("the %s faulted at byte %llu of its code (frame %d)", what,
                   static_cast<unsigned long long>(fault - base), frame);
  else
    m_error.Format("the %s did not run: a fault is recorded", what);
  return false;
}

CVar* CDspProgramRunner::LaneVar(const CString& name, int laneSize) const {
  if (!m_block) return nullptr;
  CVar* var = m_block->FindVar(name);
  if (!var) return nullptr;
  const CodeVarType type = var->GetType();
  if (laneSize == 8) return type == CVT_DOUBLE ? var : nullptr;
  return type == CVT_FLOAT || type == CVT_INT ? var : nullptr;
}

void CDspProgramRunner::WriteLanes(const CVar* var, const void* lanes, size_t size) {
  std::memcpy(m_data->Data() + var->GetAddress(), lanes, size);
}

void CDspProgramRunner::ReadLanes(const CVar* var, void* lanes, size_t size) const {
  std::memcpy(lanes, m_data->Data() + var->GetAddress(), size);
}

bool CDspProgramRunner::WriteNamedLanes(const CString& name, int laneSize, const void* lanes) {
  const CVar* var = LaneVar(name, laneSize);
  if (!var) return false;
  WriteLanes(var, lanes, 4 * static_cast<size_t>(laneSize));
  return true;
}

bool CDspProgramRunner::ReadNamedLanes(const CString& name, int laneSize, void* lanes) const {
  const CVar* var = LaneVar(name, laneSize);
  if (!var) return false;
  ReadLanes(var, lanes, 4 * static_cast<size_t>(laneSize));
  return true;
}

bool CDspProgramRunner::SetFloatLanes(const CString& name, const float lanes[4]) {
  return WriteNamedLanes(name, 4, lanes);
}

bool CDspProgramRunner::SetDoubleLanes(const CString& name, const double lanes[4]) {
  return WriteNamedLanes(name, 8, lanes);
}

bool CDspProgramRunner::SetIntLanes(const CString& name, const int32_t lanes[4]) {
  return WriteNamedLanes(name, 4, lanes);
}

bool CDspProgramRunner::SetBoolLanes(const CString& name, const bool lanes[4]) {
  const int32_t masks[4] = {lanes[0] ? -1 : 0, lanes[1] ? -1 : 0, lanes[2] ? -1 : 0, lanes[3] ? -1 : 0};
  return SetIntLanes(name, masks);
}

bool CDspProgramRunner::GetFloatLanes(const CString& name, float lanes[4]) const {
  return ReadNamedLanes(name, 4, lanes);
}

bool CDspProgramRunner::GetDoubleLanes(const CString& name, double lanes[4]) const {
  return ReadNamedLanes(name, 8, lanes);
}

bool CDspProgramRunner::GetIntLanes(const CString& name, int32_t lanes[4]) const {
  return ReadNamedLanes(name, 4, lanes);
}

int32_t CDspProgramRunner::VarOffset(const CString& name) const {
  const CVar* var = m_block ? m_block->FindVar(name) : nullptr;
  return var ? var->GetAddress() : -1;
}
