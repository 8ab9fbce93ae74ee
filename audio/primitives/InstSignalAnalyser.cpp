/*
 * Compiles the poly tree linked to its input into two programs, one for start-up and one for a
 * single sample, and runs them on a temporary process to see what they yield and cost. A trigger
 * relinks the tree, lays out its data, builds both programs and fires the listing output; Analyse
 * then runs the start-up code once and the sample code once per frame. The value and cycle count
 * of each frame stay in two arrays that the outputs hand out on request.
 */
#include "audio/primitives/InstSignalAnalyser.h"

#include <x86intrin.h>

#include <cstring>
#include <vector>

#include "asm/code/AsmVar.h"
#include "asm/code/CodeDataArea.h"
#include "asm/run/CodeFaultRecord.h"
#include "asm/run/CodeRunner.h"
#include "asm/run/SnippetCache.h"
#include "audio/poly/PolySoundProcess.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/core/EngineServices.h"
#include "platform/base/StringTable.h"
#include "platform/base/UiThread.h"
#include "platform/mfc/Locks.h"
#include "platform/ui/dialogs/MessageBox.h"

using namespace SignalAnalyserPins;

const char* const CInstSignalAnalyser::kTooLargeText =
    "CInstSignalAnalyser::PolyStreamEndPointCompileAndInit> error: using more than 90000 bytes";

namespace {
constexpr int32_t kAnalyserListingLines = 400;
constexpr uint8_t kReturnByte = 0xC3;

// Bytes of a standard snippet (0 prologue, 1 epilogue).
int32_t SnippetBytes(int32_t number) {
  // The length is known only from copying, so the snippet goes into a scratch buffer that is
  // thrown away. It must fit in 4096 bytes.
  uint8_t probe[4096];
  return CopyStandardSnippetCode(number, probe, 1);
}

// A buffer of returns only, ready to run.
void FillWithReturns(ExecutableMemory* buffer) {
  // Code that enters such a buffer comes straight back, so the buffers can be called before the
  // first compile and after a failed one.
  const std::vector<uint8_t> returns(CInstSignalAnalyser::kBufferSize, kReturnByte);
  buffer->Load(returns.data(), returns.size());
}
}  // namespace

CInstSignalAnalyser::CInstSignalAnalyser(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  FillWithReturns(&m_mainCode);
  FillWithReturns(&m_initCode);
}

void CInstSignalAnalyser::DetachLinks() {
  // The listing reads as empty from here until the next compile.
  m_compiled = 0;
  CInst::DetachLinks();
}

void CInstSignalAnalyser::RefreshLinks() { L2R_ReLink2(NewTriggerId(), 0); }

CString CInstSignalAnalyser::R2L_GetString(TriggerId, int) {
  if (!m_compiled) return CString();
  const auto listing = [](const ExecutableMemory& code, int32_t size, bool fits) {
    // A program that did not fit has only returns in its buffer, while its size still tells the
    // bytes it needed; disassembling by that size would be meaningless.
    if (!fits || size <= 0) return CString();
    return DisassembleListing(reinterpret_cast<uintptr_t>(code.Code()), static_cast<uint32_t>(size), 0, kAnalyserListingLines);
  };
  return CString("***** Init ***** \r\n") + listing(m_initCode, m_initSize, m_initFits) +
         "\r\n***** Sample Rate ***** \r\n" + listing(m_mainCode, m_mainSize, m_mainFits);
}

// The arrays stay owned by this object, and the next run overwrites them.
FloatArray* CInstSignalAnalyser::R2L_GetFloatArray(TriggerId, int i) {
  if (i == Out::kValues) return &m_values;
  if (i == Out::kCycles) return &m_cycles;
  return nullptr;
}

void CInstSignalAnalyser::L2R_TriggerId(TriggerId, int i) {
  IEngineServices* engine = GetEngine();
  if (i != In::kTrigger || !engine) return;
  // Held through relinking, compiling and the whole run, so a large frame count keeps the audio
  // lock for that long.
  CSingleLock audio(&AudioLock(), true);
  engine->SetCompilingPoly(true);
  const TriggerId id = NewTriggerId();
  L2R_ReLink2(id, 0);
  PolyStreamEndPointCompileAndInit(id);
  // The early exits of the compile step return to this point, so the flag does not stay set after
  // them.
  engine->SetCompilingPoly(false);
}

void CInstSignalAnalyser::L2R_ReLink2(TriggerId id, int) {
  // A relink that comes round again with the same id stops here.
  if (id == m_relinkId) return;
  m_relinkId = id;
  CInstCustom* module = GetParent();
  // Goes on only if the parent's child list really holds this instance at its index; otherwise the
  // input type is left alone.
  const int index = GetIndexInParent();
  if (!module || !module->GetContents() || index < 0 || index >= module->GetContents()->GetChildCount() ||
      module->GetContents()->GetChildAt(index) != this)
    return;
  if (CConnectorIn* in = GetInput(In::kPoly)) in->R2L_SetInOutType(NewTriggerId(), CT_Poly);
}

void CInstSignalAnalyser::L2R_GetPolyStreamEndPoints(int32_t, PolyEndPointSet* set, int i) {
  if (i == In::kPoly && set) set->insert(this);
}

// Builds one program in two passes over the tree: the first only counts bytes, the second writes
// them between prologue and epilogue. With a prologue of 20 bytes, a body of 300 and an epilogue
// of 10, needed is 330. Since size is set even when the program does not fit, callers must check
// fits before they run or list it.
void CInstSignalAnalyser::BuildProgram(TriggerId id, bool main, ExecutableMemory* buffer, int32_t* size, bool* fits) {
  CConnectorIn* in = GetInput(In::kPoly);
  const auto compile = [in, main](TriggerId pass, uint8_t* code, int32_t* at) {
    if (!in) return;
    if (main) {
      for (int stage : {2, 1, 3}) in->R2L_Compile(pass, stage, code, at);
    } else {
      in->R2L_Compile(pass, 0, code, at);
    }
  };
  // A counting pass of its own first: nothing is written unless the whole program fits.
  int32_t body = 0;
  compile(NewTriggerId(), nullptr, &body);
  const int32_t needed = SnippetBytes(0) + body + SnippetBytes(1);
  *size = needed;
  if (needed > kWarningSize) {
    const CString text(kTooLargeText);
    // The text is captured by value because the message may be shown after this call has returned.
    // The warning alone does not stop the build; only kBufferSize does.
    RunOrPostToUiThread([text] { ShowMessageBox(text, CString(), MB_OK); });
  }
  *fits = needed <= kBufferSize;
  if (!*fits) {
    FillWithReturns(buffer);
    return;
  }
  // The space behind the program is filled with returns as well, and the whole buffer is loaded.
  std::vector<uint8_t> code(kBufferSize, kReturnByte);
  int32_t at = CopyStandardSnippetCode(0, code.data(), 1);
  compile(id, code.data(), &at);
  at += CopyStandardSnippetCode(1, code.data() + at, 1);
  if (at != needed) {
    // The tree answered the counting pass and the writing pass differently: run nothing.
    *fits = false;
    FillWithReturns(buffer);
    return;
  }
  buffer->Load(code.data(), code.size());
}

void CInstSignalAnalyser::PolyStreamEndPointCompileAndInit(TriggerId id) {
  CSynth* synth = GetSynth();
  CConnectorIn* in = GetInput(In::kPoly);
  if (!synth || !in) return;
  // The tree's offsets start behind the header so that its values cannot overlap the header words.
  // R2L_AllocateOffsets moves offset on, and the result is the data size given to Allocate below.
  int32_t offset = SoundDataHeader::kSize;
  in->R2L_AllocateOffsets(id, &offset);
  BuildProgram(id, true, &m_mainCode, &m_mainSize, &m_mainFits);
  BuildProgram(id, false, &m_initCode, &m_initSize, &m_initFits);
  // Set before the trial run, so the listing can be read even if no process can be had.
  m_compiled = 1;
  if (CConnectorOut* listing = GetOutputAt(Out::kListing)) listing->Trigger(id);

  // The list and its process live only for this call; Analyse must copy out what it wants to keep.
  CPolySoundProcessList list(synth);
  CPolyStreamEndPoints record;
  record.Reset();
  record.collecting = 1;
  record.firstPass = 1;
  record.passId = id;
  in->R2L_InitSound(id, &record);
  list.Allocate(1, &record, offset);
  CPolySoundProcess* process = list.TakeProcess(nullptr);
  if (!process || !process->GetData()) return;
  const TriggerId pass = NewTriggerId();
  // The variables must be in the data before the code runs, as the programs read them from there.
  for (CVar* var : record.variables) var->StoreValue(pass, process->GetDataArea());
  // Only the first lane is switched on, so the run measures a single voice.
  const uint32_t masks[4] = {0xFFFFFFFFu, 0, 0, 0};
  std::memcpy(process->GetData() + SoundDataHeader::kChannelMask, masks, sizeof masks);
  Analyse(process->GetData(), process->GetDataSize(), id);
}

void CInstSignalAnalyser::Analyse(uint8_t* data, size_t dataSize, TriggerId id) {
  IEngineServices* engine = GetEngine();
  SCodeFaultRecord* faults = engine ? engine->GetCodeFaultRecord() : nullptr;
  CConnectorIn* frames = GetInput(In::kFrames);
  int32_t n = frames ? frames->GetInt(NewTriggerId()) : 0;
  // Inputs of 1, 0 or less, and a missing input, give one frame, so the arrays are not empty.
  if (n < 2) n = 1;
  m_frames = n;
  // Runs once ahead of the frames, which then share the same data: each starts from what the one
  // before it left.
  if (m_initFits)
    CallGeneratedCode(m_initCode.Code(), static_cast<uint32_t>(m_initSize), 0, data, faults);
  CConnectorIn* in = GetInput(In::kPoly);
  const int32_t q = in ? in->GetOffset(id) : 0;
  // The four bytes must lie wholly within the data: with 4096 bytes, offset 4092 can be read and
  // 4093 cannot. If not readable, the values stay 0.
  const bool readable = q >= 0 && static_cast<size_t>(q) + sizeof(float) <= dataSize;
  std::vector<uint64_t> cycles(static_cast<size_t>(n));
  m_values.assign(static_cast<size_t>(n), 0.0f);
  for (int32_t i = 0; i < n; ++i) {
    const uint64_t before = __rdtsc();
    if (m_mainFits) CallGeneratedCode(m_mainCode.Code(), static_cast<uint32_t>(m_mainSize), i, data, faults);
    const uint64_t after = __rdtsc();
    // The count covers the call itself as well as the program, so even an empty program costs
    // something.
    cycles[static_cast<size_t>(i)] = after - before;
    if (readable) std::memcpy(&m_values[static_cast<size_t>(i)], data + q, sizeof(float));
  }
  // Stored as floats, so counts above 16777216 are rounded.
  m_cycles.assign(cycles.begin(), cycles.end());
  // Both arrays are complete before either output fires, so a receiver of the first trigger can
  // already read both.
  const TriggerId fired = NewTriggerId();
  if (CConnectorOut* values = GetOutputAt(Out::kValues)) values->Trigger(fired);
  if (CConnectorOut* spent = GetOutputAt(Out::kCycles)) spent->Trigger(fired);
}
