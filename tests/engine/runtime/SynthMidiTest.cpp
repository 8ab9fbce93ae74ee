/*
 * Runs CSynthMidiPorts against an in-memory MIDI backend and a fake host, so port tables, opening,
 * routing and keyboard notes can be checked without real devices. The fixture swaps in the backend
 * and the run mode, which are process-wide, and puts both back afterwards. The host counts the
 * callbacks it gets and passes incoming messages and fill requests back to the ports, while small
 * listeners copy what reaches them. Tests other than the lazy-fill one call Fill first, because
 * the run mode decides which input ports exist.
 */
#include <gtest/gtest.h>

#include "engine/component/Inst.h"
#include "engine/midi/MidiDevices.h"
#include "engine/midi/MidiInReceiver.h"
#include "engine/runtime/SynthMidi.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/midi/MemoryMidiBackend.h"

namespace {

// Plays both the host and the receiver of device input. It dereferences ports unchecked, so the
// fixture must set that pointer before a message or a fill request arrives.
class CFakeMidiHost : public ISynthMidiHost, public IMIDIInReceiver {
 public:
  IMIDIInReceiver* GetMidiReceiver() override { return this; }
  bool AllSoundOff() override {
    ++allSoundOff;
    return true;
  }
  void NotifyMidiInputPortListeners() override { ++inputNotices; }
  void NotifyMidiOutputPortListeners() override { ++outputNotices; }
  void SetMidiInputActive(bool active) override { activeLog.push_back(active); }
  // Channel 3 appears as low nibble 2 in the keyboard messages: 0x92 for note-on, 0x82 for
  // note-off.
  int GetPcKeyboardChannel() override { return 3; }
  int GetNavigatorUpdates() override { return navigator; }
  void SetNavigatorUpdates(int value) override { navigator = value; }
  // Direction and key code share one integer: 'Q' is 81, so a press is logged as 1081 and a
  // release as 2081.
  void SendKeyToComponents(bool down, int code, int, int) override { keys.push_back((down ? 1000 : 2000) + code); }
  void SelectPcKeyboardPort() override { ++selectKeyboard; }
  void SendVstMidiEvent(CMidiMessage* message) override { vst.push_back(*message); }
  void ReceiveMidi(int device, CMidiMessage* message) override { ports->ReceiveMidi(device, message); }
  // Counts only the fills requested through the host. The fixture's Fill calls the ports directly
  // and leaves this counter alone.
  void FillMidiPortTables() override {
    ++fills;
    ports->FillMidiInputPorts();
    ports->FillMidiOutputPorts();
  }

  CSynthMidiPorts* ports = nullptr;
  int allSoundOff = 0, inputNotices = 0, outputNotices = 0, selectKeyboard = 0, navigator = 0, fills = 0;
  std::vector<bool> activeLog;
  std::vector<int> keys;
  std::vector<CMidiMessage> vst;
};

// Serves as input and output listener at once, so one object can hold either kind of port.
// Messages are stored by value and stay readable after the callback returns.
class CPortListener : public IMidiInputListener, public IMidiOutputListener {
 public:
  CPortListener() : IMidiInputListener(nullptr), IMidiOutputListener(nullptr) {}
  void OnMidiMessage(CMidiMessage* message) override { messages.push_back(*message); }
  void OnMidiPortsChanged() override {}
  void SelectMidiPort(int) override {}
  void OnMidiPortFailed(int port) override { failed.push_back(port); }
  std::vector<CMidiMessage> messages;
  std::vector<int> failed;
};

class CVstMidiIn : public CInst, public IVstMidiInputComponent {
 public:
  CVstMidiIn() : CInst(6, nullptr, nullptr, 1, 10) {}
  void PostMidi(CMidiMessage* message) override { posted.push_back(*message); }
  std::vector<CMidiMessage> posted;
};

class SynthMidi : public ::testing::Test {
 protected:
  SynthMidi() : backend({"Keys", "Pads"}, {"Synth", ""}), ports(&host) {
    // The old backend is kept for the destructor. Without the restore there, the process would
    // keep a pointer to a backend destroyed with this fixture.
    previous = SetMidiBackend(&backend);
    ResetMidiDeviceTables();
    host.ports = &ports;
    savedRunMode = RunMode;
  }
  ~SynthMidi() override {
    ResetMidiDeviceTables();
    SetMidiBackend(previous);
    SetRunMode(savedRunMode);
  }
  // The mode is set before the tables are filled because the input list depends on it: three ports
  // in the editor, two in the plug-in.
  void Fill(ERunMode runMode) {
    SetRunMode(runMode);
    ports.FillMidiInputPorts();
    ports.FillMidiOutputPorts();
  }

  // Declaration order matters: host is constructed before ports, which takes its address, and is
  // destroyed after it.
  CMemoryMidiBackend backend;
  IMidiBackend* previous;
  CFakeMidiHost host;
  CSynthMidiPorts ports;
  ERunMode savedRunMode;
};

}  // namespace

// An engine asks the devices for their names only when a port is first counted, listed or
// opened: sending to a port that nobody opened asks nothing.
TEST_F(SynthMidi, TheDeviceTablesAreFilledOnceWhenAPortIsFirstAskedFor) {
  SetRunMode(ERunMode::Vst2Plugin);
  CMidiMessage m(0xC0, 5, 0);
  EXPECT_FALSE(ports.SendMidiOutput(0, &m));
  EXPECT_FALSE(ports.DetachMidiOutput(0, nullptr));
  EXPECT_EQ(host.fills, 0);
  // This count is the first call that needs the tables, so it triggers the single fill; the name
  // list and the free check below reuse the result.
  EXPECT_EQ(ports.GetInputCount(), 2);
  EXPECT_EQ(host.fills, 1);
  std::vector<CString> names;
  ports.GetMidiOutputNames(names);
  EXPECT_TRUE(ports.IsMidiInputFree(0));
  EXPECT_EQ(host.fills, 1);
}

TEST_F(SynthMidi, PortTablesInTheEditorAndThePlugin) {
  std::vector<CString> names;
  Fill(ERunMode::Editor);
  // In the editor the computer keyboard takes port 0 and shifts the devices up by one, so port 2
  // is backend device 1.
  EXPECT_EQ(ports.GetInputCount(), 3);
  ports.GetMidiInputNames(names);
  EXPECT_EQ(names, (std::vector<CString>{"PC Keyboard", "Keys", "Pads"}));
  ports.GetMidiOutputNames(names);
  EXPECT_EQ(names, (std::vector<CString>{"Synth", "<not available>"}));
  // An unavailable output keeps its place in the list, so later indexes would not shift, but it is
  // not offered as free.
  EXPECT_FALSE(ports.IsMidiOutputFree(1));
  // An index far past the table gives a port with an empty name.
  EXPECT_TRUE(ports.GetInputPort(50).name.IsEmpty());

  Fill(ERunMode::Vst2Plugin);
  EXPECT_EQ(ports.GetInputCount(), 2);
  ports.GetMidiInputNames(names);
  EXPECT_EQ(names, (std::vector<CString>{"Keys", "Pads"}));
}

TEST_F(SynthMidi, OpenDetachAndReopen) {
  Fill(ERunMode::Editor);
  CPortListener a, b;
  EXPECT_TRUE(ports.OpenMidiInput(0, &a));  // the keyboard opens nothing
  EXPECT_EQ(backend.OpenInputCount(), 0);
  EXPECT_TRUE(ports.OpenMidiInput(2, &a));
  EXPECT_TRUE(backend.IsInputOpen(1));
  EXPECT_TRUE(ports.OpenMidiInput(2, &a));  // held already: nothing reopened
  // A port has one holder at a time, so b is refused while a has it. Port 3 below is refused
  // because the last index is 2.
  EXPECT_FALSE(ports.OpenMidiInput(2, &b));
  EXPECT_FALSE(ports.OpenMidiInput(3, &b));
  // Two notices match the two opens that gave a port a new holder; the repeated open and the
  // refused ones add none.
  EXPECT_EQ(host.inputNotices, 2);
  EXPECT_TRUE(ports.IsPcKeyboardMidiActive());

  // Device input reaches the holder of the port; a control change 120 silences first.
  backend.FeedInput(1, {0xB0, 120, 127, 0x90, 60, 99});
  EXPECT_EQ(host.allSoundOff, 1);
  ASSERT_EQ(a.messages.size(), 2u);
  // The status is the lowest byte, then the two data bytes: 0x90, 60 (0x3C) and 99 (0x63) pack to
  // 0x00633C90.
  EXPECT_EQ(a.messages[1].GetShortMsg(), 0x00633C90u);
  // Each message switches the input indicator on and off again, so two messages leave four
  // entries.
  EXPECT_EQ(host.activeLog, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(host.navigator, 0);  // put back after each message

  EXPECT_FALSE(ports.DetachMidiInput(2, &b));
  EXPECT_TRUE(ports.DetachMidiInput(2, &a));
  EXPECT_TRUE(backend.IsInputOpen(1));  // the device stays open
  // Port 2 was detached above, but a still holds the keyboard port, so the first removal finds
  // something and the second does not.
  EXPECT_TRUE(ports.RemoveMidiInputListener(&a));
  EXPECT_FALSE(ports.RemoveMidiInputListener(&a));
  ports.TogglePcKeyboardMidi();
  EXPECT_EQ(host.selectKeyboard, 1);

  // Output port: a send reaches the device; a failing device on reopening tells the listener.
  EXPECT_TRUE(ports.OpenMidiOutput(0, &b));
  CMidiMessage m(0xC0, 5, 0);
  EXPECT_TRUE(ports.SendMidiOutput(0, &m));
  EXPECT_FALSE(ports.SendMidiOutput(1, &m) && ports.SendMidiOutput(7, &m));
  // A program change has one data byte, so the message's third byte is not sent.
  EXPECT_EQ(backend.SentBytes(0), std::vector<uint8_t>({0xC0, 5}));
  // Closing shuts the device but keeps b as holder, which is why the reopen tries port 0 again and
  // can report its failure to b.
  ports.CloseMidiPorts();
  EXPECT_EQ(backend.OpenOutputCount(), 0);
  backend.FailOpenOutput(kMidiErrAllocated);
  ports.ReopenMidiPorts();
  EXPECT_EQ(b.failed, std::vector<int>{0});
}

TEST_F(SynthMidi, VstMidiRunsTheSoundOffRule) {
  Fill(ERunMode::Vst2Plugin);
  CMidiMessage cc(0xB5, 120, 0), note(0x95, 64, 1);
  // Status 0xB5 is a control change on another channel than in the device test; the rule applies
  // regardless of channel.
  ports.ReceiveVstMidi(&cc);  // no component yet: only the rule runs
  CVstMidiIn component;
  ports.SetVstMidiInput(&component);
  ports.ReceiveVstMidi(&note);
  EXPECT_EQ(host.allSoundOff, 1);
  ASSERT_EQ(component.posted.size(), 1u);
  EXPECT_EQ(component.posted[0], note);
  // The component is a local that dies before the fixture's ports, so they have to drop their
  // pointer to it.
  ports.ForgetVstMidiInput(&component);
  EXPECT_FALSE(ports.HasVstMidiInput());
  // A device message for a port beyond the count is dropped.
  ports.ReceiveMidi(7, &note);
  ports.ReceiveMidi(-1, &note);
  // The two VST messages account for all four entries, on and off for each; the two dropped device
  // messages add none.
  EXPECT_EQ(host.activeLog.size(), 4u);
}

TEST_F(SynthMidi, ComputerKeyboardPlaysNotes) {
  Fill(ERunMode::Editor);
  CPortListener l;
  ASSERT_TRUE(ports.OpenMidiInput(0, &l));
  // Q (scan code 16) repeats: one note-on; release: one note-off.
  ports.OnPcKeyDown('Q', 0, 0);
  ports.OnPcKeyDown('Q', 0, 0);
  ports.OnPcKeyDown('Q', 0, 0);
  ports.OnPcKeyUp('Q', 0, 0);
  ports.OnPcKeyUp('Q', 0, 0);
  // Three presses and two releases give just two messages: repeats of a held key and the release
  // of a key already up are ignored.
  ASSERT_EQ(l.messages.size(), 2u);
  // Q plays note 60 (0x3C) at velocity 127 (0x7F).
  EXPECT_EQ(l.messages[0].GetShortMsg(), 0x007F3C92u);
  EXPECT_EQ(l.messages[1].GetShortMsg(), 0x007F3C82u);
  // A (scan code 30) plays nothing but is held while down.
  ports.OnPcKeyDown('A', 0, 0);
  EXPECT_TRUE(ports.IsKeyHeld('A'));
  ports.OnPcKeyUp('A', 0, 0);
  EXPECT_FALSE(ports.IsKeyHeld('A'));
  EXPECT_EQ(l.messages.size(), 2u);
  // The key table: both rows and the digits above them.
  const std::pair<int, int> keys[] = {{'Z', 48}, {'M', 59}, {'2', 61}, {'7', 70}, {'I', 72}, {'1', -1}, {'4', -1}};
  for (auto [key, note] : keys) {
    // Cleared for each key so that the first message is this key's own note-on.
    l.messages.clear();
    ports.OnPcKeyDown(key, 0, 0);
    ports.OnPcKeyUp(key, 0, 0);
    if (note < 0) {
      EXPECT_TRUE(l.messages.empty()) << key;
    } else {
      ASSERT_EQ(l.messages.size(), 2u) << key;
      EXPECT_EQ(l.messages[0].GetData1(), note);
    }
  }
  EXPECT_EQ(host.keys.front(), 1000 + 'Q');
  // In the plug-in the keyboard plays nothing and keeps no state.
  Fill(ERunMode::Vst2Plugin);
  ports.OnPcKeyDown('Q', 0, 0);
  EXPECT_FALSE(ports.IsKeyHeld('Q'));
}
