#pragma once
// What the engine reaches of the subsystems that build on it (the sequencer, MIDI devices, audio
// devices, poly sections, the script host, external DLL components, the editor and the plug-in
// host). Each concern is a small struct of plain function slots; every slot starts with a default
// that does nothing (or answers null, false, empty). At start-up each subsystem fills the slots of
// its own concern once; the engine only reads them.
#include <cstdint>
#include <vector>

#include "engine/core/TriggerId.h"
#include "platform/mfc/CString.h"

class CSynth;
class CInst;
class CInstVoicesToPoly;
class CMidiMessage;
class CStateData;
class CTimedEventBase;
class IAudioOutputProcessing;
class IBlockOutputStage;

// The engine's sequencer (owned by the engine).
class IEngineSequencer {
 public:
  virtual ~IEngineSequencer() = default;
};

// Without an editor no window keeps undo: the record is applied at once and then deleted.
void ApplyStateWithoutUndo(CSynth*, CInst* inst, CStateData* state);

struct SEngineHooks {
  // The engine's sequencer, made with the engine and driven once per device block.
  struct SSequencer {
    IEngineSequencer* (*create)(CSynth*) = [](CSynth*) -> IEngineSequencer* { return nullptr; };
    void (*beginBlock)(IEngineSequencer*, int frames) = [](IEngineSequencer*, int) {};
    void (*playTracks)(IEngineSequencer*) = [](IEngineSequencer*) {};
    void (*recordTracks)(IEngineSequencer*) = [](IEngineSequencer*) {};
    void (*endBlock)(IEngineSequencer*) = [](IEngineSequencer*) {};
    void (*setSampleRate)(IEngineSequencer*, double rate) = [](IEngineSequencer*, double) {};
    bool operator==(const SSequencer&) const = default;
  };

  // The MIDI device back ends and the PC keyboard as a MIDI source.
  struct SMidiDevices {
    std::vector<CString> (*inputDevices)() = [] { return std::vector<CString>(); };
    std::vector<CString> (*outputDevices)() = [] { return std::vector<CString>(); };
    void (*closePorts)(CSynth*) = [](CSynth*) {};
    int (*pcKeyboardChannel)() = [] { return 1; };
    void (*selectPcKeyboardPort)(CSynth*) = [](CSynth*) {};
    bool operator==(const SMidiDevices&) const = default;
  };

  // The audio device back ends and their output stages.
  struct SAudioDevices {
    void (*release)(CSynth*) = [](CSynth*) {};  // the back ends let go of this engine
    IBlockOutputStage* (*asioOutputStage)(CSynth*) = [](CSynth*) -> IBlockOutputStage* { return nullptr; };
    IBlockOutputStage* (*directSoundOutputStage)(CSynth*) = [](CSynth*) -> IBlockOutputStage* { return nullptr; };
    // The component of an output stage gets L2R_ReLink(stamp, 0).
    void (*reLinkOutputComponent)(IAudioOutputProcessing*, TriggerId stamp) = [](IAudioOutputProcessing*, TriggerId) {};
    bool operator==(const SAudioDevices&) const = default;
  };

  // Poly sections: their voices and their code.
  struct SPolySections {
    void (*clearVoices)(CInstVoicesToPoly*) = [](CInstVoicesToPoly*) {};
    void (*collectFinishedVoices)(CInstVoicesToPoly*) = [](CInstVoicesToPoly*) {};
    void (*passVoiceValue)(CInstVoicesToPoly*, int32_t polyOffset, float value) =
        [](CInstVoicesToPoly*, int32_t, float) {};
    void (*rebuild)(CInstVoicesToPoly*, TriggerId stamp) = [](CInstVoicesToPoly*, TriggerId) {};
    void (*recompile)(CInstVoicesToPoly*, TriggerId stamp) = [](CInstVoicesToPoly*, TriggerId) {};
    bool operator==(const SPolySections&) const = default;
  };

  // The script host's components.
  struct SScriptHost {
    bool (*haltComponent)(CInst*) = [](CInst*) { return false; };
    // Releases a script component in place of deleting it (it is deleted once the script host
    // lets go of it); false: not handled, the caller deletes it. collect: the host collects its
    // garbage after this one (the last of several released together collects for them all).
    bool (*shutdownComponent)(CInst*, bool collect) = [](CInst*, bool) { return false; };
    // The play-state value event (script encoding 2 true, 0 false); null: nothing is sent.
    CTimedEventBase* (*makePlayStateEvent)(CInst*, bool playing) = [](CInst*, bool) -> CTimedEventBase* {
      return nullptr;
    };
    bool operator==(const SScriptHost&) const = default;
  };

  // External DLL components.
  struct SDllComponents {
    void (*notifyUnloaded)(CSynth*, const CString& dllName) = [](CSynth*, const CString&) {};
    bool operator==(const SDllComponents&) const = default;
  };

  // The editor: schematic window, undo stack, views and keys.
  struct SEditor {
    // Takes over a state snapshot for the schematic window's undo stack.
    void (*recordStateForUndo)(CSynth*, CInst*, CStateData* state) = &ApplyStateWithoutUndo;
    void (*flushViewRedraws)(CSynth*, const std::vector<CInst*>& instances) =
        [](CSynth*, const std::vector<CInst*>&) {};
    void (*refreshSchematicView)(CSynth*) = [](CSynth*) {};
    void (*updateWirelessReceivers)(CSynth*) = [](CSynth*) {};
    int (*getNavigatorUpdates)() = [] { return 0; };
    void (*setNavigatorUpdates)(int value) = [](int) {};
    void (*sendKeyToComponents)(CSynth*, bool down, int code, int a, int b) = [](CSynth*, bool, int, int, int) {};
    bool operator==(const SEditor&) const = default;
  };

  // The plug-in host around the engine.
  struct SHost {
    void (*updatePresetManagers)(CSynth*) = [](CSynth*) {};  // every manager re-reads its program inputs
    void (*updateDisplay)(CSynth*) = [](CSynth*) {};
    void (*mute)(CSynth*, bool mute) = [](CSynth*, bool) {};
    void (*sendMidiEvent)(CSynth*, CMidiMessage*) = [](CSynth*, CMidiMessage*) {};
    bool operator==(const SHost&) const = default;
  };

  SSequencer sequencer;
  SMidiDevices midiDevices;
  SAudioDevices audioDevices;
  SPolySections polySections;
  SScriptHost scriptHost;
  SDllComponents dllComponents;
  SEditor editor;
  SHost host;
};

// The slots the engine calls.
const SEngineHooks& EngineHooks();

// Fills the slots of one concern (SEngineHooks::SSequencer, ...). Filling a concern again with
// the same slots changes nothing and answers true; other slots are refused (false) and the first
// stay. Every slot must be set (a concern struct starts with the defaults).
template <typename Concern>
bool FillEngineHooks(const Concern& slots);

// Puts other slots in one concern for its lifetime and the previous ones back at its end, so a
// test fixture can stand in for a subsystem. Not for product code: subsystems fill their concern.
template <typename Concern>
class CEngineHooksOverride {
 public:
  explicit CEngineHooksOverride(const Concern& slots) : m_saved(Exchange(slots)) {}
  ~CEngineHooksOverride() { Exchange(m_saved); }
  CEngineHooksOverride(const CEngineHooksOverride&) = delete;
  CEngineHooksOverride& operator=(const CEngineHooksOverride&) = delete;

 private:
  static Concern Exchange(const Concern& slots);
  Concern m_saved;
};
