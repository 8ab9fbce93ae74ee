/*
 * Lets preset code that holds only a CSynth pointer reach that engine's adapter through a
 * process-wide map guarded by one mutex. The constructor enters the adapter and the destructor
 * takes it out, so an adapter can be found exactly as long as it is registered. Once the lookup is
 * installed, requests try this map first and then the engine's own services. The adapter's other
 * calls are passed to the engine, and its one piece of state is the program-change flag.
 */
#include "plugin/vst2/SynthPresetEngine.h"

#include <map>
#include <mutex>

#include "engine/core/EngineServices.h"
#include "engine/component/RuntimeContext.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/core/EngineHooks.h"
#include "engine/synth/SynthAudioBinding.h"
#include "plugin/presets/PresetManager.h"
#include "engine/runtime/VstPlugin.h"

namespace {

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Built on first use, so an adapter made during static initialisation still finds a constructed
// map. Callers hold RegistryMutex around each access.
std::map<CSynth*, CSynthPresetEngine*>& Registry() {
  static std::map<CSynth*, CSynthPresetEngine*> adapters;
  return adapters;
}

// Find releases the mutex before returning, so the result is valid only while the adapter lives.
IPresetEngine* LookupPresetEngine(CSynth* synth) {
  if (CSynthPresetEngine* adapter = CSynthPresetEngine::Find(synth)) return adapter;
  return dynamic_cast<IPresetEngine*>(GetEngineServices(synth));
}

}  // namespace

CSynthPresetEngine::CSynthPresetEngine(CSynth* synth) : m_synth(synth) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry()[synth] = this;
}

CSynthPresetEngine::~CSynthPresetEngine() {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(m_synth);
  // A second adapter for the same engine replaces the first one's entry. If A and then B register,
  // destroying A leaves B's entry in place.
  if (it != Registry().end() && it->second == this) Registry().erase(it);
}

CSynthPresetEngine* CSynthPresetEngine::Find(CSynth* synth) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(synth);
  return it == Registry().end() ? nullptr : it->second;
}

// The engine's first flag is "recompile afterwards": an update begun without it is a quiet one.
void CSynthPresetEngine::BeginUpdate(bool notify, bool mute, bool clearVoices) {
  m_synth->BeginUpdate(notify, mute, clearVoices);
}

void CSynthPresetEngine::EndUpdate(bool notify, bool mute, bool repaint, bool recompile) {
  m_synth->EndUpdate(notify, mute, repaint, recompile);
}

bool CSynthPresetEngine::IsQuietUpdate() const { return m_synth->GetAudio().GetUpdatesWithoutRecompile() > 0; }

void CSynthPresetEngine::ClearUpdateHold() { m_synth->GetAudio().ClearUpdateHold(); }

void CSynthPresetEngine::RegisterPresetManager(CInstPresetManager* manager) { m_synth->RegisterPresetManager(manager); }

void CSynthPresetEngine::UnregisterPresetManager(CInstPresetManager* manager) {
  m_synth->UnregisterPresetManager(manager);
}

void CSynthPresetEngine::UpdatePresetManagers() {
  m_synth->RaiseSuspend();
  ReadPresetManagerInputs(m_synth);
  m_synth->LowerSuspend();
}

void CSynthPresetEngine::HostSetParameterAutomated(int32_t id, float value) {
  m_synth->HostSetParameterAutomated(id, value);
}

void CSynthPresetEngine::HostParameterEdit(int32_t id, bool editing) { m_synth->HostParameterEdit(id, editing); }

int32_t CSynthPresetEngine::GetPluginVendorVersion() {
  IVstPlugin* plugin = m_synth->GetPlugin();
  // Zero also covers an engine without a plug-in interface.
  return plugin ? plugin->GetVendorVersion() : 0;
}

void CSynthPresetEngine::RefreshSchematicView() { EngineHooks().editor.refreshSchematicView(m_synth); }

void ReadPresetManagerInputs(CSynth* synth) {
  if (!synth) return;
  // A copy: re-reading may add or remove managers.
  const std::list<CInstPresetManager*> managers = synth->GetPresetManagers();
  for (CInstPresetManager* manager : managers) manager->ReadProgramInputs(true);
}

void InstallSynthPresetEngineLookup() { SetPresetEngineLookup(&LookupPresetEngine); }

void CSynthPresetEngine::SetProgramChangeFlag(bool changing) {
  // Set before the context is looked up, so GetProgramChangeFlag answers correctly even when the
  // engine has no run-time context.
  m_programChange = changing;
  if (CRuntimeContext* context = m_synth ? m_synth->GetRuntimeContext() : nullptr) context->SetProgramChange(changing);
}
