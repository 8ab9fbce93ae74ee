#pragma once
// What the engine reaches of subsystems that build on it (audio output, poly sections, the
// sequencer, MIDI devices, the script host, external DLL components, the editor). Those
// subsystems install one hooks object; until they do, the engine's defaults do nothing.
#include <cstdint>
#include <vector>

#include "platform/mfc/CString.h"

class CSynth;
class CInst;
class CInstVoicesToPoly;
class CInstWirelessOut;
class CMonoSoundProcess;
class CStateData;
class CTimedEventBase;
class IBlockOutputStage;

// The engine's sequencer (owned by the engine).
class IEngineSequencer {
 public:
  virtual ~IEngineSequencer() = default;
};

class IEngineHooks {
 public:
  virtual ~IEngineHooks() = default;
  // Construction and destruction
  virtual IEngineSequencer* CreateSequencer(CSynth*) { return nullptr; }
  virtual std::vector<CString> GetMidiInputDevices() { return {}; }
  virtual std::vector<CString> GetMidiOutputDevices() { return {}; }
  virtual void CloseMidiPorts(CSynth*) {}
  virtual void ReleaseAudioDevices(CSynth*) {}  // the device back ends let go of this engine
  virtual void DetachWirelessReceivers(CInstWirelessOut*) {}
  virtual void ClearPolyVoices(CInstVoicesToPoly*) {}
  // Audio blocks
  virtual IBlockOutputStage* GetAsioOutputStage(CSynth*) { return nullptr; }
  virtual IBlockOutputStage* GetDirectSoundOutputStage(CSynth*) { return nullptr; }
  virtual void CollectFinishedPolyVoices(CInstVoicesToPoly*) {}
  virtual void PassVoiceValue(CInstVoicesToPoly*, int32_t polyOffset, float value) { (void)polyOffset, (void)value; }
  // Timed events
  virtual bool HaltScriptComponent(CInst*) { return false; }
  // Releases a script component in place of deleting it (it is deleted once the script host lets
  // go of it); false: not handled, the caller deletes it.
  virtual bool ShutdownScriptComponent(CInst*) { return false; }
  // The play-state value event (script encoding 2 true, 0 false); null: nothing is sent.
  virtual CTimedEventBase* MakePlayStateEvent(CInst*, bool playing) { (void)playing; return nullptr; }
  // Editor
  virtual void NotifyDllUnloaded(CSynth*, const CString& dllName) { (void)dllName; }
  virtual void FlushViewRedraws(CSynth*, const std::vector<CInst*>& instances) { (void)instances; }
  // Takes over a state snapshot for the schematic window's undo stack.
  virtual void RecordStateForUndo(CSynth*, CInst*, CStateData* state);
};

// Installs the hooks (null: the defaults) and returns the previous ones.
IEngineHooks* SetEngineHooks(IEngineHooks* hooks);
IEngineHooks& GetEngineHooks();
