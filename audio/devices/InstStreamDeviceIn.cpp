/*
 * Lets the user pick an ASIO or DirectSound input and turns the device's sample blocks into Mono
 * outputs, one frame at a time. Each constructor lists the devices, takes a clone of the class's
 * assembled code, binds its symbols to member fields and registers the component with the engine's
 * audio. TakeInputBuffers or ConvertInputSamples then fills the sample buffer and sets the counter
 * to 0 for a block. The clone, placed in the stream by the offset, compile and init passes, copies
 * one frame per run and moves the counter on. The engine slot and the chosen option change only
 * under CDeviceChangeLock.
 */
#include "audio/devices/InstStreamDeviceIn.h"

#include <algorithm>
#include <cstring>

#include "asm/code/AsmMem.h"
#include "asm/code/AsmVar.h"
#include "asm/run/SnippetCache.h"
#include "audio/devices/AsioChannelConnectors.h"
#include "audio/devices/AsioHost.h"
#include "audio/devices/AsioPanelButton.h"
#include "audio/devices/DeviceThreadLock.h"
#include "audio/devices/DirectSound.h"
#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EngineAudio.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorOut.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "engine/runtime/CpuLoadMeter.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"

namespace {
// Cache keys for the assembled blocks. They must differ, or one class would be handed a clone of
// the other's code.
const char kAsioClassName[] = "CInstStreamAsioIn";
const char kDirectSoundClassName[] = "CInstStreamDirectSoundIn";

// 500 is the DirectSound input without a symbol of its own: it keeps its id and takes the two
// Mono outputs of 552.
constexpr int kDirectSoundInSymbol = 552;

// The device threads read the chosen device under the process-wide audio lock; every change of it
// takes that lock as well (after the engine's).
template <class Change>
void ChangeChoiceLocked(CInst* inst, Change&& change) {
  // The lock ends with this function, so callers put only the change of choice inside it and start
  // or stop the device outside.
  CDeviceChangeLock lock(inst);
  change();
}
}  // namespace

// Per frame: sample [counter] of every channel that has an output goes to all four lanes of that
// output's value; the counter moves on and returns to 0 at the block size. Channel buffers lie
// 131072 bytes (32768 floats) apart. The lane displacements count floats. The 64-bit code of
// both device inputs writes an output's four lanes with one 16-byte store, so that the section
// reading them whole does not wait on four narrow stores.
const char* const CInstStreamAsioIn::kCodeText =
    "__const p_counter;__const p_bufferSize;__const p_buffer;__const p_outputsByteSize;"
    "float outs[32];"
    "x86_32;"
    "mov eax,[p_counter];push ecx;push ebx;mov ecx,p_buffer;mov ebx,0;"
    "processChannel:cmp ebx,[p_outputsByteSize];jnl doneChannels;"
    "fld [eax*4+ecx];fst outs[ebx];fst outs[ebx+1];fst outs[ebx+2];fstp outs[ebx+3];"
    "add ecx,131072;add ebx,16;jmp processChannel;"
    "doneChannels:pop ebx;pop ecx;inc eax;cmp eax,[p_bufferSize];jl writeCounter;mov eax,0;"
    "writeCounter:mov [p_counter],eax;"
    "x86_64;"
    "push rbx;push rcx;push rsi;push rdi;"
    "mov rdi,p_counter;mov eax,[rdi];mov rcx,p_buffer;mov rsi,p_outputsByteSize;mov ebx,0;"
    "processChannel64:cmp ebx,[rsi];jnl doneChannels64;"
    "movss xmm0,[rax*4+rcx];shufps xmm0,xmm0,0;movups outs[rbx],xmm0;"
    "add eax,32768;add ebx,16;jmp processChannel64;"
    "doneChannels64:mov eax,[rdi];inc eax;mov rsi,p_bufferSize;cmp eax,[rsi];jl writeCounter64;mov eax,0;"
    "writeCounter64:mov [rdi],eax;"
    "pop rdi;pop rsi;pop rcx;pop rbx;"
    "x86;";

// Per frame: the left sample goes to the four lanes of out0, the right one to out1; the counter
// moves on by two floats, modulo the 16384 of the buffer.
const char* const CInstStreamDirectSoundIn::kCodeText =
    "__const p_counter;__const p_bufferSize;__const p_buffer;"
    "x86_32;"
    "mov eax,[p_counter];"
    "fld [rax*4+p_buffer];fst out0[0];fst out0[1];fst out0[2];fstp out0[3];"
    "fld [rax*4+p_buffer+4];fst out1[0];fst out1[1];fst out1[2];fstp out1[3];"
    "add eax,2;and eax,16383;mov [p_counter],eax;"
    "x86_64;"
    "push rcx;push rsi;mov rsi,p_counter;mov eax,[rsi];mov rcx,p_buffer;"
    "movss xmm0,[rax*4+rcx];shufps xmm0,xmm0,0;movaps out0,xmm0;"
    "movss xmm0,[rax*4+rcx+4];shufps xmm0,xmm0,0;movaps out1,xmm0;"
    "add eax,2;and eax,16383;mov [rsi],eax;pop rsi;pop rcx;"
    "x86;";

// --- Shared ----------------------------------------------------------------------------------------

CInstDeviceInputBase::CInstDeviceInputBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOptionSelector(typeId, synth, parent, x, y) {
  // Everything below works with one selected index, so at most one device may be chosen.
  SetSingleMode(true);
  SetTextIndent(0.5f);
}

CInstDeviceInputBase::~CInstDeviceInputBase() {
  // The derived destructors have already run and taken the component out of the engine's slot.
  // Users of the clone are detached before it is deleted, so that none keeps pointing at it. The
  // cached block it was cloned from stays.
  CDeviceChangeLock lock(this);
  if (m_code) {
    m_code->DetachAllUsers();
    delete m_code;
  }
}

// OnRemove is virtual: detaching runs the derived class's release of its engine slot, which also
// stops the device when the output side has no choice.
void CInstDeviceInputBase::DetachLinks() {
  CInstOptionSelector::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

// The counterpart of DetachLinks: the virtual OnInsert registers the component again and restarts
// the device if one is still selected.
void CInstDeviceInputBase::ReattachLinks() {
  CInstOptionSelector::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

// Meant for one call per instance, from the constructor, since m_code is simply overwritten. If
// the text can't be assembled m_code stays null, and the methods that use it directly test for
// that.
void CInstDeviceInputBase::TakeCode(const char* className, const char* text) {
  CDeviceChangeLock lock(this);
  CAsmMem* cached = FindCachedCode(className, false);
  if (!cached) cached = AssembleAndCache(className, text);
  if (cached) m_code = cached->Clone();
}

// The address itself becomes the symbol's value in the clone. The field must therefore stay where
// it is for as long as the code can run: a bound vector must not be resized.
void CInstDeviceInputBase::BindField(const char* symbol, const void* field) {
  if (m_code) m_code->BindSymbol(symbol, static_cast<int64_t>(reinterpret_cast<uintptr_t>(field)));
}

// Several outputs can ask within one pass. Only the first call with a new id places the variables;
// a second one would move nextOffset on again and shift places already given out.
void CInstDeviceInputBase::R2L_AllocateOffsets(TriggerId id, int32_t* nextOffset, int) {
  if (id == m_offsetId) return;
  m_offsetId = id;
  PlaceVariables(nextOffset);
}

void CInstDeviceInputBase::R2L_Compile(TriggerId id, int stage, uint8_t* code, int32_t* codeSize, int) {
  m_passes.Compile(m_code, id, stage, code, codeSize);
}

void CInstDeviceInputBase::R2L_InitData(TriggerId id, CMonoSoundProcess* process, int) {
  SetSoundProcess(process);
  m_passes.InitData(m_code, id, process);
}

// --- ASIO input ------------------------------------------------------------------------------------

CInstStreamAsioIn::CInstStreamAsioIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDeviceInputBase(typeId, synth, parent, x, y),
      m_channelBuffers(static_cast<size_t>(kMaxChannels) * kMaxFrames) {
  SetThemeBase(309);
  std::vector<CString> names;
  CAsioHost::Instance().GetDriverNames(names);
  SetOptions(std::move(names));
  IEngineAudio* audio = GetEngineAudio(GetEngineServices(synth));
  // Without engine audio the component is only a list of drivers: it has no code, is not
  // registered and starts nothing.
  if (!audio) return;
  TakeCode(kAsioClassName, kCodeText);
  // TakeCode has to come first, since binding without a clone does nothing. As the code reads
  // these fields through their addresses, later changes of counter, block size or output count
  // take effect without assembling again.
  BindField("p_counter", &m_counter);
  BindField("p_bufferSize", &m_blockSize);
  BindField("p_buffer", m_channelBuffers.data());
  BindField("p_outputsByteSize", &m_outputsByteSize);
  {
    CDeviceChangeLock lock(this);
    audio->SetAsioInput(this);
    // ASIO already runs for this engine: the block function feeds this component from now on.
    if (audio->IsAsioEngine()) AsioBindings().input = this;
  }
  // A driver may already be selected in the engine, for instance by the ASIO output. The component
  // then marks the same driver and builds its outputs at once.
  if (audio->HasAsioDriverSelected()) OnDeviceOpened(audio->GetAsioDriverIndex());
  audio->NotifyAudioDeviceListeners();
}

// Both registrations are cleared only if they still name this component, as another one may have
// taken them over. The connectors in m_hidden are owned here and deleted with it.
CInstStreamAsioIn::~CInstStreamAsioIn() {
  CDeviceChangeLock lock(this);
  if (IEngineAudio* audio = GetEngineAudio(GetEngine()); audio && audio->GetAsioInput() == this) audio->SetAsioInput(nullptr);
  if (AsioBindings().input == this) AsioBindings().input = nullptr;
  for (CConnectorOut* out : m_hidden) delete out;
}

// States up to version 12 hold no output count. For later ones the count is limited to 0 to 1024,
// and outputs are added until it is reached, without asking the driver. Output 0 sits at row 3,
// output 1 at row 5, output 2 at row 7, the same places RebuildChannels uses.
void CInstStreamAsioIn::LoadState(CArchive& ar, int version) {
  CInstOptionSelector::LoadState(ar, version);
  if (version <= 12) return;
  int32_t count = 0;
  ar >> count;
  count = std::clamp(count, 0, 1024);
  while (GetOutputCount() < count) {
    const int index = GetOutputCount();
    auto* out = new CConnectorOut(this, static_cast<int16_t>(index), static_cast<int16_t>(GetWidth()),
                                  static_cast<int16_t>(2 * index + 3));
    out->SetDataType(CT_Mono);
    Outputs().push_back(out);
  }
}

// The count follows the selector's own state; LoadState reads the two in this order.
void CInstStreamAsioIn::SaveState(CArchive& ar) {
  CInstOptionSelector::SaveState(ar);
  ar << static_cast<int32_t>(GetOutputCount());
}

// The slot is filled before the driver starts, so that the engine already knows this component
// when it runs. The lock is given back before StartAsio.
void CInstStreamAsioIn::OnInsert() {
  CInstOptionSelector::OnInsert();
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio) return;
  {
    CDeviceChangeLock lock(this);
    audio->SetAsioInput(this);
  }
  if (audio->HasAsioDriverSelected()) audio->StartAsio(false);
  audio->NotifyAudioDeviceListeners();
  audio->UpdateSampleRate(false);
}

// Acts only while this component holds the slot. A second call, such as DetachLinks after an
// earlier removal, finds the slot empty or taken and goes straight to the base class.
void CInstStreamAsioIn::OnRemove() {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && audio->GetAsioInput() == this) {
    // The driver serves both directions: it is stopped only when there is no ASIO output or the
    // output has no choice (an index below 0).
    IAudioDeviceComponent* other = audio->GetAsioOutput();
    if (!other || other->GetSelectedIndex() < 0) audio->StopAsio(false);
    {
      CDeviceChangeLock lock(this);
      audio->SetAsioInput(nullptr);
      if (AsioBindings().input == this) AsioBindings().input = nullptr;
    }
    audio->UpdateSampleRate(false);
    audio->NotifyAudioDeviceListeners();
  }
  CInstOptionSelector::OnRemove();
}

// Without a choice the outputs stay as LoadState made them; a rebuild would fit them to whatever
// channel count the host reports at that moment.
void CInstStreamAsioIn::RefreshLinks() {
  if (HasChoice()) RebuildChannels();
}

void CInstStreamAsioIn::UpdateOutputType(int) {
  if (HasChoice()) RebuildChannels();
}

// The larger of two needs: the option rows plus 2 units for the panel button, or the column of
// outputs. With option rows of 10 and 8 outputs this is max(12, 19) = 19.
float CInstStreamAsioIn::GetRowsHeight() {
  return std::max(CInstOptionSelector::GetRowsHeight() + 2.0f, 2.0f * static_cast<float>(GetOutputCount()) + 3.0f);
}

// The button's corner comes from the same width and height here, in HitTestGui and in
// OnMouseEvent, so the drawn and the clickable spot coincide. Change all three together.
void CInstStreamAsioIn::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  CInstOptionSelector::DrawBody(g, origin, scale);
  const Gdiplus::PointF corner = AsioPanelButton::Corner(false, GetWidth(), GetRowsHeight());
  AsioPanelButton::Draw(g, Gdiplus::PointF(origin.X + corner.X, origin.Y + corner.Y), scale, HasChoice());
}

int CInstStreamAsioIn::HitTestGui(Gdiplus::PointF point) {
  if (HasChoice() && AsioPanelButton::Contains(AsioPanelButton::Corner(false, GetWidth(), GetRowsHeight()), point)) return 1;
  return CInstOptionSelector::HitTestGui(point);
}

void CInstStreamAsioIn::OnMouseEvent(CGuiMouseEvent* event) {
  const Gdiplus::PointF corner = AsioPanelButton::Corner(false, GetWidth(), GetRowsHeight());
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (HasChoice() && audio && AsioPanelButton::IsLeftPress(corner, event, GetX(), GetY())) {
    CAsioHost::Instance().ShowControlPanel();
    // The driver's panel can change the sample rate, so it is read again. The press ends here and
    // never reaches the option rows.
    audio->UpdateSampleRate(false);
    return;
  }
  CInstOptionSelector::OnMouseEvent(event);
}

// The order matters. The new choice must stand before the driver starts, the driver must be open
// before RebuildChannels asks the host for its channels, and the streams are compiled last,
// against the rebuilt outputs. A position outside the options changes nothing.
void CInstStreamAsioIn::Select(int32_t position, int notify) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio || position < 0 || position >= static_cast<int32_t>(GetOptions().size())) return;
  ChangeChoiceLocked(this, [&] { CInstOptionSelector::Select(position, notify); });
  audio->StartAsio(true);
  RebuildChannels();
  audio->CompileAndInitStreams();
  audio->UpdateSampleRate(false);
}

void CInstStreamAsioIn::Deselect(int32_t position) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio || position < 0 || position >= static_cast<int32_t>(GetOptions().size())) return;
  // Clearing an option that is not the current choice leaves the driver running.
  if (position == CInstOptionSelector::GetSelectedIndex()) {
    audio->StopAsio(true);
    audio->UpdateSampleRate(false);
  }
  ChangeChoiceLocked(this, [&] { CInstOptionSelector::Deselect(position); });
}

// Places the clone's variables one after the other and remembers where outs begins, for
// R2L_GetOffset. If nextOffset is 64 when outs is reached, its 32 floats take 128 bytes and the
// next variable starts at 192.
void CInstStreamAsioIn::PlaceVariables(int32_t* nextOffset) {
  if (!m_code) return;
  for (CVar* var : m_code->Vars()) {
    if (var->GetName() == "outs") m_outsBase = *nextOffset;
    m_code->SetVarAddress(var->GetName(), *nextOffset);
    *nextOffset += var->GetDataSize();
  }
}

// Each output's value is four floats, 16 bytes: with outs at 64, output 3 lies at 64 + 48 = 112.
// An index out of range gives 0.
int32_t CInstStreamAsioIn::R2L_GetOffset(TriggerId, int i) {
  return i >= 0 && i < kMaxChannels ? m_outsBase + 16 * i : 0;
}

// The counter goes back to 0 even when no buffers come. The block size is at least 1, while the
// copied length may be 0. With 512 frames the code counts 0 to 511 and wraps. A null channel keeps
// the samples it had.
void CInstStreamAsioIn::TakeInputBuffers(float** buffers, int frames, int channels) {
  m_counter = 0;
  m_blockSize = std::clamp(frames, 1, kMaxFrames);
  if (!buffers) return;
  const int count = std::min(channels, kMaxChannels);
  const size_t bytes = sizeof(float) * static_cast<size_t>(std::clamp(frames, 0, kMaxFrames));
  // Channel c starts at float c * kMaxFrames. The code text has this distance written in as 131072
  // bytes, so kMaxFrames must stay 32768 or both must change.
  for (int c = 0; c < count; ++c)
    if (buffers[c]) std::memcpy(m_channelBuffers.data() + static_cast<size_t>(c) * kMaxFrames, buffers[c], bytes);
}

// Follows a driver that is already chosen. MarkSelected is used because this class's Select would
// start the driver again.
void CInstStreamAsioIn::OnDeviceOpened(int index) {
  MarkSelected(index);
  RebuildChannels();
  RefreshInSchematic();
}

// The selector's own Deselect is called by its qualified name: the override here would ask the
// engine to stop the driver once more. Clearing the buffers keeps the last block from being heard
// again.
void CInstStreamAsioIn::OnDeviceClosed() {
  const int32_t selected = CInstOptionSelector::GetSelectedIndex();
  if (selected >= 0) ChangeChoiceLocked(this, [&] { CInstOptionSelector::Deselect(selected); });
  {
    CDeviceChangeLock lock(this);
    m_channelBuffers.Clear();
  }
  if (RunMode != ERunMode::RunTime1) RefreshInSchematic();
}

// Fits the outputs to the host's input channels. A new output is Mono, sits on the right edge at
// row 2 * index + 3 and takes the channel's name.
void CInstStreamAsioIn::RebuildChannels() {
  CAsioHost& host = CAsioHost::Instance();
  const int channels = host.GetInputCount();
  RebuildChannelConnectors<CConnectorOut>(
      Outputs(), 0, m_hidden, channels,
      [this](int index) {
        auto* out = new CConnectorOut(this, static_cast<int16_t>(index), static_cast<int16_t>(GetWidth()),
                                      static_cast<int16_t>(2 * index + 3));
        out->SetDataType(CT_Mono);
        return out;
      },
      [&host](int channel) { return host.GetInputChannelName(channel); }, true, GetWidth());
  // The code copies only the channels that have an output.
  CDeviceChangeLock lock(this);
  // The code's loop ends when its byte offset reaches this value: 3 outputs give 48, so it runs at
  // 0, 16 and 32. The limit protects outs, whose 32 floats hold 8 outputs; kMaxChannels must not
  // exceed that.
  m_outputsByteSize = 16 * std::min(GetOutputCount(), kMaxChannels);
}

// --- DirectSound input -----------------------------------------------------------------------------

CInstStreamDirectSoundIn::CInstStreamDirectSoundIn(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDeviceInputBase(typeId, synth, parent, x, y), m_samples(kBufferFloats, 0.0f) {
  // Copies place and type of the symbol's outputs, but only into a component that has none yet, so
  // that no output appears twice.
  if (typeId != kDirectSoundInSymbol && GetOutputCount() == 0)
    if (CPrimitiveSymbol* symbol = GetPrimitiveSymbol(kDirectSoundInSymbol))
      for (CConnectorInfo* info : symbol->m_outputs) {
        auto* out = new CConnectorOut(this, static_cast<int16_t>(GetOutputCount()), static_cast<int16_t>(info->m_x),
                                      static_cast<int16_t>(info->m_y));
        out->SetSymbol(info->m_type);
        Outputs().push_back(out);
      }
  SetThemeBase(329);
  std::vector<CString> names;
  // Names and ids are filled side by side: option i stands for the device m_deviceIds[i].
  CDirectSound::Instance().GetInputDeviceNames(names, m_deviceIds);
  SetOptions(std::move(names));
  IEngineAudio* audio = GetEngineAudio(GetEngineServices(synth));
  if (!audio) return;
  TakeCode(kDirectSoundClassName, kCodeText);
  BindField("p_counter", &m_counter);
  // m_samples gets its full size in the initializer list and must keep it, as its address goes
  // into the code. The code wraps its counter with the mask 16383, which ties kBufferFloats to
  // 16384.
  BindField("p_buffer", m_samples.data());
  {
    CDeviceChangeLock lock(this);
    audio->SetDirectSoundInput(this);
  }
  audio->NotifyAudioDeviceListeners();
}

CInstStreamDirectSoundIn::~CInstStreamDirectSoundIn() {
  CDeviceChangeLock lock(this);
  if (IEngineAudio* audio = GetEngineAudio(GetEngine()); audio && audio->GetDirectSoundInput() == this)
    audio->SetDirectSoundInput(nullptr);
}

CString CInstStreamDirectSoundIn::GetTypeName() { return LoadResString(21255); }
CString CInstStreamDirectSoundIn::GetTypeHelp() { return LoadResString(21256); }

// Turns an option position into a device id: with ids 5 and 9, position 1 gives 9. The class's
// GetSelectedIndex returns this id, so code that needs the position must call
// CInstOptionSelector::GetSelectedIndex by its full name.
int CInstStreamDirectSoundIn::GetSelectedDeviceId() const {
  const int32_t selected = CInstOptionSelector::GetSelectedIndex();
  return selected >= 0 && selected < static_cast<int32_t>(m_deviceIds.size()) ? m_deviceIds[static_cast<size_t>(selected)] : -1;
}

float CInstStreamDirectSoundIn::GetRowsHeight() {
  return std::max(CInstOptionSelector::GetRowsHeight(), 2.0f * static_cast<float>(GetOutputCount()) + 3.0f);
}

void CInstStreamDirectSoundIn::OnInsert() {
  CInstOptionSelector::OnInsert();
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio) return;
  {
    CDeviceChangeLock lock(this);
    audio->SetDirectSoundInput(this);
  }
  if (audio->HasDirectSoundDeviceSelected()) audio->StartDirectSound();
  audio->NotifyAudioDeviceListeners();
  audio->UpdateSampleRate(false);
}

void CInstStreamDirectSoundIn::OnRemove() {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && audio->GetDirectSoundInput() == this) {
    // DirectSound is stopped only if its output has no device either.
    if (audio->GetDirectSoundOutputIndex() < 0) audio->StopDirectSound(false);
    {
      CDeviceChangeLock lock(this);
      audio->SetDirectSoundInput(nullptr);
    }
    audio->GetCpuLoadMeter().Reset();
    audio->UpdateSampleRate(false);
    audio->NotifyAudioDeviceListeners();
  }
  CInstOptionSelector::OnRemove();
}

// The choice is stored before DirectSound starts. Unlike ASIO, no outputs are rebuilt, because
// they don't depend on the device.
void CInstStreamDirectSoundIn::Select(int32_t position, int notify) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio || position < 0 || position >= static_cast<int32_t>(GetOptions().size())) return;
  ChangeChoiceLocked(this, [&] { CInstOptionSelector::Select(position, notify); });
  audio->StartDirectSound();
  audio->CompileAndInitStreams();
  audio->UpdateSampleRate(false);
}

void CInstStreamDirectSoundIn::Deselect(int32_t position) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio || position < 0 || position >= static_cast<int32_t>(GetOptions().size())) return;
  // The choice has to go first: the restart inside StopDirectSound would otherwise still find this
  // input selected.
  ChangeChoiceLocked(this, [&] { CInstOptionSelector::Deselect(position); });
  // Starts DirectSound again for whatever the output still selects.
  audio->StopDirectSound(false);
  audio->UpdateSampleRate(false);
}

// Outputs come first, 16 bytes each, and get a place even without code. From 32, out0 lies at 32,
// out1 at 48, and the other variables start at 64. The 64-bit code stores with movaps, so
// nextOffset must come in as a multiple of 16.
void CInstStreamDirectSoundIn::PlaceVariables(int32_t* nextOffset) {
  m_outputOffsets.clear();
  for (int i = 0; i < GetOutputCount(); ++i) {
    CString name;
    name.Format("out%d", i);
    if (m_code && m_code->FindVar(name)) m_code->SetVarAddress(name, *nextOffset);
    m_outputOffsets.push_back(*nextOffset);
    *nextOffset += 16;
  }
  if (!m_code) return;
  for (CVar* var : m_code->Vars()) {
    // These were placed above. Any other variable whose name begins with "out" would be passed
    // over and get no place.
    if (var->GetName().Left(3) == "out") continue;
    m_code->SetVarAddress(var->GetName(), *nextOffset);
    *nextOffset += var->GetDataSize();
  }
}

int32_t CInstStreamDirectSoundIn::R2L_GetOffset(TriggerId, int i) {
  return i >= 0 && i < static_cast<int>(m_outputOffsets.size()) ? m_outputOffsets[static_cast<size_t>(i)] : 0;
}

// The counter restarts even for null samples. At most 8192 frames fit (16384 floats); the rest are
// dropped. 32767 becomes 1.0, and -32768 comes out slightly below -1.0.
void CInstStreamDirectSoundIn::ConvertInputSamples(const int16_t* samples, int frames) {
  m_counter = 0;
  if (!samples) return;
  const int count = std::clamp(2 * frames, 0, kBufferFloats);
  for (int k = 0; k < count; ++k) m_samples[static_cast<size_t>(k)] = static_cast<float>(samples[k]) / 32767.0f;
}

// As with ASIO, the qualified Deselect avoids another stop of the device, and the zeroed buffer
// makes the outputs silent.
void CInstStreamDirectSoundIn::OnDeviceClosed() {
  const int32_t selected = CInstOptionSelector::GetSelectedIndex();
  if (selected >= 0) ChangeChoiceLocked(this, [&] { CInstOptionSelector::Deselect(selected); });
  {
    CDeviceChangeLock lock(this);
    std::fill(m_samples.begin(), m_samples.end(), 0.0f);
  }
  if (RunMode != ERunMode::RunTime1) RefreshInSchematic();
}
