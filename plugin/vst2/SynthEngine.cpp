/*
 * Drives one schematic engine on behalf of a VST 2 plug-in instance. Loading is a fixed sequence:
 * BeginLoad creates the engine and suspends it, the stream's sections fill it, the two index paths
 * are looked up below the loaded root module, BindHostPins ties that module's pins to the host,
 * FinishLoad compiles the result and EndLoadUpdate lifts the suspension. After that, the running
 * calls mostly forward the host's tempo, position, MIDI and channel counts to the engine. Nearly
 * all methods use the engine unchecked, so BeginLoad must come first.
 */
#include "plugin/vst2/SynthEngine.h"

#include <algorithm>

#include "catalogue/ConnectorDataType.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/IndexPath.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/core/EngineHooks.h"
#include "engine/synth/InstLifecycleEvents.h"
#include "engine/midi/MidiMessage.h"
#include "engine/component/RuntimeContext.h"
#include "engine/modules/SchematicContents.h"
#include "engine/synth/Synth.h"
#include "engine/runtime/SynthAudio.h"
#include "engine/synth/SynthAudioBinding.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/runtime/TimedEventQueue.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/Locks.h"
#include "plugin/presets/PresetManager.h"
#include "plugin/vst2/HostFacingPrimitives.h"
#include "plugin/vst2/PluginHeader.h"
#include "plugin/vst2/SynthPresetEngine.h"
#include "engine/runtime/VstPlugin.h"

namespace {

constexpr int kPresetManagerTypeId = 190;

// The plug-in instance behind an engine; null without one.
IVstPlugin* PluginOf(CSynth* synth) { return synth ? synth->GetPlugin() : nullptr; }

// An index past the boundary list, or an empty entry in it, yields an empty label, so a pin
// without a boundary component is still bound, just without a name.
CString BoundaryLabel(CInstCustom* root, int index, bool input) {
  if (input) {
    auto& list = root->InputBoundaries();
    return index < static_cast<int>(list.size()) && list[static_cast<size_t>(index)]
               ? list[static_cast<size_t>(index)]->GetLabel()
               : CString();
  }
  auto& list = root->OutputBoundaries();
  return index < static_cast<int>(list.size()) && list[static_cast<size_t>(index)]
             ? list[static_cast<size_t>(index)]->GetLabel()
             : CString();
}

}  // namespace

// --- Loading ---------------------------------------------------------------------------------

CSynthVst2Engine::CSynthVst2Engine() = default;

// The schematic goes before the preset services it was built with, and no longer reaches the
// plug-in instance, which is going too.
CSynthVst2Engine::~CSynthVst2Engine() {
  m_hostPresets = nullptr;
  // Cleared before the engine is destroyed, so that hooks called during its teardown find no
  // plug-in and do nothing.
  if (m_synth) m_synth->SetPlugin(nullptr);
  m_synth.reset();
  m_presetEngine.reset();
}

void CSynthVst2Engine::BeginLoad(IVstPlugin* plugin, const CPluginHeader& header, const EmbeddedDllMap& dlls,
                                 const CString& schematicPath) {
  m_presetEngine.reset();
  m_synth = std::make_unique<CSynth>();
  m_presetEngine = std::make_unique<CSynthPresetEngine>(m_synth.get());
  m_synth->SetPlugin(plugin);
  m_synth->GetRootModule()->SetZoom(header.editorZoom);
  // Balanced by the LowerSuspend in EndLoadUpdate; a load that skips that call leaves the engine
  // suspended.
  m_synth->RaiseSuspend();
  // Panels loading with the schematic do not announce their areas until the load is over.
  m_synth->SetViewAreaNotification(false);
  CRuntimeContext* runtime = m_synth->GetRuntimeContext();
  for (const auto& [name, module] : dlls)
    if (module) runtime->AddLoadedLibrary(name, module->NativeHandle());
  m_synth->SetSchematicPath(schematicPath);
  runtime->SetTriggerLimitMode(header.triggerLimitMode);
  // Stays on while the root module loads; FinishLoad works off the collected instances and
  // switches it off.
  m_synth->SetCollectingRelinks(true);
}

void CSynthVst2Engine::LoadBitmapPool(CArchive& ar, int version) { m_synth->GetBitmapPool().Load(ar, version); }

void CSynthVst2Engine::LoadRootModule(CArchive& ar, int version) {
  CInstCustom* top = m_synth->GetRootModule();
  CInst* inst = LoadInst(ar, version, m_synth.get(), top);
  // The cast also yields null when LoadInst returned null, and deleting null is harmless, so both
  // a missing component and one of another class end in the same exception. Until AddChild the
  // component belongs to this method, hence the delete.
  auto* module = dynamic_cast<CInstCustom*>(inst);
  if (!module) {
    delete inst;
    throw CTextException("File corrupted!");
  }
  top->GetContents()->AddChild(module);
  m_root = module;
}

CInst* CSynthVst2Engine::ResolveIndexPath(CInstCustom* root, const std::vector<int32_t>& path) {
  // A stored count of 0 names no component.
  return path.empty() ? nullptr : ::ResolveIndexPath(root, path, false);
}

// Registers the manager with the root module at once, but GetPresetManager keeps answering null
// until FinishLoad has built the parameter table. The result tells a path that leads nowhere from
// one that leads to a component of another type.
IndexPathLookup CSynthVst2Engine::UsePresetManagerPath(const std::vector<int32_t>& path) {
  CInst* inst = ResolveIndexPath(m_root, path);
  if (!inst) return IndexPathLookup::NotFound;
  auto* manager = inst->GetTypeId() == kPresetManagerTypeId ? dynamic_cast<CInstPresetManager*>(inst) : nullptr;
  if (!manager) return IndexPathLookup::OtherType;
  m_root->SetPresetManager(manager);
  m_presetManager = manager;
  return IndexPathLookup::Found;
}

// Writes the delay only when the answer is Found; otherwise the caller's value stays as it was.
IndexPathLookup CSynthVst2Engine::ReadDelayCompensationPath(const std::vector<int32_t>& path, int32_t* delay) {
  CInst* inst = ResolveIndexPath(m_root, path);
  if (!inst) return IndexPathLookup::NotFound;
  auto* component = inst->GetTypeId() == CInstVSTDelayCompensation::kTypeId
                        ? dynamic_cast<CInstVSTDelayCompensation*>(inst)
                        : nullptr;
  if (!component) return IndexPathLookup::OtherType;
  *delay = component->GetDelay();
  return IndexPathLookup::Found;
}

void CSynthVst2Engine::ResolveWirelessPaths() { m_synth->ResolveWirelessPaths(); }

// Walks the root module's pins in order and attaches the audio and MIDI ones to the host; pins of
// other types are passed over. Host channels are therefore numbered by audio pin, not by module
// pin: inputs Stream, Midi, Mono give two labels, for module pins 0 and 2, and set midiInput. The
// links keep the module's pin index.
Vst2HostPins CSynthVst2Engine::BindHostPins() {
  Vst2HostPins pins;
  for (int i = 0; i < m_root->GetInputCount(); ++i) {
    int type = m_root->GetInput(i)->GetDataType();
    if (type == CT_Stream) {
      // A Stream pin is turned into Mono on the module itself, and the local type follows so that
      // the Mono branch below takes it.
      m_root->SetInputDataType(i, CT_Mono);
      type = CT_Mono;
    }
    const CString label = BoundaryLabel(m_root, i, true);
    if (type == CT_Mono) {
      pins.inputLabels.push_back(label);
      m_synth->AttachVstAudioInput(SVstChannelLink{m_root, i}, label);
    } else if (type == CT_Midi) {
      pins.midiInput = true;
      m_synth->AttachVstMidiInput(SVstChannelLink{m_root, i}, label);
    }
  }
  for (int i = 0; i < m_root->GetOutputCount(); ++i) {
    int type = m_root->GetOutputAt(static_cast<int16_t>(i))->GetDataType();
    if (type == CT_Stream) {
      m_root->SetOutputDataType(i, CT_Mono);
      type = CT_Mono;
    }
    const CString label = BoundaryLabel(m_root, i, false);
    if (type == CT_Mono) {
      pins.outputLabels.push_back(label);
      m_synth->AttachVstAudioOutput(SVstChannelLink{m_root, i}, label);
    } else if (type == CT_Midi) {
      pins.midiOutput = true;
      m_synth->AttachVstMidiOutput(SVstChannelLink{m_root, i}, label);
    }
  }
  // Starts as the number of audio inputs found here; SetHostInputChannels later replaces it with
  // the host's own count.
  m_hostInputs = static_cast<int32_t>(pins.inputLabels.size());
  return pins;
}

// Needs the root module and the pin bindings in place, since the streams are compiled from what is
// linked at this point. Relinking comes first so that the compilation sees the restored links, and
// the after-load notice comes last, when the streams exist.
void CSynthVst2Engine::FinishLoad() {
  m_synth->RelinkPendingInstances();
  m_synth->ClearRelinkQueue();
  m_synth->SetCollectingRelinks(false);
  m_synth->SetViewAreaNotification(true);
  m_synth->GetBitmapPool().PurgeUnused(true);
  if (m_presetManager) {
    m_presetManager->BuildParameterTable();
    // Published only after the table is built, so a caller of GetPresetManager never gets a
    // manager without its parameters. Without a manager in the schematic it stays null.
    m_hostPresets = m_presetManager;
  }
  m_synth->CompileAndInitStreams();
  m_synth->NotifyAfterLoad();
}

bool CSynthVst2Engine::HasFrontPanel() { return m_root && m_root->HasFrontPanel(); }

void CSynthVst2Engine::QueueRootRedraw() { m_synth->QueueViewRedraw(m_root, Gdiplus::RectF(), 0); }

void CSynthVst2Engine::EndLoadUpdate() { m_synth->LowerSuspend(); }

void CSynthVst2Engine::ReopenMidiPorts() { m_synth->GetMidiPorts().ReopenMidiPorts(); }

// Both lock getters answer null before BeginLoad has made an engine, so callers must test the
// result.
CMutex* CSynthVst2Engine::GetComponentLock() { return m_synth ? &m_synth->GetEngineMutex() : nullptr; }
CMutex* CSynthVst2Engine::GetAudioLock() { return m_synth ? &m_synth->GetAudioLock() : nullptr; }

// --- Running ---------------------------------------------------------------------------------

IVst2PresetManager* CSynthVst2Engine::GetPresetManager() { return m_hostPresets; }

IVstBlockProcessor* CSynthVst2Engine::GetBlockProcessor() { return &m_synth->GetAudio(); }

void CSynthVst2Engine::SetSampleRate(float rate) { m_synth->GetAudio().SetSampleRate(rate, false); }

void CSynthVst2Engine::SetBeatsPerSample(double beatsPerSample) { m_synth->SetBeatsPerSample(beatsPerSample); }

// The position is kept even when no output stage is active. The stage receives the beats per
// sample known at this moment, so a new tempo has to be set through SetBeatsPerSample before the
// position that belongs to it.
void CSynthVst2Engine::SetHostSamplePosition(int64_t position) {
  m_samplePosition = position;
  if (IAudioOutputProcessing* stage = m_synth->GetAudio().GetActiveAudioOutput())
    stage->SetHostTime(position, m_synth->GetBeatsPerSample());
}

void CSynthVst2Engine::SetHostPlayPosition(double quarterNotes) {
  m_synth->GetRuntimeContext()->SetPlayPosition(quarterNotes);
}

void CSynthVst2Engine::SetHostPlaying(bool playing) { m_synth->GetRuntimeContext()->SetHostPlaying(playing); }

void CSynthVst2Engine::SetAudioDriven(bool audioDriven) {
  if (CTimedEventQueue* queue = m_synth->GetTimedEventQueue()) queue->SetAudioDriven(audioDriven);
  // The host resumes audio: a fault recorded in this instance's stream code is forgotten and
  // its code runs again.
  if (audioDriven) {
    // The fault is cleared under the audio lock, so this cannot overlap other work that holds it;
    // the lock is released at the end of the block.
    CSingleLock lock(&m_synth->GetAudioLock(), true);
    m_synth->GetAudio().ClearCodeFault();
  }
}

void CSynthVst2Engine::ReceiveVstMidi(const CMidiMessage& message) {
  // The engine takes a non-const pointer, so it gets a copy and the caller's message cannot
  // change.
  CMidiMessage copy = message;
  m_synth->ReceiveVstMidi(&copy);
}

int32_t CSynthVst2Engine::GetVstOutputChannelCount() { return m_synth->GetAudio().GetVstOutputChannelCount(); }

void CSynthVst2Engine::SetHostInputChannels(int32_t count) {
  m_hostInputs = count;
  m_synth->GetAudio().SetHostInputChannels(count);
}

void CSynthVst2Engine::NotifyAboutToClose() { WaitForCloseRelease(m_synth.get(), &PumpMainThread); }

// The hooks capture nothing and find their plug-in through the engine passed in, so one set serves
// several instances. An engine that is null or has no plug-in makes updateDisplay and mute do
// nothing; sendMidiEvent checks only the engine and the message.
void InstallPluginEngineHooks() {
  SEngineHooks::SHost slots;
  slots.updatePresetManagers = &ReadPresetManagerInputs;
  slots.updateDisplay = [](CSynth* s) {
    if (IVstPlugin* p = PluginOf(s)) p->UpdateDisplay();
  };
  slots.mute = [](CSynth* s, bool mute) {
    if (IVstPlugin* p = PluginOf(s)) p->SetOutputMuted(mute);
  };
  slots.sendMidiEvent = [](CSynth* s, CMidiMessage* message) {
    if (message && s) s->SendVstMidiEvent(*message);
  };
  FillEngineHooks(slots);
}

std::unique_ptr<IVst2Engine> MakeSynthVst2Engine() { return std::make_unique<CSynthVst2Engine>(); }
