/*
 * Components that tell a schematic about channel names, DirectSound capture devices, the ASIO
 * driver's control panel and offline playback, and that choose the capture device. Channel names
 * and capture device names sit in two lists shared across the process, and a component copies from
 * them into its own array when read. A driver change rebuilds the channel names before the outputs
 * fire, so readers that respond see the new ones. The offline component stands apart: it follows a
 * playback value instead of the audio devices.
 */
#include "audio/devices/InstAudioDeviceInfo.h"

#include "audio/devices/AsioHost.h"
#include "audio/devices/DirectSound.h"
#include "engine/core/EngineAudio.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/panels/InstOptionSelector.h"
#include "engine/runtime/AudioOutputProcessing.h"
#include "platform/base/StringTable.h"

namespace {

// "NAME - Left" and "NAME - Right" for the device with id among the listed ones.
void AddStereoNames(StringArray& to, int id, bool output) {
  // The two vectors run in parallel, and the match is on the id, not the position. With names A, B
  // and ids 2, 5, id 5 appends "B - Left" and "B - Right"; an id that is not listed appends
  // nothing.
  std::vector<CString> names;
  std::vector<int> ids;
  if (output)
    CDirectSound::Instance().GetOutputDeviceNames(names, ids);
  else
    CDirectSound::Instance().GetInputDeviceNames(names, ids);
  for (size_t i = 0; i < ids.size() && i < names.size(); ++i) {
    if (ids[i] != id) continue;
    CString left, right;
    left.Format("%s - Left", names[i].GetString());
    right.Format("%s - Right", names[i].GetString());
    to.push_back(left);
    to.push_back(right);
    return;
  }
}

}  // namespace

SChannelNameLists& ChannelNameLists() {
  static SChannelNameLists lists;
  return lists;
}

// Without audio services the old names stay; otherwise both lists are emptied first, so a
// direction with no device selected ends up empty.
void SChannelNameLists::Rebuild(CSynth* synth) {
  IEngineAudio* services = GetEngineAudio(GetEngineServices(synth));
  if (!services) return;
  inputs.clear();
  outputs.clear();
  IEngineAudio& audio = *services;
  // The DirectSound components answer their device ids.
  const int dsOut = audio.GetDirectSoundOutputIndex();
  const int dsIn = audio.GetDirectSoundInputIndex();
  if (dsOut >= 0) AddStereoNames(outputs, dsOut, true);
  if (dsIn >= 0) AddStereoNames(inputs, dsIn, false);
  // A DirectSound device in either direction rules out ASIO names for both. With only a
  // DirectSound output selected, the inputs stay empty even if an ASIO input component exists.
  if (dsOut >= 0 || dsIn >= 0) return;
  CAsioHost& host = CAsioHost::Instance();
  // Here the virtual GetSelectedIndex is used, and only its sign matters: the names come from the
  // host's channels, not from the index.
  if (audio.GetAsioOutput() && audio.GetAsioOutput()->GetSelectedIndex() >= 0)
    for (int c = 0; c < host.GetOutputCount(); ++c) outputs.push_back(host.GetOutputChannelName(c));
  if (audio.GetAsioInput() && audio.GetAsioInput()->GetSelectedIndex() >= 0)
    for (int c = 0; c < host.GetInputCount(); ++c) inputs.push_back(host.GetInputChannelName(c));
}

SDirectSoundInputList& DirectSoundInputList() {
  static SDirectSoundInputList list;
  return list;
}

// Rebuilds only on the first successful call or when the DirectSound input component appears or
// goes away. An empty result counts as built too, so without that component later calls return
// early.
void SDirectSoundInputList::Refresh(CSynth* synth) {
  IEngineAudio* audio = GetEngineAudio(GetEngineServices(synth));
  if (!audio) return;
  const bool has = audio->GetDirectSoundInput() != nullptr;
  if (built && has == hasInput) return;
  built = true;
  hasInput = has;
  names.clear();
  if (!has) return;
  std::vector<int> ids;
  CDirectSound::Instance().GetInputDeviceNames(names, ids);
}

// --- 1004 ---------------------------------------------------------------------------------------------

CInstASIOPanel::CInstASIOPanel(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceListener(typeId, synth, parent, x, y) {}

// The panel belongs to the selected driver, so the trigger is ignored while none is selected.
void CInstASIOPanel::L2R_TriggerId(TriggerId, int i) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  if (i == AsioPanelPins::In::kOpen && audio && audio->HasAsioDriverSelected()) CAsioHost::Instance().ShowControlPanel();
}

bool CInstASIOPanel::R2L_GetBoolean(TriggerId, int) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  return audio && audio->HasAsioDriverSelected();
}

void CInstASIOPanel::OnAudioDriverStateChanged() {
  // The count is checked first because the output is reached by index.
  if (GetOutputCount() > AsioPanelPins::Out::kHasDriver) GetOutputs()[AsioPanelPins::Out::kHasDriver]->Trigger(NewTriggerId());
}

// --- 1162 ---------------------------------------------------------------------------------------------

CInstAudioInOuts::CInstAudioInOuts(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceListener(typeId, synth, parent, x, y) {
  SChannelNameLists& lists = ChannelNameLists();
  // One empty list is enough to rebuild both. With an output-only device the inputs stay empty, so
  // each new component of this kind rebuilds them again.
  if (lists.inputs.empty() || lists.outputs.empty()) lists.Rebuild(synth);
  QueueForRelink();
}

void CInstAudioInOuts::RefreshLinks() { TriggerEveryOutput(this, NewTriggerId()); }

// Both outputs fill the same member, so a returned array holds its contents only until the next
// read of either pin.
StringArray* CInstAudioInOuts::R2L_GetStringArray(TriggerId, int i) {
  if (i == AudioInOutsPins::Out::kInputs)
    m_names = ChannelNameLists().inputs;
  else if (i == AudioInOutsPins::Out::kOutputs)
    m_names = ChannelNameLists().outputs;
  else
    return nullptr;
  return &m_names;
}

void CInstAudioInOuts::OnAudioDriverStateChanged() {
  // Must come before the trigger, or a component reading in response would copy the names of the
  // previous driver.
  ChannelNameLists().Rebuild(GetSynth());
  TriggerEveryOutput(this, NewTriggerId());
}

// --- 1061 ---------------------------------------------------------------------------------------------

CInstDSInDevices::CInstDSInDevices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceListener(typeId, synth, parent, x, y) {
  // Tests for names, not the built flag; Refresh itself decides whether an empty list needs
  // building.
  if (DirectSoundInputList().names.empty()) DirectSoundInputList().Refresh(synth);
  QueueForRelink();
}

void CInstDSInDevices::RefreshLinks() { TriggerEveryOutput(this, NewTriggerId()); }

int32_t CInstDSInDevices::R2L_GetInt(TriggerId, int i) {
  if (i != DSInDevicesPins::Out::kCount) return 0;
  // The count brings the shared list up to date, while the names are copied as they stand.
  DirectSoundInputList().Refresh(GetSynth());
  return static_cast<int32_t>(DirectSoundInputList().names.size());
}

StringArray* CInstDSInDevices::R2L_GetStringArray(TriggerId, int i) {
  if (i != DSInDevicesPins::Out::kNames) return nullptr;
  m_names = DirectSoundInputList().names;
  return &m_names;
}

int CInstDSInDevices::OnAudioDeviceListChanged() {
  DirectSoundInputList().Refresh(GetSynth());
  RefreshLinks();
  return 0;
}

// --- 1062 ---------------------------------------------------------------------------------------------

CInstDSInSelect::CInstDSInSelect(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstAudioDeviceListener(typeId, synth, parent, x, y) {
  QueueForRelink();
}

// Applies the index as if it had just arrived, but only when something is linked to the input. An
// unlinked pin would otherwise toggle a device option nobody asked for.
void CInstDSInSelect::RefreshLinks() {
  CConnectorIn* in = GetInput(DSInSelectPins::In::kIndex);
  if (in && in->HasLinks()) L2R_TriggerId(NewTriggerId(), DSInSelectPins::In::kIndex);
}

// Toggles an option of the DirectSound input component. With option 2 shown, sending -1 toggles 2
// and clears it, as does sending 2 again; sending 1 toggles option 1 instead. With no such
// component the device step is skipped.
void CInstDSInSelect::L2R_TriggerId(TriggerId id, int i) {
  IEngineServices* engine = GetEngine();
  IEngineAudio* audio = GetEngineAudio(engine);
  if (i != DSInSelectPins::In::kIndex || !audio) return;
  CConnectorIn* in = GetInput(DSInSelectPins::In::kIndex);
  const int index = in ? in->GetInt(id) : 0;
  DirectSoundInputList().Refresh(GetSynth());
  if (IAudioDeviceComponent* input = audio->GetDirectSoundInput()) {
    if (index >= 0)
      ToggleDeviceOption(input, index);
    else if (ChosenDeviceOption(input) >= 0)
      ToggleDeviceOption(input, ChosenDeviceOption(input));
  }
  if (RunMode != ERunMode::RunTime1) engine->RefreshSchematicView(nullptr, false, 0, 0, 0, 0, false, false);
}

// Answers the option position, in the same numbering the index input takes, and -1 when nothing is
// chosen or there is no audio engine.
int32_t CInstDSInSelect::R2L_GetInt(TriggerId, int) {
  IEngineAudio* audio = GetEngineAudio(GetEngine());
  return audio ? ChosenDeviceOption(audio->GetDirectSoundInput()) : -1;
}

void CInstDSInSelect::OnAudioDriverStateChanged() {
  if (GetOutputCount() > DSInSelectPins::Out::kIndex) GetOutputs()[DSInSelectPins::Out::kIndex]->Trigger(NewTriggerId());
}

// --- 473 ----------------------------------------------------------------------------------------------

CInstOfflineMode::CInstOfflineMode(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  // Registered from construction on, under the offline value's key; the same key must be used to
  // remove it.
  AddPlaybackInfoListener(kPlaybackOffline, this);
  AddToModuleNotifyList();
}

// Both registrations are undone here so that neither list keeps a pointer to a destroyed
// component.
CInstOfflineMode::~CInstOfflineMode() {
  RemovePlaybackInfoListener(kPlaybackOffline, this);
  RemoveFromModuleNotifyList();
}

// Detaching counts as leaving the schematic: OnRemove ends the playback listening, and the module
// notifications, which OnRemove leaves alone, are ended separately.
void CInstOfflineMode::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

// Restores both registrations in the order DetachLinks dropped them, after the base class has its
// links back.
void CInstOfflineMode::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

void CInstOfflineMode::OnRemove() {
  RemovePlaybackInfoListener(kPlaybackOffline, this);
  CInst::OnRemove();
}

void CInstOfflineMode::OnInsert() {
  CInst::OnInsert();
  AddPlaybackInfoListener(kPlaybackOffline, this);
}

// Reads the playback value at each call instead of keeping a copy, so the answer does not depend
// on a change notice having arrived. 0.0 gives false and 1.0 gives true.
bool CInstOfflineMode::R2L_GetBoolean(TriggerId, int) {
  // A value that compares unordered counts as offline.
  return !(GetPlaybackValue(kPlaybackOffline) == 0.0);
}

// Passes on the id of the change itself rather than making a new one, so what follows belongs to
// the same event.
void CInstOfflineMode::OnPlaybackInfoChanged(int, TriggerId id) {
  if (GetOutputCount() > OfflineModePins::Out::kOffline) GetOutputs()[OfflineModePins::Out::kOffline]->Trigger(id);
}
