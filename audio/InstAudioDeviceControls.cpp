/*
 * Components that let a schematic list and choose audio devices, clear the audio, and read or set
 * the sample rate. DirectSound outputs and ASIO drivers share one combined list, DirectSound
 * first, so a single index names a device of either kind; CInstAudioSelect splits that index on
 * the way in and rebuilds it on the way out. Components that depend on outside changes register as
 * listeners with the synth and fire their outputs when notified, after which the values are read
 * through the R2L methods.
 */
#include "audio/InstAudioDeviceControls.h"

#include <algorithm>

#include "audio/AsioHost.h"
#include "audio/DirectSound.h"
#include "audio/InstStreamDeviceOut.h"
#include "engine/core/RunMode.h"
#include "engine/links/ConnectorIn.h"
#include "engine/links/ConnectorOut.h"
#include "engine/synth/Synth.h"
#include "engine/synth/SynthAudio.h"
#include "platform/base/StringTable.h"

namespace {

// The cast gives null for a null component as well as for one that is no selector, so the helpers
// below need no null check of their own.
CInstOptionSelector* AsSelector(IAudioDeviceComponent* c) { return dynamic_cast<CInstOptionSelector*>(c); }

// The option index a device component shows (-1 for none or no component).
int ChoiceOf(IAudioDeviceComponent* c) {
  CInstOptionSelector* s = AsSelector(c);
  // The qualified name calls CInstOptionSelector's own version, even if a derived class overrides
  // it.
  return s ? s->CInstOptionSelector::GetSelectedIndex() : -1;
}

void Toggle(IAudioDeviceComponent* c, int option) {
  if (CInstOptionSelector* s = AsSelector(c)) s->ToggleOption(option);
}

int32_t IntInput(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetInt(id) : 0;
}

void FireOutputs(CInst* inst, TriggerId id) {
  for (CConnectorOut* out : inst->GetOutputs()) out->Trigger(id);
}

}  // namespace

// One list for the whole process, built on first use and shared by every component here.
SCombinedDeviceList& CombinedDeviceList() {
  static SCombinedDeviceList list;
  return list;
}

// Builds the list again only when it was never built, or when a DirectSound output or an ASIO
// component has appeared or gone since. Otherwise the names stay as they are, which makes the call
// cheap enough for each read of the count.
void SCombinedDeviceList::Refresh(CSynth* synth) {
  if (!synth) return;
  CSynthAudio& audio = synth->GetAudio();
  const bool ds = audio.GetDirectSoundOutput() != nullptr;
  const bool asio = audio.GetAsioInput() != nullptr || audio.GetAsioOutput() != nullptr;
  if (built && ds == hasDirectSound && asio == hasAsio) return;
  built = true;
  hasDirectSound = ds;
  hasAsio = asio;
  directSoundCount = 0;
  names.clear();
  if (ds) {
    std::vector<int> ids;
    CDirectSound::Instance().GetOutputDeviceNames(names, ids);
    // Taken before the ASIO names are added, as GetDriverNames appends to the same vector. The
    // count is therefore also the index of the first ASIO driver.
    directSoundCount = static_cast<int>(names.size());
  }
  if (asio) CAsioHost::Instance().GetDriverNames(names);
}

// --- 545 --------------------------------------------------------------------------------------------

CInstAudioDevices::CInstAudioDevices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IAudioDeviceListener(synth) {
  if (synth) synth->AddAudioDeviceListener(this);
  if (!CombinedDeviceList().built) CombinedDeviceList().Refresh(synth);
  QueueForRelink();
}

CInstAudioDevices::~CInstAudioDevices() {
  if (GetSynth()) GetSynth()->RemoveAudioDeviceListener(this);
}

CString CInstAudioDevices::GetTypeName() { return LoadResString(26389); }
CString CInstAudioDevices::GetTypeHelp() { return LoadResString(26388); }

// Stops notifications while the component is out of the schematic; OnInsert registers it again.
void CInstAudioDevices::OnRemove() {
  if (GetSynth()) GetSynth()->RemoveAudioDeviceListener(this);
  CInst::OnRemove();
}

void CInstAudioDevices::OnInsert() {
  CInst::OnInsert();
  if (GetSynth()) GetSynth()->AddAudioDeviceListener(this);
}

void CInstAudioDevices::RefreshLinks() { FireOutputs(this, NewTriggerId()); }

// The count pin brings the list up to date before reading it; the names pin below takes the list
// as it stands.
int32_t CInstAudioDevices::R2L_GetInt(TriggerId, int i) {
  if (i != AudioDevicesPins::Out::kCount) return 0;
  CombinedDeviceList().Refresh(GetSynth());
  return static_cast<int32_t>(CombinedDeviceList().names.size());
}

StringArray* CInstAudioDevices::R2L_GetStringArray(TriggerId, int i) {
  if (i != AudioDevicesPins::Out::kNames) return nullptr;
  // The caller gets a pointer to this component's own copy, so a later Refresh of the shared list
  // does not change the array behind it.
  m_names = CombinedDeviceList().names;
  return &m_names;
}

int CInstAudioDevices::OnAudioDeviceListChanged() {
  CombinedDeviceList().Refresh(GetSynth());
  FireOutputs(this, NewTriggerId());
  return 0;
}

// --- 546 --------------------------------------------------------------------------------------------

CInstAudioSelect::CInstAudioSelect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IAudioDeviceListener(synth) {
  if (synth) synth->AddAudioDeviceListener(this);
  QueueForRelink();
}

CInstAudioSelect::~CInstAudioSelect() {
  if (GetSynth()) GetSynth()->RemoveAudioDeviceListener(this);
}

CString CInstAudioSelect::GetTypeName() { return LoadResString(26396); }
CString CInstAudioSelect::GetTypeHelp() { return LoadResString(26395); }

void CInstAudioSelect::OnRemove() {
  if (GetSynth()) GetSynth()->RemoveAudioDeviceListener(this);
  CInst::OnRemove();
}

void CInstAudioSelect::OnInsert() {
  CInst::OnInsert();
  if (GetSynth()) GetSynth()->AddAudioDeviceListener(this);
}

// Takes a combined index and toggles that option on the component it belongs to. With 3
// DirectSound outputs, index 2 is the third of them and index 4 is ASIO option 4 - 3 = 1. The list
// is refreshed first, because the split depends on directSoundCount.
void CInstAudioSelect::L2R_TriggerId(TriggerId id, int i) {
  if (i != AudioSelectPins::In::kIndex) return;
  const int index = IntInput(this, AudioSelectPins::In::kIndex, id);
  CSynth* synth = GetSynth();
  if (!synth) return;
  SCombinedDeviceList& list = CombinedDeviceList();
  list.Refresh(synth);
  CSynthAudio& audio = synth->GetAudio();
  // A negative index means no device: each component that shows a choice gets that same option
  // toggled, and those at -1 are left alone, since a toggle there would have no option to act on.
  if (index < 0) {
    for (IAudioDeviceComponent* c : {audio.GetAsioInput(), audio.GetAsioOutput(), audio.GetDirectSoundOutput()})
      if (ChoiceOf(c) >= 0) Toggle(c, ChoiceOf(c));
  } else if (index >= list.directSoundCount) {
    // The ASIO input stands for both ASIO components when it exists; R2L_GetInt makes the same
    // choice, so reading and writing agree.
    IAudioDeviceComponent* asio = audio.GetAsioInput() ? audio.GetAsioInput() : audio.GetAsioOutput();
    Toggle(asio, index - list.directSoundCount);
  } else {
    Toggle(audio.GetDirectSoundOutput(), index);
  }
  if (RunMode != ERunMode::RunTime1) synth->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

// The reverse of the split above: with 3 DirectSound outputs, ASIO option 1 is reported as 4. A
// DirectSound choice wins if both kinds have one, and -1 means that neither has.
int32_t CInstAudioSelect::R2L_GetInt(TriggerId, int) {
  CSynth* synth = GetSynth();
  if (!synth) return -1;
  CSynthAudio& audio = synth->GetAudio();
  const int ds = ChoiceOf(audio.GetDirectSoundOutput());
  if (ds >= 0) return ds;
  const int asio = ChoiceOf(audio.GetAsioInput() ? audio.GetAsioInput() : audio.GetAsioOutput());
  return asio < 0 ? -1 : asio + CombinedDeviceList().directSoundCount;
}

void CInstAudioSelect::OnAudioDriverStateChanged() { FireOutputs(this, NewTriggerId()); }

// --- 501 --------------------------------------------------------------------------------------------

CInstClearAudio::CInstClearAudio(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CString CInstClearAudio::GetTypeName() { return LoadResString(20825); }
CString CInstClearAudio::GetTypeHelp() { return LoadResString(20824); }

void CInstClearAudio::L2R_TriggerId(TriggerId, int i) {
  if (i == ClearAudioPins::In::kTrigger && GetSynth()) GetSynth()->GetAudio().ClearAudio();
}

// --- 472 --------------------------------------------------------------------------------------------

CInstSampleRate::CInstSampleRate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      ISampleRateListener(synth) {
  if (synth) {
    synth->AddSampleRateListener(this);
    // Reads the rate at once, so m_rate is valid before the first notification arrives. OnInsert
    // does the same, as the rate may have changed while the component was not registered.
    OnSampleRateChanged();
  }
}

CInstSampleRate::~CInstSampleRate() {
  if (GetSynth()) GetSynth()->RemoveSampleRateListener(this);
}

CString CInstSampleRate::GetTypeName() { return LoadResString(25174); }
CString CInstSampleRate::GetTypeHelp() { return LoadResString(25173); }

void CInstSampleRate::OnRemove() {
  if (GetSynth()) GetSynth()->RemoveSampleRateListener(this);
  CInst::OnRemove();
}

void CInstSampleRate::OnInsert() {
  CInst::OnInsert();
  if (GetSynth()) {
    GetSynth()->AddSampleRateListener(this);
    OnSampleRateChanged();
  }
}

float CInstSampleRate::R2L_GetFloat(TriggerId, int i) { return i == SampleRatePins::Out::kRate ? m_rate : 0.0f; }

void CInstSampleRate::OnSampleRateChanged() {
  CSynth* synth = GetSynth();
  if (!synth) return;
  // Stored before the outputs fire, because whoever reacts to the trigger reads m_rate through
  // R2L_GetFloat.
  m_rate = synth->GetAudio().GetSampleRate();
  FireOutputs(this, NewTriggerId());
}

// --- 556 --------------------------------------------------------------------------------------------

CInstSetSampleRate::CInstSetSampleRate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

CString CInstSetSampleRate::GetTypeName() { return LoadResString(25290); }
CString CInstSetSampleRate::GetTypeHelp() { return LoadResString(25289); }

// Sets the rate when the kSet pin is triggered; a new value on kRate alone does nothing. Asking
// for the current rate ends early, without touching the device or firing kRefused.
void CInstSetSampleRate::L2R_TriggerId(TriggerId id, int i) {
  CSynth* synth = GetSynth();
  if (i != SetSampleRatePins::In::kSet || !synth) return;
  const int rate = IntInput(this, SetSampleRatePins::In::kRate, id);
  CSynthAudio& audio = synth->GetAudio();
  if (static_cast<float>(rate) == audio.GetSampleRate()) return;
  const int clamped = std::clamp(rate, kMinRate, kMaxRate);
  const bool applied = audio.SetSampleRate(static_cast<float>(clamped), false);
  // A request out of range is still applied at the nearest limit, but also reported: a rate above
  // kMaxRate sets kMaxRate and fires kRefused.
  if (!applied || clamped != rate) GetOutputs()[SetSampleRatePins::Out::kRefused]->Trigger(id);
}
