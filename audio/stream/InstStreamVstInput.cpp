#include "audio/stream/InstStreamVstInput.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/EngineAudio.h"
#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/Locks.h"

namespace {
const char kVstInputClassName[] = "CInstStreamVstInput";
}  // namespace

// Per frame: nothing without host buffers or past the block; else, from the last channel down
// to channel 0, the sample at the current index goes to all four lanes of that channel's output,
// and the index moves on by one. The 64-bit code writes the four lanes with one 16-byte store, so
// that the section reading them whole does not wait on four narrow stores, and passes the sample's
// 32 bits as they are.
const char* const CInstStreamVstInput::kCodeText =
    "__const p_channels;__const p_curIndex;__const p_lastIndex;__const p_buffers;__const p_outOffsetArray;"
    "x86_32;"
    "mov rax,[p_buffers];cmp rax,0;jz end;push rbx;push rcx;mov ebx,[p_curIndex];cmp ebx,[p_lastIndex];"
    "jg buffercomplete;mov ecx,[p_channels];push rdx;next:cmp ecx,0;jle channelscomplete;dec ecx;"
    "mov rdx,[rax+4*rcx];fld [rdx+4*rbx];mov edx,[p_outOffsetArray+4*rcx];fst [rbp+rdx];fst [rbp+rdx+4];"
    "fst [rbp+rdx+8];fstp [rbp+rdx+12];jmp next;channelscomplete:pop rdx;inc ebx;mov [p_curIndex],ebx;"
    "buffercomplete:pop rcx;pop rbx;end:"
    "x86_64;"
    "mov rax,p_buffers;mov rax,[rax];cmp rax,0;jz end64;"
    "push rbx;push rcx;push rsi;push rdi;push rdx;"
    "mov rsi,p_curIndex;mov ebx,[rsi];mov rdi,p_lastIndex;cmp ebx,[rdi];jg buffercomplete64;"
    "mov rdi,p_channels;mov ecx,[rdi];mov rdi,p_outOffsetArray;"
    "next64:cmp ecx,0;jle channelscomplete64;dec ecx;"
    "mov rdx,[rax+8*rcx];movss xmm0,[rdx+4*rbx];shufps xmm0,xmm0,0;mov edx,[rdi+4*rcx];"
    "movups [rbp+rdx],xmm0;jmp next64;"
    "channelscomplete64:inc ebx;mov [rsi],ebx;"
    "buffercomplete64:pop rdx;pop rdi;pop rsi;pop rcx;pop rbx;"
    "end64:"
    "x86;";

CInstStreamVstInput::CInstStreamVstInput(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstStreamBase(typeId, synth, parent, x, y) {
  if (!UseCachedCode(kVstInputClassName)) SetCode(kVstInputClassName, kCodeText);
  BindField("p_channels", &m_channels);
  BindField("p_curIndex", &m_curIndex);
  BindField("p_lastIndex", &m_lastIndex);
  BindField("p_buffers", &m_buffers);
  BindField("p_outOffsetArray", m_outOffsets);
  if (IEngineAudio* audio = GetEngineAudio(GetEngineServices(synth))) audio->SetVstInput(this);
}

CInstStreamVstInput::~CInstStreamVstInput() {
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->ClearVstInput(this);
}

CString CInstStreamVstInput::GetTypeName() { return LoadResString(26004); }
CString CInstStreamVstInput::GetTypeHelp() { return LoadResString(26005); }

void CInstStreamVstInput::ReattachLinks() {
  OnInsert();
  CInst::ReattachLinks();
}

void CInstStreamVstInput::OnRemove() {
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->ClearVstInput(this);
  CInstStreamBase::OnRemove();
}

void CInstStreamVstInput::OnInsert() {
  if (IEngineAudio* audio = GetEngineAudio(GetEngine())) audio->SetVstInput(this);
  CInstStreamBase::OnInsert();
}

int CInstStreamVstInput::AppendChannel(const CString& name) {
  const int index = GetOutputCount();
  auto* out = new CConnectorOut(this, static_cast<int16_t>(index), 3, static_cast<int16_t>(2 * index + 1));
  out->SetDataType(CT_Mono);
  out->SetName(name);
  Outputs().push_back(out);
  return index;
}

void CInstStreamVstInput::SetBlock(float** inputs, int first, int count) {
  int channels = std::min(GetOutputCount(), kMaxChannels);
  if (m_hostChannels >= 0) channels = std::min(channels, m_hostChannels);
  const std::vector<int32_t>& offsets = GetOutputOffsets();
  channels = std::min(channels, static_cast<int>(offsets.size()));
  std::copy(offsets.begin(), offsets.begin() + channels, m_outOffsets);
  m_channels = channels;
  m_curIndex = first;
  // The last frame of the block itself: the code never reads a sample past what the host gave.
  m_lastIndex = first + count - 1;
  m_buffers = count > 0 ? inputs : nullptr;
}
