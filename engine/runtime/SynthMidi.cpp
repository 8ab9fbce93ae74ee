/*
 * Hands out MIDI input and output ports to one listener each and carries incoming messages to
 * them. The port tables are filled once, on first need; opening a port opens its device and
 * records the listener, and the host is told whenever a listener comes or goes. Messages from
 * devices go to the listener of their port, messages from the plug-in host to a component of their
 * own, and both pass the all-sound-off rule first. Outside plug-in mode input port 0 is the PC
 * keyboard, whose key presses are turned into notes here, so device numbers there lie one below
 * port numbers.
 */
#include "engine/runtime/SynthMidi.h"

#include <algorithm>

#include "engine/component/Inst.h"
#include "engine/core/RunMode.h"
#include "engine/midi/MidiDevices.h"
#include "engine/midi/PcKeyboardMap.h"

// In plug-in mode the key handlers track key states only while this is true; outside it the flag
// has no effect.
bool DeviceAccessPermitted = false;

// Concurrent first callers wait until the tables are complete. The host's fill must not come back
// through a method that calls this one, since a nested call_once on the same flag deadlocks.
void CSynthMidiPorts::EnsureTables() const {
  std::call_once(m_tablesFilled, [this] { m_host->FillMidiPortTables(); });
}

void CSynthMidiPorts::FillMidiInputPorts() {
  const int devices = GetMidiInDeviceCount();
  int first = 0;
  if (!IsPluginRunTime()) {
    m_in[0].name = "PC Keyboard";
    m_in[0].available = true;
    first = 1;
  }
  // With 3 devices the count is 4 outside plug-in mode, where port 3 is device 2, and 3 in plug-in
  // mode, where port and device numbers agree. Devices beyond kPortCount get no port.
  m_inCount = std::min(kPortCount, devices + first);
  for (int port = first; port < kPortCount; ++port) {
    m_in[port].name = port < m_inCount ? GetMidiInDeviceName(port - first) : CString();
    m_in[port].available = !m_in[port].name.IsEmpty();
  }
  // Filling drops every registration without telling the listeners, so it belongs before the first
  // open.
  for (auto& p : m_in) p.listener = nullptr;
}

void CSynthMidiPorts::FillMidiOutputPorts() {
  m_outCount = std::min(kPortCount, GetMidiOutDeviceCount());
  for (int port = 0; port < kPortCount; ++port) {
    m_out[port].name = port < m_outCount ? GetMidiOutDeviceName(port) : CString();
    m_out[port].available = !m_out[port].name.IsEmpty();
    m_out[port].listener = nullptr;
  }
}

// --- Input ports ---------------------------------------------------------------------------------

bool CSynthMidiPorts::OpenMidiInput(int port, IMidiInputListener* listener) {
  EnsureTables();
  if (port < 0 || port >= m_inCount) return false;
  Port<IMidiInputListener>& p = m_in[port];
  // Opening again by the same listener succeeds without touching the device; a second listener is
  // refused until the first has let go.
  if (p.listener == listener) return true;
  if (p.listener || !p.available) return false;
  if (IsPluginRunTime()) {
    if (!OpenMidiInDevice(m_host->GetMidiReceiver(), port)) return false;
  } else if (port != 0) {
    if (!OpenMidiInDevice(m_host->GetMidiReceiver(), port - 1)) return false;
  }
  // Set only after the device has opened, so a failed open leaves the port free, and before the
  // notification, so those told already see the new owner.
  p.listener = listener;
  m_host->NotifyMidiInputPortListeners();
  return true;
}

// Only the current holder can detach. The test for null matters because a free port holds null and
// would otherwise match.
bool CSynthMidiPorts::DetachMidiInput(int port, IMidiInputListener* listener) {
  if (port < 0 || port >= m_inCount || m_in[port].listener != listener || !listener) return false;
  m_in[port].listener = nullptr;
  m_host->NotifyMidiInputPortListeners();
  return true;
}

bool CSynthMidiPorts::RemoveMidiInputListener(IMidiInputListener* listener) {
  bool held = false;
  for (auto& p : m_in) {
    if (listener && p.listener == listener) {
      p.listener = nullptr;
      held = true;
    }
  }
  // One notification is sent after the loop, however many ports the listener held.
  if (held) m_host->NotifyMidiInputPortListeners();
  return held;
}

bool CSynthMidiPorts::IsMidiInputFree(int port) const {
  EnsureTables();
  return port >= 0 && port < m_inCount && !m_in[port].listener && m_in[port].available;
}

void CSynthMidiPorts::GetMidiInputNames(std::vector<CString>& names) const {
  EnsureTables();
  names.clear();
  // Unavailable ports keep a placeholder entry, so an index in the list is still the port number.
  for (int i = 0; i < m_inCount; ++i) names.push_back(m_in[i].available ? m_in[i].name : CString("<not available>"));
}

bool CSynthMidiPorts::IsPcKeyboardMidiActive() const { return !IsPluginRunTime() && m_in[0].listener != nullptr; }

void CSynthMidiPorts::TogglePcKeyboardMidi() {
  if (IsPluginRunTime()) return;
  if (m_in[0].listener) {
    // Switching off goes through the listener's failure callback instead of clearing the slot
    // here.
    m_in[0].listener->OnMidiPortFailed(0);
  } else {
    m_host->SelectPcKeyboardPort();
  }
}

// --- Output ports --------------------------------------------------------------------------------

bool CSynthMidiPorts::OpenMidiOutput(int port, IMidiOutputListener* listener) {
  EnsureTables();
  if (port < 0 || port >= m_outCount) return false;
  Port<IMidiOutputListener>& p = m_out[port];
  if (p.listener == listener) return true;
  if (p.listener || !p.available) return false;
  if (!OpenMidiOutDevice(port, m_host->GetMidiReceiver())) return false;
  p.listener = listener;
  m_host->NotifyMidiOutputPortListeners();
  return true;
}

// True means only that the port number was in range; neither a listener nor the delivery is
// checked.
bool CSynthMidiPorts::SendMidiOutput(int port, CMidiMessage* message) {
  if (port < 0 || port >= m_outCount) return false;
  SendMidiOutDevice(port, message);
  return true;
}

bool CSynthMidiPorts::DetachMidiOutput(int port, IMidiOutputListener* listener) {
  if (port < 0 || port >= m_outCount || m_out[port].listener != listener || !listener) return false;
  m_out[port].listener = nullptr;
  m_host->NotifyMidiOutputPortListeners();
  return true;
}

bool CSynthMidiPorts::RemoveMidiOutputListener(IMidiOutputListener* listener) {
  bool held = false;
  for (auto& p : m_out) {
    if (listener && p.listener == listener) {
      p.listener = nullptr;
      held = true;
    }
  }
  if (held) m_host->NotifyMidiOutputPortListeners();
  return held;
}

bool CSynthMidiPorts::IsMidiOutputFree(int port) const {
  EnsureTables();
  return port >= 0 && port < m_outCount && !m_out[port].listener && m_out[port].available;
}

void CSynthMidiPorts::GetMidiOutputNames(std::vector<CString>& names) const {
  EnsureTables();
  names.clear();
  for (int i = 0; i < m_outCount; ++i)
    names.push_back(m_out[i].available ? m_out[i].name : CString("<not available>"));
}

void CSynthMidiPorts::ReopenMidiPorts() {
  for (int i = 0; i < m_inCount; ++i) {
    if (IMidiInputListener* l = m_in[i].listener) {
      if (!OpenMidiInDevice(m_host->GetMidiReceiver(), i)) l->OnMidiPortFailed(i);
    }
  }
  for (int i = 0; i < m_outCount; ++i) {
    if (IMidiOutputListener* l = m_out[i].listener) {
      // A device that fails to open is reported to its listener; the slot itself is not cleared
      // here.
      if (!OpenMidiOutDevice(i, m_host->GetMidiReceiver())) l->OnMidiPortFailed(i);
    }
  }
}

// The listeners stay in both tables, which is how ReopenMidiPorts knows which ports to open again.
void CSynthMidiPorts::CloseMidiPorts() { ReleaseMidiDevices(m_host->GetMidiReceiver()); }

// --- Receiving -----------------------------------------------------------------------------------

void CSynthMidiPorts::RunAllSoundOffRule(const CMidiMessage* message) {
  // Controller 120 is All Sound Off in the MIDI standard. SysEx is ruled out first because it
  // carries no controller number.
  if (!message->IsSysEx() && message->GetStatus() == 0xB0 && message->GetData1() == 120) m_host->AllSoundOff();
}

void CSynthMidiPorts::ReceiveMidi(int device, CMidiMessage* message) {
  if (!message) return;
  // The cast turns a negative result into a huge number, so the single comparison below rejects
  // both ends of the range.
  const unsigned port = static_cast<unsigned>(IsPluginRunTime() ? device : device + 1);
  if (port >= static_cast<unsigned>(m_inCount)) return;
  m_host->SetMidiInputActive(true);
  const int navigator = m_host->GetNavigatorUpdates();
  // The level is raised to at least 2 while the listener runs and put back afterwards; a level
  // already at 2 or more is left alone.
  if (navigator < 2) m_host->SetNavigatorUpdates(2);
  // Runs before the listener is looked up, so All Sound Off works on a port nobody has opened.
  RunAllSoundOffRule(message);
  if (IMidiInputListener* l = m_in[port].listener) l->OnMidiMessage(message);
  if (navigator < 2) m_host->SetNavigatorUpdates(navigator);
  m_host->SetMidiInputActive(false);
}

void CSynthMidiPorts::ReceiveVstMidi(CMidiMessage* message) {
  if (!message) return;
  m_host->SetMidiInputActive(true);
  RunAllSoundOffRule(message);
  // The cast yields null when no component is set or it lacks the interface, and the message is
  // then dropped.
  if (auto* input = dynamic_cast<IVstMidiInputComponent*>(m_vstMidiIn)) input->PostMidi(message);
  m_host->SetMidiInputActive(false);
}

// The comparison keeps a departing component from clearing another that has since taken its place.
void CSynthMidiPorts::ForgetVstMidiInput(CInst* component) {
  if (m_vstMidiIn == component) m_vstMidiIn = nullptr;
}

void CSynthMidiPorts::ForgetVstMidiOutput(CInst* component) {
  if (m_vstMidiOut == component) m_vstMidiOut = nullptr;
}

void CSynthMidiPorts::OnPcKeyDown(int code, int a, int b) {
  // Components get every key event, including repeats and codes outside the table, before any
  // filtering.
  m_host->SendKeyToComponents(true, code, a, b);
  if (IsPluginRunTime() && !DeviceAccessPermitted) return;
  // A held key repeats its key-down; the stored state lets only the first one through, so a note
  // starts once per press.
  if (code < 0 || code > 255 || m_keyState[code]) return;
  m_keyState[code] = 1;
  if (IsPluginRunTime() || !m_in[0].listener) return;
  const int note = PcKeyboardNoteOfKey(code);
  if (note < 0) return;
  CMidiMessage on;
  on.Init(0x90, m_host->GetPcKeyboardChannel(), static_cast<uint8_t>(note), 127);
  m_in[0].listener->OnMidiMessage(&on);
}

void CSynthMidiPorts::OnPcKeyUp(int code, int a, int b) {
  m_host->SendKeyToComponents(false, code, a, b);
  if (IsPluginRunTime() && !DeviceAccessPermitted) return;
  if (code < 0 || code > 255 || !m_keyState[code]) return;
  const int note = PcKeyboardNoteOfKey(code);
  if (!IsPluginRunTime() && m_in[0].listener && note >= 0) {
    CMidiMessage off;
    off.Init(0x80, m_host->GetPcKeyboardChannel(), static_cast<uint8_t>(note), 127);
    m_in[0].listener->OnMidiMessage(&off);
  }
  // Cleared even when no note-off was sent, otherwise the next press of this key would be taken
  // for a repeat.
  m_keyState[code] = 0;
}
