#include "dsp/DspProgramRunner.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "asm/AsmCompiler.h"
#include "asm/CodeFaultRecord.h"
#include "asm/CodeRunner.h"
#include "asm/SnippetCache.h"
#include "asm/WaveTables.h"
#include "dsp/DspTranslator.h"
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
// Rows of the capture ring; a captured run goes in stretches of at most this many frames.
constexpr int kCaptureFrames = 1024;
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
  m_captureOffset = 0;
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
  auto place = [&order](CVar* var) {
    if (!var) return;
    for (const CVar* placed : order)
      if (placed == var) return;
    order.push_back(var);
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
  // The capture ring follows the variables.
  for (const SAsmDeclaration& output : block->Outputs()) {
    const CVar* var = block->FindVar(output.name);
    if (var && !IsBooleanOutput(output.dataType) && (var->GetType() == CVT_FLOAT || var->GetType() == CVT_DOUBLE))
      m_captured.push_back(output.name);
  }
  const int64_t captureOffset = offset;
  offset = AlignUp(offset + static_cast<int64_t>(kCaptureFrames) * 4 * static_cast<int64_t>(m_captured.size()));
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
  // Row of the frame: eax = (ecx mod rows) x row bytes; then lane 0 of each output into its column.
  const int rowBytes = 4 * static_cast<int>(m_captured.size());
  CString text;
  text.Format("mov eax,ecx;and eax,%d;imul eax,eax,%d;", kCaptureFrames - 1, rowBytes);
  for (size_t column = 0; column < m_captured.size(); ++column) {
    const CVar* var = m_block->FindVar(m_captured[column]);
    const long long target = captureOffset + 4 * static_cast<long long>(column);
    CString line;
    if (var->GetType() == CVT_DOUBLE)
      line.Format("cvtsd2ss xmm0,[rbp+%d];movss [rbp+rax+%lld],xmm0;", var->GetAddress(), target);
    else
      line.Format("mov edx,[rbp+%d];mov [rbp+rax+%lld],edx;", var->GetAddress(), target);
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
  return RunProgram(m_initCode, 0, "init program");
}

template <typename Drain>
bool CDspProgramRunner::RunStretches(const ExecutableMemory& memory, int count, int maxStretch, Drain drain) {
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
    int32_t ran = 0;
    const bool ok = CallGeneratedStretch(memory.Code(), static_cast<uint32_t>(memory.Size()), first, stretch,
                                         m_data->Data(), position, &ran);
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
  return RunStretches(m_frameCode, count, kFrameWrap, [](int32_t, int32_t) {});
}

bool CDspProgramRunner::RunFramesCaptured(int count, float* lanes) {
  const size_t columns = m_captured.size();
  size_t written = 0;
  return RunStretches(m_captureCode, count, kCaptureFrames, [&](int32_t first, int32_t ran) {
    // The rows of a stretch lie in the ring in frame order, wrapping at most once: one copy per
    // piece, not one per frame.
    if (columns == 0 || ran <= 0) return;
    const float* ring = m_data->At<float>(m_captureOffset);
    const uint32_t start = static_cast<uint32_t>(first) & (kCaptureFrames - 1);
    const size_t rows = static_cast<size_t>(ran);
    const size_t head = std::min(rows, static_cast<size_t>(kCaptureFrames - start));
    std::memcpy(lanes + written, ring + start * columns, head * columns * sizeof(float));
    written += head * columns;
    std::memcpy(lanes + written, ring, (rows - head) * columns * sizeof(float));
    written += (rows - head) * columns;
  });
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

bool CDspProgramRunner::SetFloatLanes(const CString& name, const float lanes[4]) {
  const CVar* var = LaneVar(name, 4);
  if (!var) return false;
  WriteLanes(var, lanes, 16);
  return true;
}

bool CDspProgramRunner::SetDoubleLanes(const CString& name, const double lanes[4]) {
  const CVar* var = LaneVar(name, 8);
  if (!var) return false;
  WriteLanes(var, lanes, 32);
  return true;
}

bool CDspProgramRunner::SetIntLanes(const CString& name, const int32_t lanes[4]) {
  const CVar* var = LaneVar(name, 4);
  if (!var) return false;
  WriteLanes(var, lanes, 16);
  return true;
}

bool CDspProgramRunner::SetBoolLanes(const CString& name, const bool lanes[4]) {
  const int32_t masks[4] = {lanes[0] ? -1 : 0, lanes[1] ? -1 : 0, lanes[2] ? -1 : 0, lanes[3] ? -1 : 0};
  return SetIntLanes(name, masks);
}

bool CDspProgramRunner::GetFloatLanes(const CString& name, float lanes[4]) const {
  const CVar* var = LaneVar(name, 4);
  if (!var) return false;
  ReadLanes(var, lanes, 16);
  return true;
}

bool CDspProgramRunner::GetDoubleLanes(const CString& name, double lanes[4]) const {
  const CVar* var = LaneVar(name, 8);
  if (!var) return false;
  ReadLanes(var, lanes, 32);
  return true;
}

bool CDspProgramRunner::GetIntLanes(const CString& name, int32_t lanes[4]) const {
  const CVar* var = LaneVar(name, 4);
  if (!var) return false;
  ReadLanes(var, lanes, 16);
  return true;
}

int32_t CDspProgramRunner::VarOffset(const CString& name) const {
  const CVar* var = m_block ? m_block->FindVar(name) : nullptr;
  return var ? var->GetAddress() : -1;
}
