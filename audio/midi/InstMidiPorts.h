#pragma once
// The components that reach the engine's MIDI ports: device lists (port count, names, free
// flags), port-by-index components and the option selectors of input and output ports. They are
// clients of the engine's port tables through the port listener interfaces; a port belongs to at
// most one listener, and every component lets its ports go when it is removed or destroyed.
#include <cstdint>
#include <vector>

#include "engine/component/Inst.h"
#include "engine/core/Listeners.h"
#include "engine/panels/InstOptionSelector.h"

// Port access of one direction of the engine's tables (input or output).
struct SMidiPortDirection {
  bool input;
  int Count(CSynth* engine) const;
  bool IsFree(CSynth* engine, int port) const;
  void Names(CSynth* engine, std::vector<CString>& names) const;
};

// --- Device lists (514, 515) ----------------------------------------------------------------------

namespace MidiDevicesPins {
namespace Out { enum : int { kPortCount, kNames, kFreeFlags }; }
}  // namespace MidiDevicesPins

// The free flags of one table and the process-wide names of that direction, captured once.
class CMidiDeviceList {
 public:
  explicit CMidiDeviceList(bool input) : m_direction{input} {}
  // At creation with an engine: the names (once per process) and the flags.
  void Capture(CSynth* engine);
  // Recomputes the flags; true when the count or a flag changed.
  bool Refresh(CSynth* engine);
  int Count(CSynth* engine) const { return engine ? m_direction.Count(engine) : 0; }
  StringArray* Names() const;
  IntArray* Flags() { return &m_flags; }

 private:
  SMidiPortDirection m_direction;
  IntArray m_flags;
};

class CInstMidiInDevices : public CInst, public IMidiInputListener {
 public:
  CInstMidiInDevices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiInDevices() override;
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void OnInsert() override;
  void OnRemove() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  void OnMidiMessage(CMidiMessage*) override {}
  void OnMidiPortsChanged() override;
  void SelectMidiPort(int) override {}
  void OnMidiPortFailed(int) override {}

 private:
  CMidiDeviceList m_list{true};
};

class CInstMidiOutDevices : public CInst, public IMidiOutputListener {
 public:
  CInstMidiOutDevices(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiOutDevices() override;
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void OnInsert() override;
  void OnRemove() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void RefreshLinks() override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;
  void OnMidiPortsChanged() override;
  void SelectMidiPort(int) override {}
  void OnMidiPortFailed(int) override {}

 private:
  CMidiDeviceList m_list{false};
};

// --- Port by index (512, 513) ---------------------------------------------------------------------

namespace MidiInSelectPins {
namespace In { enum : int { kPortIndex }; }
namespace Out { enum : int { kMidi, kCurrentPort, kFailure }; }
}  // namespace MidiInSelectPins

namespace MidiOutSelectPins {
namespace In { enum : int { kMidi, kPortIndex }; }
namespace Out { enum : int { kCurrentPort, kFailure }; }
}  // namespace MidiOutSelectPins

class IEngineMidiPorts;

// One direction of the engine's port tables as a port-by-index component reaches it: the
// listener kind, the component's pins, and the table's calls.
struct SMidiInPortTable {
  using Listener = IMidiInputListener;
  static constexpr int kIndexInput = MidiInSelectPins::In::kPortIndex;
  static constexpr int kCurrentPortOutput = MidiInSelectPins::Out::kCurrentPort;
  static constexpr int kFailureOutput = MidiInSelectPins::Out::kFailure;
  static int Count(IEngineMidiPorts& ports);
  static bool Open(IEngineMidiPorts& ports, int port, Listener* listener);
  static bool Detach(IEngineMidiPorts& ports, int port, Listener* listener);
  static void Remove(IEngineMidiPorts& ports, Listener* listener);
};

struct SMidiOutPortTable {
  using Listener = IMidiOutputListener;
  static constexpr int kIndexInput = MidiOutSelectPins::In::kPortIndex;
  static constexpr int kCurrentPortOutput = MidiOutSelectPins::Out::kCurrentPort;
  static constexpr int kFailureOutput = MidiOutSelectPins::Out::kFailure;
  static int Count(IEngineMidiPorts& ports);
  static bool Open(IEngineMidiPorts& ports, int port, Listener* listener);
  static bool Detach(IEngineMidiPorts& ports, int port, Listener* listener);
  static void Remove(IEngineMidiPorts& ports, Listener* listener);
};

// A port of one direction chosen by the index input: the port it holds on output "current port",
// and a failure output fired when the port cannot be had or is lost.
template <class Table>
class CInstMidiPortByIndex : public CInst, public Table::Listener {
 public:
  CInstMidiPortByIndex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiPortByIndex() override;
  void LoadState(CArchive& ar, int version) override;
  void OnInsert() override;
  void OnRemove() override;
  void DetachLinks() override;
  void ReattachLinks() override;
  void RefreshLinks() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void OnMidiPortsChanged() override {}
  void SelectMidiPort(int port) override;
  void OnMidiPortFailed(int port) override;
  int32_t GetCurrentPort() const { return m_port; }

 protected:
  CSynth* Engine() { return m_pEngine ? m_pEngine : GetSynth(); }

 private:
  int32_t PullIndex(TriggerId id);
  CSynth* m_pEngine;
  int32_t m_port = -1;
  bool m_detaching = false;
};

extern template class CInstMidiPortByIndex<SMidiInPortTable>;
extern template class CInstMidiPortByIndex<SMidiOutPortTable>;

// 512: the chosen input port's messages leave output "MIDI".
class CInstMidiInSelect : public CInstMidiPortByIndex<SMidiInPortTable> {
 public:
  using CInstMidiPortByIndex::CInstMidiPortByIndex;
  ~CInstMidiInSelect() override;
  void OnRemove() override;
  void OnMidiMessage(CMidiMessage* message) override;
};

// 513: messages reaching input "MIDI" go to the chosen output port.
class CInstMidiOutSelect : public CInstMidiPortByIndex<SMidiOutPortTable> {
 public:
  using CInstMidiPortByIndex::CInstMidiPortByIndex;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
};

// --- Selectors (144, 330) -------------------------------------------------------------------------

namespace MidiInputSelectorPins {
namespace Out { enum : int { kMidi }; }
}  // namespace MidiInputSelectorPins

namespace MidiOutputSelectorPins {
namespace In { enum : int { kMidi }; }
}  // namespace MidiOutputSelectorPins

// What both selectors share: an option per port, chosen only when the engine gives the port.
class CMidiPortSelectorBase : public CInstOptionSelector {
 public:
  CMidiPortSelectorBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool input);
  void Select(int32_t position, int notify) override;
  void Deselect(int32_t position) override;
  bool IsOptionDisabled(int32_t position) override;
  CString GetNoOptionsText() override { return "<no devices>"; }
  void OnInsert() override;
  void OnRemove() override;
  void DetachLinks() override;
  void ReattachLinks() override;

 protected:
  CSynth* Engine() { return m_pEngine ? m_pEngine : GetSynth(); }
  virtual bool OpenPort(int port) = 0;
  virtual void ClosePort(int port) = 0;
  virtual void LetGoOfPorts() = 0;
  virtual void RegisterListener() = 0;
  virtual void UnregisterListener() = 0;
  // The take-port and port-lost notices and the table-changed notice.
  void TakePort(int port);
  void LosePort(int port);
  void PortsChanged();
  // Lets go of the ports and leaves the engine's list (removal and destruction).
  void Leave();

 private:
  CSynth* m_pEngine;
  SMidiPortDirection m_direction;
};

class CInstMidiInputSelector : public CMidiPortSelectorBase, public IMidiInputListener {
 public:
  CInstMidiInputSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiInputSelector() override;
  void OnMidiMessage(CMidiMessage* message) override;
  void OnMidiPortsChanged() override { PortsChanged(); }
  void SelectMidiPort(int port) override { TakePort(port); }
  void OnMidiPortFailed(int port) override { LosePort(port); }

 protected:
  bool OpenPort(int port) override;
  void ClosePort(int port) override;
  void LetGoOfPorts() override;
  void RegisterListener() override { IMidiInputListener::Register(); }
  void UnregisterListener() override { IMidiInputListener::Unregister(); }
};

class CInstMidiOutputSelector : public CMidiPortSelectorBase, public IMidiOutputListener {
 public:
  CInstMidiOutputSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstMidiOutputSelector() override;
  void L2R_TriggerId2(TriggerId id, CMidiMessage* message, int i) override;
  void OnMidiPortsChanged() override { PortsChanged(); }
  void SelectMidiPort(int port) override { TakePort(port); }
  void OnMidiPortFailed(int port) override { LosePort(port); }

 protected:
  bool OpenPort(int port) override;
  void ClosePort(int port) override;
  void LetGoOfPorts() override;
  void RegisterListener() override { IMidiOutputListener::Register(); }
  void UnregisterListener() override { IMidiOutputListener::Unregister(); }
};
