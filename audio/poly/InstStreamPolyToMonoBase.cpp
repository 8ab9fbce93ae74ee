/*
 * Builds the mono code that runs a poly section's code once per voice process and reduces the
 * masked results to one value. The text functions assemble a variant from shared pieces, and
 * BuildCode clones the cached block so that each object can bind its own addresses. The object
 * takes part in two sets of passes: the end-point methods forward the section's passes into the
 * poly input, while the R2L methods place and emit this block in the mono stream. Attaching or
 * detaching a section switches the process table the code reads. The code reaches the table, the
 * code pointer and the hop mask by address, so it sees later changes to their contents.
 */
#include "audio/poly/InstStreamPolyToMonoBase.h"

#include <algorithm>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "asm/code/CodeDataArea.h"
#include "asm/run/SnippetCache.h"
#include "audio/poly/InstVoicesToPoly.h"
#include "catalogue/ConnectorDataType.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/Locks.h"

namespace {
enum class EFold { kSum, kMax, kMin };

CString Num(int32_t v) {
  CString s;
  s.Format("%d", v);
  return s;
}

// Calls the section's code for every process, last to first, when this end holds the entry.
// Loop state (count in ebx, table in rsi) and the frame index survive each call on the stack.
CString CallVoicesText() {
  // The count and the table address are loaded before any jump, because the collection that
  // follows uses them too. Each call gets its process's data address in rdx. With a null code
  // pointer the calls are skipped, but the collection still runs.
  return CString(
      "mov rax,p_nProcesses;mov ebx,[rax];mov rsi,p_dataMems;cmp ebx,0;jz collected;"
      "mov rax,p_codeMem;mov rdi,[rax];cmp rdi,0;jz called;mov eax,ebx;"
      "callnext:dec eax;push rax;push rbx;push rcx;push rdx;push rsi;push rdi;"
      "mov rdx,[rsi+8*rax];call rdi;"
      "pop rdi;pop rsi;pop rdx;pop rcx;pop rbx;pop rax;cmp eax,0;jg callnext;called:");
}

// xmm0 = the fold over the processes of (mask and inPoly), lane by lane; with reset lanes for
// masked-off voices in the maximum and minimum. rbp points at each process's data in turn.
CString CollectText(EFold fold) {
  // The mask comes from each process's own header, so it follows rbp just as inPoly does.
  const CString mask = "[rbp+" + Num(SoundDataHeader::kChannelMask) + "]";
  // The start value is also what comes out when there are no processes: 0 for the sum, the reset
  // value otherwise. The copy in xmm3 serves the loop, where rbp no longer points at the mono
  // data.
  CString t = fold == EFold::kSum ? "xorps xmm0,xmm0;" : "movaps xmm0,reset;movaps xmm3,xmm0;";
  t += "cmp ebx,0;jz collected;mov eax,ebx;collectnext:dec eax;push rbp;mov rbp,[rsi+8*rax];";
  t += "movaps xmm1," + mask + ";";
  if (fold == EFold::kSum) {
    t += "andps xmm1,inPoly;addps xmm0,xmm1;";
  } else {
    // A set mask is a NaN pattern: the ordered comparison gives the inverted mask.
    t += "movaps xmm2,xmm1;cmpps xmm2,xmm2,7;andps xmm2,xmm3;andps xmm1,inPoly;orps xmm1,xmm2;";
    t += fold == EFold::kMax ? "maxps xmm0,xmm1;" : "minps xmm0,xmm1;";
  }
  // rbp is restored in every round, so operands after the loop refer to the mono data again.
  t += "pop rbp;cmp eax,0;jg collectnext;collected:";
  return t;
}

// Folds the four lanes into one result and leaves it in all of them. For a sum of 1 2 3 4, the
// halves are paired as 1 2 1 2 and 3 4 3 4, giving 4 6 4 6; shuffle 57 rotates that by one lane to
// 6 4 6 4, and the second addition gives 10 in every lane.
CString LaneFoldText(EFold fold) {
  const char* op = fold == EFold::kSum ? "addps" : fold == EFold::kMax ? "maxps" : "minps";
  CString t = "movaps xmm1,xmm0;movhlps xmm1,xmm1;movlhps xmm0,xmm0;";
  t += CString(op) + " xmm0,xmm1;movaps xmm1,xmm0;shufps xmm1,xmm1,57;" + op + " xmm0,xmm1;";
  return t;
}

const char kHead[] = "__const p_codeMem;__const p_dataMems;__const p_nProcesses;streamin inPoly;streamout outMono;";
// These registers hold the count, the table and the code address. kRestore pops them in reverse
// order, and both must be changed together to keep the stack balanced.
const char kSave[] = "push rbx;push rsi;push rdi;";
const char kRestore[] = "pop rdi;pop rsi;pop rbx;";

CString FoldText(EFold fold, bool packed) {
  CString t = kHead;
  // Minus infinity loses to any other number in a maximum, so masked-off lanes cannot affect the
  // result; plus infinity does the same for the minimum.
  if (fold == EFold::kMax) t += "float reset=0xff800000;";
  if (fold == EFold::kMin) t += "float reset=0x7f800000;";
  t += kSave;
  // The voice calls end at "called"; the collection reuses the label names of its own part.
  CString calls = CallVoicesText();
  // With no processes the jump must land before the collection, not after it: the first
  // instructions there set xmm0, which would otherwise hold a leftover value.
  calls.Replace("jz collected;", "jz nocalls;");
  t += calls + "nocalls:";
  t += CollectText(fold);
  // A packed output keeps the four lanes apart, each folded over the processes only.
  if (!packed) t += LaneFoldText(fold);
  t += "movaps outMono,xmm0;";
  t += kRestore;
  return t;
}

// The voices are called on every frame, and only the collection is thinned out. It runs when the
// frame index and the mask have no bit in common, so mask 3 collects at indices 0, 4 and 8. In
// between, outMono is not written and keeps its last value.
CString HopText(bool packed) {
  CString t = kHead;
  t += "__const p_hopSamples;";
  t += kSave;
  CString calls = CallVoicesText();
  calls.Replace("jz collected;", "jz nocalls;");
  t += calls + "nocalls:";
  t += "mov rax,p_hopSamples;test [rax],ecx;jnz hop;";
  t += CollectText(EFold::kSum);
  if (!packed) t += LaneFoldText(EFold::kSum);
  t += "movaps outMono,xmm0;hop:";
  t += kRestore;
  return t;
}

// Calls all voices as the folds do, but outputs the four masked lanes of a single process. The
// select input is a zero-based table index: under round-to-nearest, 1.4 picks process 1. A count
// of zero makes every index out of range, so the output is then 0.
CString SelectiveText() {
  CString t = kHead;
  t += "streamin inSelect;";
  t += kSave;
  CString calls = CallVoicesText();
  calls.Replace("jz collected;", "jz nocalls;");
  t += calls + "nocalls:";
  // Rounded with the current mode; NaN and values out of range give 0.
  t += "xorps xmm0,xmm0;cvtss2si eax,inSelect;cmp eax,0;jl picked;cmp eax,ebx;jge picked;";
  // inSelect has been read by now; once rbp is moved, operands refer to the chosen process's data.
  t += "push rbp;mov rbp,[rsi+8*rax];movaps xmm0,[rbp+" + Num(SoundDataHeader::kChannelMask) +
       "];andps xmm0,inPoly;pop rbp;";
  t += "picked:movaps outMono,xmm0;";
  t += kRestore;
  return t;
}

// Type ids whose output carries four separate lanes. The constructors use this for both the
// connector type and the code key, so the two stay in agreement.
bool IsPacked(int typeId) { return typeId == 1173 || typeId == 1174 || typeId == 1175 || typeId == 1176; }
}  // namespace

CString PolyToMonoCodeText(const CString& key) {
  if (key == "CInstStreamPolyToMono") return FoldText(EFold::kSum, false);
  if (key == "CInstStreamPolyToPackedMono") return FoldText(EFold::kSum, true);
  if (key == "CInstStreamPolyToMonoMax") return FoldText(EFold::kMax, false);
  if (key == "CInstStreamPolyToPackedMonoMax") return FoldText(EFold::kMax, true);
  if (key == "CInstStreamPolyToMonoMin") return FoldText(EFold::kMin, false);
  if (key == "CInstStreamPolyToPackedMonoMin") return FoldText(EFold::kMin, true);
  if (key == "CInstStreamPolyToMonoHop") return HopText(false);
  if (key == "CInstStreamPolyToPackedMonoHop") return HopText(true);
  if (key == "CInstStreamPolyToMonoSelective") return SelectiveText();
  return CString();
}

// --- Base ------------------------------------------------------------------------------------------

CInstStreamPolyToMonoBase::CInstStreamPolyToMonoBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// The section is told first, so it no longer lists this end point while the code is taken down.
// Users are then detached before the block is freed.
CInstStreamPolyToMonoBase::~CInstStreamPolyToMonoBase() {
  if (m_section) m_section->RemoveEndPoint(this);
  if (m_pCode) {
    m_pCode->DetachAllUsers();
    delete m_pCode;
  }
}

void CInstStreamPolyToMonoBase::BuildCode(const CString& key, const CString& text) {
  CAsmMem* cached = FindCachedCode(key, false);
  if (!cached) cached = AssembleAndCache(key, text);
  // If assembly fails, any earlier block stays in place.
  if (!cached) return;
  delete m_pCode;
  m_pCode = cached->Clone();
  // A fresh clone lacks this object's addresses, so the table must be bound again.
  RefreshTableBinding();
}

void CInstStreamPolyToMonoBase::EnsureConnectors(int secondInputType, int monoType) {
  // Connectors that already exist are left as they are.
  if (!GetInputs().empty() || !GetOutputs().empty()) return;
  Inputs().push_back(new CConnectorIn(this, PolyToMonoPins::In::kPoly, 0, 1));
  Inputs().back()->SetDataType(CT_Poly);
  if (secondInputType) {
    Inputs().push_back(new CConnectorIn(this, PolyToMonoPins::In::kSecond, 0, 3));
    Inputs().back()->SetDataType(secondInputType);
  }
  Outputs().push_back(new CConnectorOut(this, PolyToMonoPins::Out::kMono, 4, 1));
  Outputs().back()->SetDataType(monoType);
  Outputs().push_back(new CConnectorOut(this, PolyToMonoPins::Out::kSummary, 4, 3));
  Outputs().back()->SetDataType(CT_String);
}

void CInstStreamPolyToMonoBase::Bind(const CString& symbol, const void* address) {
  if (m_pCode) m_pCode->BindSymbol(symbol, static_cast<int64_t>(reinterpret_cast<uintptr_t>(address)));
}

// Names the current block does not declare are skipped, so callers need not know which variant is
// loaded.
void CInstStreamPolyToMonoBase::BindVarOffset(const CString& name, int32_t offset) {
  if (m_pCode && m_pCode->FindVar(name)) m_pCode->SetVarAddress(name, offset);
}

// Chooses between the section's process table and the object's own. The own table has a count of
// 0, so without a section the code calls nothing and folds nothing. The code pointer is cleared as
// well, so no pointer into a former section remains.
void CInstStreamPolyToMonoBase::RefreshTableBinding() {
  if (m_section) {
    m_table = m_section->Processes().DataTable();
  } else {
    m_codeCell = nullptr;
    m_table = &m_ownTable;
  }
  Bind("p_dataMems", m_table);
  // The count follows 1024 eight-byte addresses, at byte 8192. m_ownTable has this layout, and the
  // section's table must match it.
  Bind("p_nProcesses", static_cast<const uint8_t*>(m_table) + 8 * 1024);
}

void CInstStreamPolyToMonoBase::AttachSection(CInstVoicesToPoly* head) {
  m_section = head;
  RefreshTableBinding();
}

void CInstStreamPolyToMonoBase::DetachSection(CInstVoicesToPoly* head) {
  // A detach from a section that is not the current one is ignored, so it cannot undo a newer
  // attachment.
  if (head != m_section) return;
  m_section = nullptr;
  RefreshTableBinding();
}

bool CInstStreamPolyToMonoBase::StreamIsActive() {
  CConnectorOut* out = GetOutputs().empty() ? nullptr : GetOutputs()[PolyToMonoPins::Out::kMono];
  return out && out->L2R_StreamIsActive(NewTriggerId());
}

// This pass and the two below run up the poly side and place or emit voice code. The R2L methods
// of similar name belong to the mono stream and do not forward to the poly input.
void CInstStreamPolyToMonoBase::AllocateOffsets(int32_t passId, int32_t* offset) {
  if (!GetInputs().empty()) GetInputs()[PolyToMonoPins::In::kPoly]->R2L_AllocateOffsets(passId, offset);
}

void CInstStreamPolyToMonoBase::InitSound(int32_t passId, CPolyStreamEndPoints* record) {
  if (!GetInputs().empty()) GetInputs()[PolyToMonoPins::In::kPoly]->R2L_InitSound(passId, record);
}

void CInstStreamPolyToMonoBase::Compile(int32_t passId, int stage, uint8_t* code, int32_t* size) {
  if (!GetInputs().empty()) GetInputs()[PolyToMonoPins::In::kPoly]->R2L_Compile(passId, stage, code, size);
}

void CInstStreamPolyToMonoBase::ReLink(int32_t passId) {
  if (!GetOutputs().empty()) GetOutputs()[PolyToMonoPins::Out::kMono]->L2R_ReLink(passId);
}

void CInstStreamPolyToMonoBase::Refresh(int32_t passId) {
  RefreshTableBinding();
  if (GetOutputs().size() >= 2) GetOutputs()[PolyToMonoPins::Out::kSummary]->Trigger(passId);
}

void CInstStreamPolyToMonoBase::RefreshLinks() {
  if (!GetSynth()) return;
  const TriggerId id = NewTriggerId();
  L2R_ReLink2(id, 0);
  L2R_TriggerId(id, PolyToMonoPins::In::kSecond);
}

// Reserves 16 bytes for the output, then places the block's own variables behind it. With
// nextOffset at 64, outMono gets 64 and the first variable 80.
void CInstStreamPolyToMonoBase::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (id == m_offsetId) return;
  m_offsetId = id;
  m_outputOffset = *nextOffset;
  *nextOffset += 16;
  if (!m_pCode) return;
  BindVarOffset("outMono", m_outputOffset);
  BindMemberInputs(id);
  for (CVar* var : m_pCode->Vars()) {
    const CString& name = var->GetName();
    // Pins are recognised by their name prefix and have been bound to stream offsets. A private
    // variable whose name began with "in" or "out" would get no storage here.
    if (name.Left(2) == "in" || name.Left(3) == "out") continue;
    m_pCode->SetVarAddress(name, *nextOffset);
    *nextOffset += var->GetDataSize();
  }
}

// The stage argument is ignored: the first call with a new id emits the block's stage 1, and later
// calls with that id add nothing. The id is stored before the tests, so a call that emits nothing
// uses it up too.
void CInstStreamPolyToMonoBase::R2L_Compile(TriggerId id, int, uint8_t* code, int32_t* codeSize, int) {
  if (id == m_compileId) return;
  m_compileId = id;
  if (!m_pCode || GetInputs().empty()) return;
  const int32_t inOffset = GetInputs()[PolyToMonoPins::In::kPoly]->GetOffset(id);
  // -1 means the poly input has no value to read, so no code is added.
  if (inOffset == -1) return;
  BindMemberInputs(id);
  m_codeCell = m_section ? m_section->TakeCodePointer(id) : nullptr;
  // The code is given the address of the member, not the pointer itself. Clearing m_codeCell on
  // detach therefore stops the calls without touching the emitted code.
  Bind("p_codeMem", &m_codeCell);
  RefreshTableBinding();
  BindVarOffset("inPoly", inOffset);
  *codeSize += code ? m_pCode->CopyStageCode(code + *codeSize, 1) : m_pCode->GetStageSize(1);
}

// Registers the process as a user and writes the variables' start values, such as reset, into its
// data area. Variables named "in" are left out because their storage belongs to the source feeding
// them.
void CInstStreamPolyToMonoBase::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  SetSoundProcess(process);
  if (id == m_dataId) return;
  m_dataId = id;
  if (!m_pCode || !process) return;
  m_pCode->AddMonoUser(process);
  for (CVar* var : m_pCode->Vars())
    if (var->GetName().Left(2) != "in") var->StoreValue(id, process->GetDataArea());
}

int32_t CInstStreamPolyToMonoBase::R2L_GetOffset(TriggerId, int) { return m_outputOffset; }

CString CInstStreamPolyToMonoBase::R2L_GetString(TriggerId, int) {
  return m_section ? m_section->CodeSummary() : CString("No compiled yet");
}

// A change on the poly side affects the voice code, so the section is recompiled.
void CInstStreamPolyToMonoBase::L2R_ReLink(TriggerId id, int) {
  if (m_section) m_section->Recompile(id);
}

void CInstStreamPolyToMonoBase::L2R_OffsetChange(TriggerId id, CInst*, int i) {
  if (!m_pCode || id == m_offsetChangeId) return;
  m_offsetChangeId = id;
  if (i == PolyToMonoPins::In::kPoly && !GetInputs().empty()) {
    const int32_t offset = GetInputs()[PolyToMonoPins::In::kPoly]->GetOffset(id);
    // The previous binding is kept while the source has no offset.
    if (offset != -1) BindVarOffset("inPoly", offset);
  }
  BindMemberInputs(id);
}

// The search for end points stops here: the object adds itself and does not pass the search on to
// its mono output.
void CInstStreamPolyToMonoBase::L2R_GetPolyStreamEndPoints(int32_t, PolyEndPointSet* set, int i) {
  if (i == PolyToMonoPins::In::kPoly && set) set->insert(this);
}

// --- Members -----------------------------------------------------------------------------------

CInstStreamPolyToMono::CInstStreamPolyToMono(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamPolyToMonoBase(typeId, synth, parent, x, y) {
  EnsureConnectors(0, IsPacked(typeId) ? CT_Mono4 : CT_Mono);
  const CString key = IsPacked(typeId) ? "CInstStreamPolyToPackedMono" : "CInstStreamPolyToMono";
  BuildCode(key, PolyToMonoCodeText(key));
}

CInstStreamPolyToMonoMax::CInstStreamPolyToMonoMax(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamPolyToMonoBase(typeId, synth, parent, x, y) {
  EnsureConnectors(0, IsPacked(typeId) ? CT_Mono4 : CT_Mono);
  const CString key = IsPacked(typeId) ? "CInstStreamPolyToPackedMonoMax" : "CInstStreamPolyToMonoMax";
  BuildCode(key, PolyToMonoCodeText(key));
}

CInstStreamPolyToMonoMin::CInstStreamPolyToMonoMin(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamPolyToMonoBase(typeId, synth, parent, x, y) {
  EnsureConnectors(0, IsPacked(typeId) ? CT_Mono4 : CT_Mono);
  const CString key = IsPacked(typeId) ? "CInstStreamPolyToPackedMonoMin" : "CInstStreamPolyToMonoMin";
  BuildCode(key, PolyToMonoCodeText(key));
}

CInstStreamPolyToMonoHop::CInstStreamPolyToMonoHop(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstStreamPolyToMonoBase(typeId, synth, parent, x, y) {
  EnsureConnectors(CT_Int, IsPacked(typeId) ? CT_Mono4 : CT_Mono);
  const CString key = IsPacked(typeId) ? "CInstStreamPolyToPackedMonoHop" : "CInstStreamPolyToMonoHop";
  BuildCode(key, PolyToMonoCodeText(key));
  // Must follow BuildCode, because the binding is made on the clone created there.
  Bind("p_hopSamples", &m_hopMask);
}

// Doubles a length from 1 until it reaches the hop or 4096, then subtracts 1 to get a bit mask. A
// hop of 100 gives length 128 and mask 127; 5000 stops at 4096 and gives 4095.
int32_t CInstStreamPolyToMonoHop::HopMask(int32_t hop) {
  if (hop <= 0) return 0;
  if (hop == 1) return 1;
  int32_t length = 1;
  while (length < hop && length < 4096) length *= 2;
  return length - 1;
}

void CInstStreamPolyToMonoHop::L2R_TriggerId(TriggerId id, int i) {
  if (i != PolyToMonoPins::In::kSecond || !GetSynth() || GetInputs().size() < 2) return;
  // The input is read before the lock is taken, so the audio lock is held only for the store.
  // Running code picks up the new mask without a recompile.
  const int32_t hop = GetInputs()[PolyToMonoPins::In::kSecond]->GetInt(id);
  CSingleLock lock(&AudioLock(), true);
  m_hopMask = HopMask(hop);
}

CInstStreamPolyToMonoSelective::CInstStreamPolyToMonoSelective(int typeId, CSynth* synth, CInstCustom* parent, int x,
                                                               int y)
    : CInstStreamPolyToMonoBase(typeId, synth, parent, x, y) {
  EnsureConnectors(CT_Mono, CT_Mono4);
  BuildCode("CInstStreamPolyToMonoSelective", PolyToMonoCodeText("CInstStreamPolyToMonoSelective"));
}

// The select input allocates first, because the base method calls BindMemberInputs, which asks for
// that input's offset.
void CInstStreamPolyToMonoSelective::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int i) {
  if (GetInputs().size() >= 2) GetInputs()[PolyToMonoPins::In::kSecond]->R2L_AllocateOffsets(id, nextOffset);
  CInstStreamPolyToMonoBase::R2L_AllocateOffsets(id, nextOffset, i);
}

// The select source's code goes in front of this block, so its value is ready when the block reads
// it.
void CInstStreamPolyToMonoSelective::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int i) {
  if (GetInputs().size() >= 2) GetInputs()[PolyToMonoPins::In::kSecond]->R2L_Compile(id, stage, code, codeSize);
  CInstStreamPolyToMonoBase::R2L_Compile(id, stage, code, codeSize, i);
}

void CInstStreamPolyToMonoSelective::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int i) {
  if (GetInputs().size() >= 2) GetInputs()[PolyToMonoPins::In::kSecond]->R2L_InitData(id, process);
  CInstStreamPolyToMonoBase::R2L_InitData(id, process, i);
}

// An unlinked select input, or one whose offset is 0 or less, leaves inSelect bound as it was.
void CInstStreamPolyToMonoSelective::BindMemberInputs(TriggerId id) {
  if (GetInputs().size() < 2 || GetInputs()[PolyToMonoPins::In::kSecond]->GetLinks().empty()) return;
  const int32_t offset = GetInputs()[PolyToMonoPins::In::kSecond]->GetOffset(id);
  if (offset > 0) BindVarOffset("inSelect", offset);
}

// The base method relinks only the poly input, so the select input gets its own relink with a new
// id.
void CInstStreamPolyToMonoSelective::RefreshLinks() {
  CInstStreamPolyToMonoBase::RefreshLinks();
  if (GetSynth()) L2R_ReLink2(NewTriggerId(), PolyToMonoPins::In::kSecond);
}
