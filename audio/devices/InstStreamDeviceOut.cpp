/*
 * Carries the values at a component's inputs to an ASIO or DirectSound output device. Choosing an
 * option starts the device through the engine and has the streams compiled; Compile then turns
 * each input into a pointer into the sound process's data. For each frame StoreFrame copies the
 * values behind those pointers into a block buffer, or HostRows hands out places in that buffer to
 * be written directly. DeliverBlock finally copies or converts the block into the driver's memory.
 * The pointers belong to the last compile, so new links must go through Compile again, which
 * L2R_ReLink does under the device lock.
 */
#include "audio/devices/InstStreamDeviceOut.h"

#include <algorithm>
#include <cstring>

#include "asm/run/CodeFaultRecord.h"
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
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Locks.h"

namespace {
// The device threads read the chosen device under the process-wide audio lock; every change of it
// takes that lock as well (after the engine's).
template <class Change>
void SelectionChange(CInst* inst, Change&& change) {
  // Covers the change alone. Callers start and stop the device outside this lock.
  CDeviceChangeLock lock(inst);
  change();
}

// 487 is the DirectSound output without a symbol of its own: it keeps its id and takes the
// connectors of 169, since the output stage needs its left and right inputs.
constexpr int kDirectSoundOutSymbol = 169;

// Builds connectors from another symbol's description, with its places and types. If the symbol is
// missing or the component already has a connector of either kind, nothing is added. Each index is
// the list's size before the push, so indices match positions.
void TakeConnectorsOf(int symbolId, CInst* inst, std::vector<CConnectorIn*>& inputs, std::vector<CConnectorOut*>& outputs) {
  CPrimitiveSymbol* symbol = GetPrimitiveSymbol(symbolId);
  if (!symbol || !inputs.empty() || !outputs.empty()) return;
  for (CConnectorInfo* info : symbol->m_outputs) {
    auto* out = new CConnectorOut(inst, static_cast<int16_t>(outputs.size()), static_cast<int16_t>(info->m_x),
                                  static_cast<int16_t>(info->m_y));
    out->SetSymbol(info->m_type);
    outputs.push_back(out);
  }
  for (CConnectorInfo* info : symbol->m_inputs) {
    auto* in = new CConnectorIn(inst, static_cast<int16_t>(inputs.size()), static_cast<int16_t>(info->m_x),
                                static_cast<int16_t>(info->m_y));
    in->SetSymbol(info->m_type);
    inputs.push_back(in);
  }
}
}  // namespace

// --- Shared ----------------------------------------------------------------------------------------

CInstDeviceOutputBase::CInstDeviceOutputBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstOptionSelector(typeId, synth, parent, x, y) {
  SetSingleMode(true);
  SetTextIndent(2.0f);
}

// The virtual OnRemove gives back the engine slot in the derived class; ReattachLinks takes it
// again through OnInsert.
void CInstDeviceOutputBase::DetachLinks() {
  CInstOptionSelector::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstDeviceOutputBase::ReattachLinks() {
  CInstOptionSelector::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstDeviceOutputBase::RefreshLinks() { L2R_ReLink2(NewTriggerId(), 0); }

// The remembered id ends repeated calls within one pass. The inputs are then set to Mono under a
// new id of their own.
void CInstDeviceOutputBase::L2R_ReLink2(TriggerId id, int) {
  if (id == m_relink2Id) return;
  m_relink2Id = id;
  const TriggerId stamp = NewTriggerId();
  for (CConnectorIn* in : GetInputs()) in->R2L_SetInOutType(stamp, CT_Mono);
}

void CInstDeviceOutputBase::L2R_ReLink(TriggerId id, int) {
  IEngineServices* engine = GetEngine();
  // The id is stored only after these tests. A pass turned down while compiling is held or nothing
  // is chosen can therefore still be accepted later under the same id.
  if (!engine || engine->IsCompileHeld() || !HasChoice() || id == m_relinkId) return;
  m_relinkId = id;
  {
    // Code, source pointers and initial values change together under the lock, so a device thread
    // that takes it never meets a half-finished set. The status goes out after the lock is
    // released.
    CDeviceChangeLock lock(this);
    Compile(id);
    RunInitCode();
  }
  FireStatusNew();
}

// The component ends a stream: the code before it is wanted only while a device is chosen.
bool CInstDeviceOutputBase::L2R_StreamIsActive(TriggerId, int) { return HasChoice(); }

// Gives the first text that applies: the engine's crash text, a note that nothing is compiled, or
// the input offsets followed by both program listings. An input whose value lies at byte 64 is
// shown as "in0=64".
CString CInstDeviceOutputBase::R2L_GetString(TriggerId id, int) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && !audio->GetCrashText().IsEmpty()) return audio->GetCrashText();
  if (!HasChoice()) return "No audio code compiled";
  CString text;
  for (int i = 0; i < GetInputCount(); ++i) {
    CString line;
    line.Format("in%d=%d\r\n", i, GetInputs()[static_cast<size_t>(i)]->GetOffset(id));
    text += line;
  }
  // Each program listed from its start, at most 400 instructions.
  auto listing = [](const ExecutableMemory& program) {
    if (!program.IsExecutable() || program.Size() == 0) return CString();
    return DisassembleListing(reinterpret_cast<uintptr_t>(program.Code()), static_cast<uint32_t>(program.Size()), 0, 400);
  };
  // Held while both programs are read, so that a recompile under the same lock can't replace them
  // halfway.
  CDeviceChangeLock lock(this);
  text += "\r\n***** Init ***** \r\n";
  text += listing(GetInitProgram());
  text += "\r\n***** Sample Rate ***** \r\n";
  text += listing(GetMainProgram());
  return text;
}

// Finds where an input's value lies in the sound process's data. Null means there is nothing to
// read: no process or data, no such input, no applicable type, or an offset outside the data.
// Callers must expect null and must not keep the pointer past the next compile.
const float* CInstDeviceOutputBase::SourceOf(TriggerId id, int input) {
  CMonoSoundProcess* process = CAudioOutputStage::GetSoundProcess();
  if (!process || !process->GetData() || input >= GetInputCount()) return nullptr;
  CConnectorIn* in = GetInputs()[static_cast<size_t>(input)];
  if (in->GetDataType() == kNotApplicableType) return nullptr;
  const int32_t offset = in->GetOffset(id);
  // A value takes 16 bytes, four lanes, and must fit completely: in 64 bytes of data offset 48 is
  // accepted and 52 is refused.
  if (offset < 0 || static_cast<size_t>(offset) + 16 > process->GetDataSize()) return nullptr;
  return reinterpret_cast<const float*>(process->GetData() + offset);
}

// Does nothing for a component whose outputs don't reach as far as the status output.
void CInstDeviceOutputBase::FireStatus(TriggerId id) {
  if (GetOutputCount() > DeviceOutPins::Out::kStatus) GetOutputs()[DeviceOutPins::Out::kStatus]->Trigger(id);
}

void CInstDeviceOutputBase::FireStatusNew() {
  if (GetSynth()) FireStatus(NewTriggerId());
}

// --- ASIO output -----------------------------------------------------------------------------------

CInstStreamAsioOut::CInstStreamAsioOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDeviceOutputBase(typeId, synth, parent, x, y),
      m_channelBuffers(static_cast<size_t>(kMaxChannels) * kMaxFrames) {
  SetThemeBase(319);
  std::vector<CString> names;
  CAsioHost::Instance().GetDriverNames(names);
  SetOptions(std::move(names));
  IEngineAudio* audio = GetEngineAudio(GetEngineServices(synth));
  if (audio) {
    {
      CDeviceChangeLock lock(this);
      audio->SetAsioOutput(this);
      // ASIO already runs for this engine: the block function feeds this component from now on.
      if (audio->IsAsioEngine()) AsioBindings().output = this;
    }
    // One driver serves both directions, so an output made beside an input with a choice takes
    // over the input's driver index. Otherwise the inputs are built from the host's current
    // channel count.
    if (audio->GetAsioInput() && audio->GetAsioInput()->GetSelectedIndex() >= 0)
      OnDeviceOpened(audio->GetAsioInput()->GetSelectedIndex());
    else
      RebuildChannels();
    audio->NotifyAudioDeviceListeners();
  }
}

// The slot and the binding are emptied only if they still point here, since a newer component may
// hold them. Connectors parked in m_hidden are deleted here as well.
CInstStreamAsioOut::~CInstStreamAsioOut() {
  CDeviceChangeLock lock(this);
  if (IEngineAudio* audio = GetEngineAudio(GetEngine()); audio && audio->GetAsioOutput() == this) audio->SetAsioOutput(nullptr);
  if (AsioBindings().output == this) AsioBindings().output = nullptr;
  for (CConnectorIn* in : m_hidden) delete in;
}

// A count follows the selector's state only after version 12. It is limited to 0 to 1024, and
// inputs are added up to it before the driver is consulted: a count of 2 gives inputs 0 and 1 at
// rows 3 and 5. Inputs that already exist are kept.
void CInstStreamAsioOut::LoadState(CArchive& ar, int version) {
  CInstOptionSelector::LoadState(ar, version);
  if (version <= 12) return;
  int32_t count = 0;
  ar >> count;
  count = std::clamp(count, 0, 1024);
  while (GetInputCount() < count) {
    auto* in = new CConnectorIn(this, static_cast<int16_t>(GetInputCount()), 0, static_cast<int16_t>(2 * GetInputCount() + 3));
    in->SetDataType(CT_Mono);
    Inputs().push_back(in);
  }
}

// Must keep the order that LoadState reads: the selector's state, then the count.
void CInstStreamAsioOut::SaveState(CArchive& ar) {
  CInstOptionSelector::SaveState(ar);
  ar << static_cast<int32_t>(GetInputCount());
}

void CInstStreamAsioOut::OnInsert() {
  CInstOptionSelector::OnInsert();
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio) return;
  audio->SetAsioOutput(this);
  if (audio->HasAsioDriverSelected()) audio->StartAsio(false);
  audio->NotifyAudioDeviceListeners();
  audio->UpdateSampleRate(false);
  // The stage's code is built from its inputs, so putting the component back calls for a recompile
  // as well as a running driver.
  audio->RequestRecompile(true, false, false);
}

// Only the registered component gives up the slot, which makes a repeated call harmless to a
// successor.
void CInstStreamAsioOut::OnRemove() {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && audio->GetAsioOutput() == this) {
    IAudioDeviceComponent* other = audio->GetAsioInput();
    // The driver goes on running if the ASIO input still has a choice. The stop comes before the
    // slot is emptied below.
    if (!other || other->GetSelectedIndex() < 0) audio->StopAsio(false);
    {
      CDeviceChangeLock lock(this);
      audio->SetAsioOutput(nullptr);
      if (AsioBindings().output == this) AsioBindings().output = nullptr;
    }
    audio->UpdateSampleRate(false);
    audio->NotifyAudioDeviceListeners();
  }
  CInstOptionSelector::OnRemove();
}

// The channels come first, so that inputs added by the rebuild are also set to Mono by the base
// class's pass.
void CInstStreamAsioOut::RefreshLinks() {
  if (HasChoice()) RebuildChannels();
  CInstDeviceOutputBase::RefreshLinks();
}

void CInstStreamAsioOut::UpdateInputType(int) {
  if (HasChoice()) RebuildChannels();
}

// Room for the option rows and the panel button (2 units), or for the column of inputs if that is
// taller: 6 inputs need 15.
float CInstStreamAsioOut::GetRowsHeight() {
  return std::max(CInstOptionSelector::GetRowsHeight() + 2.0f, 2.0f * static_cast<float>(GetInputCount()) + 3.0f);
}

void CInstStreamAsioOut::DrawBody(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale) {
  CInstOptionSelector::DrawBody(g, origin, scale);
  const Gdiplus::PointF corner = AsioPanelButton::Corner(true, GetWidth(), GetRowsHeight());
  AsioPanelButton::Draw(g, Gdiplus::PointF(origin.X + corner.X, origin.Y + corner.Y), scale, HasChoice());
}

// The button is tested before the rows, under the same condition of a choice that OnMouseEvent
// uses.
int CInstStreamAsioOut::HitTestGui(Gdiplus::PointF point) {
  if (HasChoice() && AsioPanelButton::Contains(AsioPanelButton::Corner(true, GetWidth(), GetRowsHeight()), point)) return 1;
  return CInstOptionSelector::HitTestGui(point);
}

void CInstStreamAsioOut::OnMouseEvent(CGuiMouseEvent* event) {
  const Gdiplus::PointF corner = AsioPanelButton::Corner(true, GetWidth(), GetRowsHeight());
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (HasChoice() && audio && AsioPanelButton::IsLeftPress(corner, event, GetX(), GetY())) {
    CAsioHost::Instance().ShowControlPanel();
    audio->UpdateSampleRate(false);
    // The driver may have changed its settings: it starts again with them.
    audio->StopAsio(false);
    audio->StartAsio(false);
    return;
  }
  CInstOptionSelector::OnMouseEvent(event);
}

// The choice is set first, then the driver is started, since RebuildChannels needs its channel
// count. Compiling comes last, so that Compile finds the rebuilt inputs. The status is fired even
// if the position is out of range.
void CInstStreamAsioOut::Select(int32_t position, int notify) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && position >= 0 && position < static_cast<int32_t>(GetOptions().size())) {
    SelectionChange(this, [&] { CInstOptionSelector::Select(position, notify); });
    audio->StartAsio(false);
    RebuildChannels();
    audio->CompileAndInitStreams();
    audio->UpdateSampleRate(false);
  }
  FireStatusNew();
}

void CInstStreamAsioOut::Deselect(int32_t position) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && position >= 0 && position < static_cast<int32_t>(GetOptions().size())) {
    // The driver stops while the choice still stands. DirectSound does this the other way round,
    // because its stop starts again for whatever is still selected.
    audio->StopAsio(true);
    audio->UpdateSampleRate(false);
    SelectionChange(this, [&] { CInstOptionSelector::Deselect(position); });
  }
  FireStatusNew();
}

// The base compile must run first: SourceOf needs its sound process and asks for offsets under the
// same id. All kMaxChannels pointers are set again, with null for channels that have no input, so
// none is left from an earlier compile.
void CInstStreamAsioOut::Compile(TriggerId id) {
  CAudioOutputStage::Compile(id);
  for (int c = 0; c < kMaxChannels; ++c) m_sources[c] = SourceOf(id, c);
}

// Stores lane 0 of each channel's value at its frame: channel 2, frame 5 goes to 2 * kMaxFrames +
// 5. Frames outside the buffer are dropped, and a channel without a source is not written.
void CInstStreamAsioOut::StoreFrame(int index, int channels) {
  if (index < 0 || index >= kMaxFrames) return;
  const int count = std::min(channels, kMaxChannels);
  for (int c = 0; c < count; ++c)
    if (m_sources[c]) m_channelBuffers[static_cast<size_t>(c) * kMaxFrames + static_cast<size_t>(index)] = m_sources[c][0];
}

bool CInstStreamAsioOut::HostRows(int first, int count, int channels, const std::vector<int>& inputs, float** rows,
                                  bool* accumulate) {
  // A stretch reaching past the buffers goes through StoreFrame, which drops the frames beyond.
  if (first < 0 || count < 0 || first > kMaxFrames - count) return false;
  // The rows StoreFrame would write: a channel the driver has whose input has a value.
  const int used = std::min(channels, kMaxChannels);
  for (size_t k = 0; k < inputs.size(); ++k) {
    const int c = inputs[k];
    // Points at frame first of the channel's own row, so the caller's entry 0 is that frame. The
    // array rows needs an entry for each element of inputs; a null entry marks one with nowhere to
    // write.
    rows[k] = c >= 0 && c < used && m_sources[c]
                  ? m_channelBuffers.data() + static_cast<size_t>(c) * kMaxFrames + static_cast<size_t>(first)
                  : nullptr;
  }
  *accumulate = false;
  return true;
}

// The buffer is cleared before the new code runs: StoreFrame skips channels without a source, and
// old samples there would otherwise go on being delivered.
void CInstStreamAsioOut::CompileAndInit() {
  m_channelBuffers.Clear();
  CAudioOutputStage::CompileAndInit();
  FireStatusNew();
}

// For ASIO the untyped pointer is an array of float pointers, one per channel; the DirectSound
// version takes it as interleaved 16-bit samples. Note that channels and frames change places in
// the call.
void CInstStreamAsioOut::DeliverBlock(void* driverBuffers, int frames, int channels) {
  ReadOutputBuffers(static_cast<float**>(driverBuffers), channels, frames);
}

// Copies from frame 0 on, so the frame index given to StoreFrame has to restart with each block.
// Missing driver buffers and channels beyond kMaxChannels are skipped; frames beyond kMaxFrames
// are left as the driver had them.
void CInstStreamAsioOut::ReadOutputBuffers(float** driverBuffers, int channels, int frames) {
  if (!driverBuffers) return;
  const int count = std::min(channels, kMaxChannels);
  frames = std::clamp(frames, 0, kMaxFrames);
  for (int c = 0; c < count; ++c)
    if (driverBuffers[c])
      std::memcpy(driverBuffers[c], m_channelBuffers.data() + static_cast<size_t>(c) * kMaxFrames,
                  sizeof(float) * static_cast<size_t>(frames));
}

// Shows a driver chosen elsewhere. Going through Select would start it again and compile the
// streams.
void CInstStreamAsioOut::OnDeviceOpened(int index) {
  MarkSelected(index);
  RebuildChannels();
  RefreshInSchematic();
}

void CInstStreamAsioOut::OnDeviceClosed() {
  const int32_t selected = CInstOptionSelector::GetSelectedIndex();
  // The qualified call clears the choice without the override, which would stop the driver again
  // and fire the status.
  if (selected >= 0) SelectionChange(this, [&] { CInstOptionSelector::Deselect(selected); });
  if (RunMode != ERunMode::RunTime1) RefreshInSchematic();
}

// Fits the inputs to the host's output channels. New ones are Mono on the left edge, two units
// apart: input 3 sits at row 9. m_hidden is passed along with the list, and what it holds is freed
// in the destructor.
void CInstStreamAsioOut::RebuildChannels() {
  CAsioHost& host = CAsioHost::Instance();
  RebuildChannelConnectors<CConnectorIn>(
      Inputs(), 0, m_hidden, host.GetOutputCount(),
      [this](int index) {
        auto* in = new CConnectorIn(this, static_cast<int16_t>(index), 0, static_cast<int16_t>(2 * index + 3));
        in->SetDataType(CT_Mono);
        return in;
      },
      [&host](int channel) { return host.GetOutputChannelName(channel); }, false, GetWidth());
}

// --- DirectSound output ------------------------------------------------------------------------------

CInstStreamDirectSoundOut::CInstStreamDirectSoundOut(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstDeviceOutputBase(typeId, synth, parent, x, y), m_samples(kBufferFloats, 0.0f) {
  // Done before the component is registered, so that the engine never gets it without its left and
  // right inputs.
  if (typeId != kDirectSoundOutSymbol) TakeConnectorsOf(kDirectSoundOutSymbol, this, Inputs(), Outputs());
  SetThemeBase(339);
  std::vector<CString> names;
  // Fills both lists in step, so that an option's position also finds its device id.
  CDirectSound::Instance().GetOutputDeviceNames(names, m_deviceIds);
  SetOptions(std::move(names));
  IEngineAudio* audio = GetEngineAudio(GetEngineServices(synth));
  if (audio) {
    {
      CDeviceChangeLock lock(this);
      audio->SetDirectSoundOutput(this);
    }
    audio->NotifyAudioDeviceListeners();
  }
}

CInstStreamDirectSoundOut::~CInstStreamDirectSoundOut() {
  CDeviceChangeLock lock(this);
  if (IEngineAudio* audio = GetEngineAudio(GetEngine()); audio && audio->GetDirectSoundOutput() == this)
    audio->SetDirectSoundOutput(nullptr);
}

CString CInstStreamDirectSoundOut::GetTypeName() { return LoadResString(21258); }
CString CInstStreamDirectSoundOut::GetTypeHelp() { return LoadResString(21259); }

// Position and id are different numbers: with ids 4 and 7, position 1 gives 7. No choice, or a
// position without an id, gives -1.
int CInstStreamDirectSoundOut::GetSelectedDeviceId() const {
  const int32_t selected = CInstOptionSelector::GetSelectedIndex();
  return selected >= 0 && selected < static_cast<int32_t>(m_deviceIds.size()) ? m_deviceIds[static_cast<size_t>(selected)] : -1;
}

void CInstStreamDirectSoundOut::OnInsert() {
  CInstOptionSelector::OnInsert();
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio) return;
  audio->SetDirectSoundOutput(this);
  if (audio->HasDirectSoundDeviceSelected()) audio->StartDirectSound();
  audio->NotifyAudioDeviceListeners();
  audio->UpdateSampleRate(false);
  // Starting the device is not enough: the stage's code must be built again from the inputs.
  audio->RequestRecompile(true, false, false);
}

void CInstStreamDirectSoundOut::OnRemove() {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && audio->GetDirectSoundOutput() == this) {
    // Input and output share DirectSound, which therefore stops only when the input has no device.
    if (audio->GetDirectSoundInputIndex() < 0) audio->StopDirectSound(false);
    {
      CDeviceChangeLock lock(this);
      audio->SetDirectSoundOutput(nullptr);
    }
    audio->UpdateSampleRate(false);
    audio->NotifyAudioDeviceListeners();
  }
  CInstOptionSelector::OnRemove();
}

// The choice is stored before the start, and the compile afterwards finds the left and right
// sources. The inputs are not rebuilt, as they don't depend on the device. An invalid position
// only fires the status.
void CInstStreamDirectSoundOut::Select(int32_t position, int notify) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && position >= 0 && position < static_cast<int32_t>(GetOptions().size())) {
    SelectionChange(this, [&] { CInstOptionSelector::Select(position, notify); });
    audio->StartDirectSound();
    audio->CompileAndInitStreams();
    audio->UpdateSampleRate(false);
  }
  FireStatusNew();
}

void CInstStreamDirectSoundOut::Deselect(int32_t position) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (audio && position >= 0 && position < static_cast<int32_t>(GetOptions().size())) {
    // Cleared before the stop, so that a restart for the input no longer counts this output.
    SelectionChange(this, [&] { CInstOptionSelector::Deselect(position); });
    audio->StopDirectSound(false);
    audio->UpdateSampleRate(false);
  }
  FireStatusNew();
}

// Like the ASIO version, this looks up the sources after the base compile and under the same id.
// Either may be null.
void CInstStreamDirectSoundOut::Compile(TriggerId id) {
  CAudioOutputStage::Compile(id);
  m_left = SourceOf(id, DeviceOutPins::In::kLeft);
  m_right = SourceOf(id, DeviceOutPins::In::kRight);
}

// Left and right alternate: frame 3 fills floats 6 and 7. A frame whose right sample would fall
// outside the buffer is dropped. A side without a source is written as 0, unlike in the ASIO
// version, which skips it.
void CInstStreamDirectSoundOut::StoreFrame(int index, int) {
  if (index < 0 || 2 * index + 1 >= kBufferFloats) return;
  m_samples[static_cast<size_t>(2 * index)] = m_left ? m_left[0] : 0.0f;
  m_samples[static_cast<size_t>(2 * index + 1)] = m_right ? m_right[0] : 0.0f;
}

bool CInstStreamDirectSoundOut::HostRows(int first, int count, int, const std::vector<int>& inputs, float** rows,
                                         bool* accumulate) {
  // The limit is in frames, and a frame takes two floats, hence half of kBufferFloats.
  if (first < 0 || count < 0 || first > kBufferFloats / 2 - count) return false;
  // A side without a value is silent, as StoreFrame makes it: zeroed here once for the stretch.
  const float* const sources[2] = {m_left, m_right};
  for (int side = 0; side < 2; ++side)
    if (!sources[side])
      for (int k = first; k < first + count; ++k) m_samples[static_cast<size_t>(2 * k + side)] = 0.0f;
  for (size_t k = 0; k < inputs.size(); ++k) {
    const int side = inputs[k];
    // The sides are interleaved, so the successive frames of a row lie two floats apart and the
    // caller must step by 2. With first 10, the left row starts at float 20 and the right one at
    // 21.
    rows[k] = (side == 0 || side == 1) && sources[side] ? m_samples.data() + 2 * static_cast<size_t>(first) + side
                                                        : nullptr;
  }
  *accumulate = false;
  return true;
}

void CInstStreamDirectSoundOut::DeliverBlock(void* driverBuffers, int frames, int) {
  ConvertOutputSamples(static_cast<int16_t*>(driverBuffers), frames);
}

// Handles two samples per frame, up to the size of the buffer; anything the driver asks for beyond
// that is not written. Null samples end the call.
void CInstStreamDirectSoundOut::ConvertOutputSamples(int16_t* samples, int frames) {
  if (!samples) return;
  const int count = std::clamp(2 * frames, 0, kBufferFloats);
  for (int k = 0; k < count; ++k) {
    // Saturated: a loud sample stays at full scale instead of wrapping to the other sign.
    const float scaled = m_samples[static_cast<size_t>(k)] * 32767.0f;
    // NaN is the one value unequal to itself. It becomes 0 here, because std::clamp would let it
    // through to the integer conversion, where the result is undefined. 1.5 scales to 49150.5 and
    // is held at 32767, while 0.5 scales to 16383.5 and is cut to 16383.
    const float limited = scaled != scaled ? 0.0f : std::clamp(scaled, -32767.0f, 32767.0f);
    samples[k] = static_cast<int16_t>(static_cast<int32_t>(limited));
  }
}

// Only the choice is cleared, through the selector's own Deselect, since the override would stop
// DirectSound again. The redraw is left out in RunTime1.
void CInstStreamDirectSoundOut::OnDeviceClosed() {
  const int32_t selected = CInstOptionSelector::GetSelectedIndex();
  if (selected >= 0) SelectionChange(this, [&] { CInstOptionSelector::Deselect(selected); });
  if (RunMode != ERunMode::RunTime1) RefreshInSchematic();
}
