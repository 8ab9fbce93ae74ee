#pragma once
// The engine's MIDI ports: a table of 101 input ports and one of 101 output ports over the MIDI
// device layer, each port held by at most one listener (a MIDI selector component); MIDI from
// devices and from the host with the all-sound-off rule; the computer keyboard as input port 0
// in the editor.
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/core/Listeners.h"
#include "engine/midi/MidiMessage.h"
#include "platform/mfc/CString.h"

class CInst;
class IMIDIInReceiver;

// The plug-in's MIDI input component (type 6): posts host MIDI as a timed event from its output 0.
class IVstMidiInputComponent {
 public:
  virtual ~IVstMidiInputComponent() = default;
  virtual void PostMidi(CMidiMessage* message) = 0;
};

// Process-wide: in run modes 2 and 3 the engine's own devices and the keyboard stay off unless
// it is set. Nothing in the system sets it.
extern bool DeviceAccessPermitted;

// What the ports need of their engine.
class ISynthMidiHost {
 public:
  virtual ~ISynthMidiHost() = default;
  // The engine as the receiver of device input (and as the user of the devices it opens).
  virtual IMIDIInReceiver* GetMidiReceiver() = 0;
  virtual bool AllSoundOff() = 0;
  virtual void NotifyMidiInputPortListeners() = 0;   // OnMidiPortsChanged on each
  virtual void NotifyMidiOutputPortListeners() = 0;
  virtual void SetMidiInputActive(bool active) = 0;  // the process-wide flag
  virtual int GetPcKeyboardChannel() = 0;            // "PC Kekbd MIDI Channel"
  virtual int GetNavigatorUpdates() = 0;             // "Navigator Updates"
  virtual void SetNavigatorUpdates(int value) = 0;
  // Key-down (down) or key-up components receive the key.
  virtual void SendKeyToComponents(bool down, int code, int a, int b) = 0;
  // The first MIDI input selector of the module tree is told SelectMidiPort(0).
  virtual void SelectPcKeyboardPort() = 0;
  // The message goes to the host as outgoing MIDI (nothing without a plug-in).
  virtual void SendVstMidiEvent(CMidiMessage* message) = 0;
  // Fills the engine's port tables from the devices present; the ports ask once, the first time
  // a port is counted, listed or opened.
  virtual void FillMidiPortTables() = 0;
};

class CSynthMidiPorts {
 public:
  static constexpr int kPortCount = 101;

  template <typename Listener>
  struct Port {
    CString name;
    Listener* listener = nullptr;
    bool available = false;
  };

  explicit CSynthMidiPorts(ISynthMidiHost* host) : m_host(host) {}

  // The tables of the devices present are filled the first time a port is counted, listed or
  // opened, not when the engine is made: a schematic without MIDI ports never asks the device
  // layer (nor opens its library). Sending, receiving and letting go need no tables, since only
  // an opened port carries anything, and never fill them (they may run on the audio thread).
  void EnsureTables() const;

  void FillMidiInputPorts();
  void FillMidiOutputPorts();

  bool OpenMidiInput(int port, IMidiInputListener* listener);
  bool DetachMidiInput(int port, IMidiInputListener* listener);
  bool RemoveMidiInputListener(IMidiInputListener* listener);
  bool IsMidiInputFree(int port) const;
  void GetMidiInputNames(std::vector<CString>& names) const;
  bool IsPcKeyboardMidiActive() const;
  void TogglePcKeyboardMidi();

  bool OpenMidiOutput(int port, IMidiOutputListener* listener);
  bool SendMidiOutput(int port, CMidiMessage* message);
  bool DetachMidiOutput(int port, IMidiOutputListener* listener);
  bool RemoveMidiOutputListener(IMidiOutputListener* listener);
  bool IsMidiOutputFree(int port) const;
  void GetMidiOutputNames(std::vector<CString>& names) const;

  void ReopenMidiPorts();
  // Lets go of the devices this engine opened (devices other engines use stay open).
  void CloseMidiPorts();

  void ReceiveMidi(int device, CMidiMessage* message);
  void ReceiveVstMidi(CMidiMessage* message);
  // The plug-in's MIDI components (types 6 and 331): one of each per engine.
  void SetVstMidiInput(CInst* component) { m_vstMidiIn = component; }
  void SetVstMidiOutput(CInst* component) { m_vstMidiOut = component; }
  CInst* GetVstMidiInput() const { return m_vstMidiIn; }
  CInst* GetVstMidiOutput() const { return m_vstMidiOut; }
  bool HasVstMidiInput() const { return m_vstMidiIn != nullptr; }
  bool HasVstMidiOutput() const { return m_vstMidiOut != nullptr; }
  void ForgetVstMidiInput(CInst* component);
  void ForgetVstMidiOutput(CInst* component);
  void SendVstMidiEvent(CMidiMessage* message) { m_host->SendVstMidiEvent(message); }

  void OnPcKeyDown(int code, int a, int b);
  void OnPcKeyUp(int code, int a, int b);

  int GetInputCount() const {
    EnsureTables();
    return m_inCount;
  }
  int GetOutputCount() const {
    EnsureTables();
    return m_outCount;
  }
  const Port<IMidiInputListener>& GetInputPort(int port) const { return m_in[Clamp(port)]; }
  const Port<IMidiOutputListener>& GetOutputPort(int port) const { return m_out[Clamp(port)]; }
  bool IsKeyHeld(int code) const { return code >= 0 && code < 256 && m_keyState[code] != 0; }

 private:
  static int Clamp(int port) { return port < 0 ? 0 : port >= kPortCount ? kPortCount - 1 : port; }
  void RunAllSoundOffRule(const CMidiMessage* message);

  ISynthMidiHost* m_host;
  mutable std::once_flag m_tablesFilled;
  Port<IMidiInputListener> m_in[kPortCount];
  Port<IMidiOutputListener> m_out[kPortCount];
  int m_inCount = 0;
  int m_outCount = 0;
  uint8_t m_keyState[256] = {};
  CInst* m_vstMidiIn = nullptr;
  CInst* m_vstMidiOut = nullptr;
};
