/*
 * Components that let a schematic list, choose and watch the engine's audio devices, and read or
 * set its sample rate. The engine reports a change through a listener call; the component then
 * fires its outputs with a new trigger id, and the value itself is fetched through the R2L
 * methods. One device list, shared across the process, gives 545 and 546 a common numbering, so a
 * position in the names is also the index to select. The choice is read from and toggled on the
 * device components, so it has no second copy here to keep in step.
 */
#include "audio/devices/InstAudioDeviceControls.h"

#include <algorithm>

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "audio/devices/InstStreamDeviceOut.h"
#include "engine/core/EngineAudio.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/panels/InstOptionSelector.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "platform/base/StringTable.h"

namespace {

// A missing connector reads as 0, which callers cannot tell from a real 0.
int32_t IntInput(CInst* inst, int i, TriggerId id) {
  CConnectorIn* in = inst->GetInput(i);
  return in ? in->GetInt(id) : 0;
}

}  // namespace

// The cast also turns a null component into a null selector, hence -1. The qualified call bypasses
// virtual dispatch: a device component may override GetSelectedIndex to answer something else,
// such as a device id, while the option position is needed here.
int ChosenDeviceOption(IAudioDeviceComponent* c) {
  auto* selector = dynamic_cast<CInstOptionSelector*>(c);
  return selector ? selector->CInstOptionSelector::GetSelectedIndex() : -1;
}

void ToggleDeviceOption(IAudioDeviceComponent* c, int option) {
  if (auto* selector = dynamic_cast<CInstOptionSelector*>(c)) selector->ToggleOption(option);
}

void TriggerEveryOutput(CInst* inst, TriggerId id) {
  for (CConnectorOut* out : inst->GetOutputs()) out->Trigger(id);
}

// --- Listener base -----------------------------------------------------------------------------------

CInstAudioDeviceListener::CInstAudioDeviceListener(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      IAudioDeviceListener(synth) {
  if (IEngineServices* engine = GetEngineServices(synth)) engine->AddAudioDeviceListener(this);
}

// Removal is repeated here so that the engine keeps no pointer to a destroyed component, whichever
// of the other paths ran before.
CInstAudioDeviceListener::~CInstAudioDeviceListener() {
  if (IEngineServices* engine = GetEngine()) engine->RemoveAudioDeviceListener(this);
}

void CInstAudioDeviceListener::DetachLinks() {
  CInst::DetachLinks();
  if (IEngineServices* engine = GetEngine()) engine->RemoveAudioDeviceListener(this);
}

void CInstAudioDeviceListener::ReattachLinks() {
  CInst::ReattachLinks();
  if (IEngineServices* engine = GetEngine()) engine->AddAudioDeviceListener(this);
}

// Mirrors OnInsert: listening ends before the base class removal and begins after the base class
// insertion.
void CInstAudioDeviceListener::OnRemove() {
  if (IEngineServices* engine = GetEngine()) engine->RemoveAudioDeviceListener(this);
  CInst::OnRemove();
}

void CInstAudioDeviceListener::OnInsert() {
  CInst::OnInsert();
  if (IEngineServices* engine = GetEngine()) engine->AddAudioDeviceListener(this);
}

SCombinedDeviceList& CombinedDeviceList() {
  static SCombinedDeviceList list;
  return list;
}

// Without audio services the list and its built flag stay as they were, so a later call can still
// build it.
void SCombinedDeviceList::Refresh(CSynth* synth) {
  IEngineAudio* services = GetEngineAudio(GetEngineServices(synth));
  if (!services) return;
  IEngineAudio& audio = *services;
  const bool ds = audio.GetDirectSoundOutput() != nullptr;
  const bool asio = audio.GetAsioInput() != nullptr || audio.GetAsioOutput() != nullptr;
  // Only the presence of the device components is compared. While both flags match, the names
  // already gathered are kept and the drivers are not asked again.
  if (built && ds == hasDirectSound && asio == hasAsio) return;
  built = true;
  hasDirectSound = ds;
  hasAsio = asio;
  directSoundCount = 0;
  names.clear();
  if (ds) {
    std::vector<int> ids;
    CDirectSound::Instance().GetOutputDeviceNames(names, ids);
    // Must be taken before the ASIO names join the same vector, because it marks the border
    // between the two kinds. With 3 DirectSound outputs, indices 0 to 2 are DirectSound and 3 is
    // the first ASIO driver.
    directSoundCount = static_cast<int>(names.size());
  }
  if (asio) CAsioHost::Instance().GetDriverNames(names);
}

// --- 545 --------------------------------------------------------------------------------------------

CInstAudioDevices::CInstAudioDevices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceListener(typeId, synth, parent, x, y) {
  if (!CombinedDeviceList().built) CombinedDeviceList().Refresh(synth);
  QueueForRelink();
}

void CInstAudioDevices::RefreshLinks() { TriggerEveryOutput(this, NewTriggerId()); }

// Reading the count refreshes the shared list first; reading the names takes the list as it
// stands.
int32_t CInstAudioDevices::R2L_GetInt(TriggerId, int i) {
  if (i != AudioDevicesPins::Out::kCount) return 0;
  CombinedDeviceList().Refresh(GetSynth());
  return static_cast<int32_t>(CombinedDeviceList().names.size());
}

StringArray* CInstAudioDevices::R2L_GetStringArray(TriggerId, int i) {
  if (i != AudioDevicesPins::Out::kNames) return nullptr;
  // The copy keeps the returned pointer usable when the shared list is rebuilt later.
  m_names = CombinedDeviceList().names;
  return &m_names;
}

int CInstAudioDevices::OnAudioDeviceListChanged() {
  CombinedDeviceList().Refresh(GetSynth());
  TriggerEveryOutput(this, NewTriggerId());
  return 0;
}

// --- 546 --------------------------------------------------------------------------------------------

CInstAudioSelect::CInstAudioSelect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceListener(typeId, synth, parent, x, y) {
  QueueForRelink();
}

// Maps a combined index to one option of one device component. With 3 DirectSound names, index 1
// toggles DirectSound option 1 and index 4 toggles ASIO option 4 - 3 = 1. Because this is a
// toggle, sending the index already shown clears the choice.
void CInstAudioSelect::L2R_TriggerId(TriggerId id, int i) {
  if (i != AudioSelectPins::In::kIndex) return;
  const int index = IntInput(this, AudioSelectPins::In::kIndex, id);
  IEngineServices* engine = GetEngine();
  IEngineAudio* services = GetEngineAudio(engine);
  if (!services) return;
  SCombinedDeviceList& list = CombinedDeviceList();
  // The border between DirectSound and ASIO must match the present components before the index is
  // split.
  list.Refresh(GetSynth());
  IEngineAudio& audio = *services;
  // A negative index clears the choice: toggling the option a component already shows switches it
  // off. Components that are absent or show nothing answer -1 and are skipped.
  if (index < 0) {
    for (IAudioDeviceComponent* c : {audio.GetAsioInput(), audio.GetAsioOutput(), audio.GetDirectSoundOutput()})
      if (ChosenDeviceOption(c) >= 0) ToggleDeviceOption(c, ChosenDeviceOption(c));
  } else if (index >= list.directSoundCount) {
    // Either ASIO component can take the choice; the input is preferred when both exist.
    IAudioDeviceComponent* asio = audio.GetAsioInput() ? audio.GetAsioInput() : audio.GetAsioOutput();
    ToggleDeviceOption(asio, index - list.directSoundCount);
  } else {
    ToggleDeviceOption(audio.GetDirectSoundOutput(), index);
  }
  if (RunMode != ERunMode::RunTime1) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

// The inverse of the mapping in L2R_TriggerId. DirectSound is asked first and wins if both kinds
// show a choice; ASIO option 1 after 3 DirectSound names reads as 4.
int32_t CInstAudioSelect::R2L_GetInt(TriggerId, int) {
  IEngineAudio* services = GetEngineAudio(GetEngine());
  if (!services) return -1;
  IEngineAudio& audio = *services;
  const int ds = ChosenDeviceOption(audio.GetDirectSoundOutput());
  if (ds >= 0) return ds;
  const int asio = ChosenDeviceOption(audio.GetAsioInput() ? audio.GetAsioInput() : audio.GetAsioOutput());
  return asio < 0 ? -1 : asio + CombinedDeviceList().directSoundCount;
}

void CInstAudioSelect::OnAudioDriverStateChanged() { TriggerEveryOutput(this, NewTriggerId()); }

// --- 501 --------------------------------------------------------------------------------------------

CInstClearAudio::CInstClearAudio(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

void CInstClearAudio::L2R_TriggerId(TriggerId, int i) {
  if (i != ClearAudioPins::In::kTrigger) return;
  if (IEngineServices* engine = GetEngine()) engine->ClearAudio();
}

// --- 472 --------------------------------------------------------------------------------------------

CInstSampleRate::CInstSampleRate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      ISampleRateListener(synth) {
  if (IEngineServices* engine = GetEngineServices(synth)) {
    // After registering, the present rate is fetched at once, since the listener call only reports
    // later changes.
    engine->AddSampleRateListener(this);
    OnSampleRateChanged();
  }
}

CInstSampleRate::~CInstSampleRate() {
  if (IEngineServices* engine = GetEngine()) engine->RemoveSampleRateListener(this);
}

void CInstSampleRate::OnRemove() {
  if (IEngineServices* engine = GetEngine()) engine->RemoveSampleRateListener(this);
  CInst::OnRemove();
}

void CInstSampleRate::OnInsert() {
  CInst::OnInsert();
  if (IEngineServices* engine = GetEngine()) {
    // The rate may have changed while the component was out of the schematic, so it is read again.
    engine->AddSampleRateListener(this);
    OnSampleRateChanged();
  }
}

float CInstSampleRate::R2L_GetFloat(TriggerId, int i) { return i == SampleRatePins::Out::kRate ? m_rate : 0.0f; }

// Stores the rate before firing, so a reader that responds to the trigger gets the new value.
// Without audio services the last known rate stays.
void CInstSampleRate::OnSampleRateChanged() {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (!audio) return;
  m_rate = audio->GetSampleRate();
  TriggerEveryOutput(this, NewTriggerId());
}

// --- 556 --------------------------------------------------------------------------------------------

CInstSetSampleRate::CInstSetSampleRate(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// Only the set pin acts; a new value on the rate pin alone waits until then.
void CInstSetSampleRate::L2R_TriggerId(TriggerId id, int i) {
  IEngineAudio* services = GetEngineAudio(GetEngine());
  if (i != SetSampleRatePins::In::kSet || !services) return;
  const int rate = IntInput(this, SetSampleRatePins::In::kRate, id);
  IEngineAudio& audio = *services;
  // Compared before clamping, so asking for the rate already running ends quietly without firing
  // the refused output.
  if (static_cast<float>(rate) == audio.GetSampleRate()) return;
  const int clamped = std::clamp(rate, kMinRate, kMaxRate);
  const bool applied = audio.SetSampleRate(static_cast<float>(clamped), false);
  // Also fires when the engine accepted a rate other than the one asked for: a request for 500 is
  // applied as 1000 and still reported as refused.
  if (!applied || clamped != rate) GetOutputs()[SetSampleRatePins::Out::kRefused]->Trigger(id);
}
