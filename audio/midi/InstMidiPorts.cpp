/*
 * Connects components to the engine's MIDI port tables, which are looked up anew for each call and
 * may be null when there is no engine. The device lists only report on ports, while the
 * port-by-index components and the selectors open them with themselves as listener. Incoming
 * messages arrive at the listener and go out through the engine's queue; outgoing ones are handed
 * to the table with a port number. Removal and destruction both let go of ports and leave the
 * listener list, while the chosen port or options stay remembered so that inserting again can ask
 * for them.
 */
#include "audio/midi/InstMidiPorts.h"

#include "audio/midi/InstMidiBase.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/EngineAudio.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"

namespace {

CString PortResText(unsigned id) { return LoadResString(id).c_str(); }

// An output number outside the component's range is ignored, so callers need not check it.
void PortFireOutput(CInst* inst, int output, TriggerId id) {
  if (output >= 0 && output < inst->GetOutputCount()) inst->GetOutputAt(static_cast<int16_t>(output))->Trigger(id);
}

// The process-wide names of each direction, captured from the first engine that asks.
StringArray& PortSharedNames(bool input) {
  // One list for each direction lives as long as the process. The reference returned is to the
  // list itself, so Capture fills it in place for all later callers.
  static StringArray inputs;
  static StringArray outputs;
  return input ? inputs : outputs;
}

// Older files hold three 32-bit values of a former layout for the port-by-index components.
void PortSkipFormerLayout(CArchive& ar, int version) {
  // Versions 13 to 146 have three values to read past, 12 bytes in all. They must be consumed
  // although nothing uses them, or whatever is read next from the archive would start at the wrong
  // place.
  if (version < 13 || version > 146) return;
  int32_t former[3];
  ar >> former[0] >> former[1] >> former[2];
}

// The engine's port tables; null without an engine.
IEngineMidiPorts* PortsOf(CSynth* engine) { return GetEngineMidiPorts(GetEngineServices(engine)); }

}  // namespace

int SMidiPortDirection::Count(CSynth* engine) const {
  IEngineMidiPorts* ports = PortsOf(engine);
  if (!ports) return 0;
  return input ? ports->GetInputCount() : ports->GetOutputCount();
}

// With no port table a port counts as not free, which makes the selectors show it as disabled.
bool SMidiPortDirection::IsFree(CSynth* engine, int port) const {
  IEngineMidiPorts* ports = PortsOf(engine);
  if (!ports) return false;
  return input ? ports->IsMidiInputFree(port) : ports->IsMidiOutputFree(port);
}

// The list is emptied first, so without a port table the caller gets an empty list and not its old
// contents.
void SMidiPortDirection::Names(CSynth* engine, std::vector<CString>& names) const {
  names.clear();
  IEngineMidiPorts* ports = PortsOf(engine);
  if (!ports) return;
  if (input)
    ports->GetMidiInputNames(names);
  else
    ports->GetMidiOutputNames(names);
}

// --- Device lists ---------------------------------------------------------------------------------

void CMidiDeviceList::Capture(CSynth* engine) {
  if (!engine) return;
  StringArray& names = PortSharedNames(m_direction.input);
  // Names are asked for only while the shared list is empty. Once filled it stays as it is, even
  // if the ports change later; an empty answer is asked for again by the next component created.
  if (names.empty()) m_direction.Names(engine, names);
  Refresh(engine);
}

bool CMidiDeviceList::Refresh(CSynth* engine) {
  const int count = Count(engine);
  bool changed = false;
  // A different port count is a change in itself, even when the flags of the remaining ports are
  // the same. Going from 3 ports to 2 returns true whatever the two flags say.
  if (static_cast<size_t>(count) != m_flags.size()) {
    m_flags.resize(static_cast<size_t>(count));
    changed = true;
  }
  // The |= evaluates its right side for each port. A short-circuiting || would stop updating flags
  // after the first change and leave the later ones stale.
  for (int port = 0; port < count; ++port)
    changed |= UpdateIfChanged<int32_t>(m_direction.IsFree(engine, port) ? 1 : 0, m_flags[static_cast<size_t>(port)]);
  return changed;
}

// Hands out the shared list itself, so all components of one direction give their readers the same
// object.
StringArray* CMidiDeviceList::Names() const { return &PortSharedNames(m_direction.input); }

// Defines the members of both device list classes, which differ only in listener kind and text
// ids. Relinking fires the three outputs under one trigger id, but a port change fires only the
// free flags, and only when Refresh found a difference. Detaching links also unregisters the
// listener and reattaching registers it again. The count is asked from the engine at each read,
// whereas names and flags come from stored lists.
#define TW_MIDI_DEVICE_LIST(Class, Listener, nameId, helpId)                                                     \
  Class::Class(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)                                     \
      : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)), \
        Listener(synth) {                                                                                        \
    m_list.Capture(synth);                                                                                       \
    Listener::Register();                                                                                        \
    QueueForRelink();                                                                                            \
  }                                                                                                              \
  Class::~Class() { Listener::Unregister(); }                                                                    \
  CString Class::GetTypeName() { return PortResText(nameId); }                                                       \
  CString Class::GetTypeHelp() { return PortResText(helpId); }                                                       \
  void Class::OnInsert() {                                                                                       \
    CInst::OnInsert();                                                                                           \
    Listener::Register();                                                                                        \
  }                                                                                                              \
  void Class::OnRemove() {                                                                                       \
    Listener::Unregister();                                                                                      \
    CInst::OnRemove();                                                                                           \
  }                                                                                                              \
  void Class::DetachLinks() {                                                                                    \
    CInst::DetachLinks();                                                                                        \
    Class::OnRemove();                                                                                           \
  }                                                                                                              \
  void Class::ReattachLinks() {                                                                                  \
    CInst::ReattachLinks();                                                                                      \
    Class::OnInsert();                                                                                           \
  }                                                                                                              \
  void Class::RefreshLinks() {                                                                                   \
    CInst::RefreshLinks();                                                                                       \
    const TriggerId id = NewTriggerId();                                                                         \
    using namespace MidiDevicesPins::Out;                                                                        \
    for (int out : {kPortCount, kNames, kFreeFlags}) PortFireOutput(this, out, id);                                  \
  }                                                                                                              \
  int32_t Class::R2L_GetInt(TriggerId, int) { return m_list.Count(GetListenerEngine()); }                        \
  StringArray* Class::R2L_GetStringArray(TriggerId, int i) {                                                     \
    return i == MidiDevicesPins::Out::kNames ? m_list.Names() : nullptr;                                         \
  }                                                                                                              \
  IntArray* Class::R2L_GetIntArray(TriggerId, int i) {                                                           \
    return i == MidiDevicesPins::Out::kFreeFlags ? m_list.Flags() : nullptr;                                     \
  }                                                                                                              \
  void Class::OnMidiPortsChanged() {                                                                             \
    if (IsEngineClosing()) return;                                                                               \
    if (m_list.Refresh(GetListenerEngine())) PortFireOutput(this, MidiDevicesPins::Out::kFreeFlags, NewTriggerId()); \
  }

// The first number is the string resource of the type name, the second that of the help text.
TW_MIDI_DEVICE_LIST(CInstMidiInDevices, IMidiInputListener, 23440, 23439)
TW_MIDI_DEVICE_LIST(CInstMidiOutDevices, IMidiOutputListener, 23446, 23445)
#undef TW_MIDI_DEVICE_LIST

// --- Port by index --------------------------------------------------------------------------------

int SMidiInPortTable::Count(IEngineMidiPorts& ports) { return ports.GetInputCount(); }
// These forwards give both directions the same static interface, so the template below picks input
// or output at compile time.
bool SMidiInPortTable::Open(IEngineMidiPorts& ports, int port, Listener* listener) {
  return ports.OpenMidiInput(port, listener);
}
bool SMidiInPortTable::Detach(IEngineMidiPorts& ports, int port, Listener* listener) {
  return ports.DetachMidiInput(port, listener);
}
void SMidiInPortTable::Remove(IEngineMidiPorts& ports, Listener* listener) { ports.RemoveMidiInputListener(listener); }

int SMidiOutPortTable::Count(IEngineMidiPorts& ports) { return ports.GetOutputCount(); }
bool SMidiOutPortTable::Open(IEngineMidiPorts& ports, int port, Listener* listener) {
  return ports.OpenMidiOutput(port, listener);
}
bool SMidiOutPortTable::Detach(IEngineMidiPorts& ports, int port, Listener* listener) {
  return ports.DetachMidiOutput(port, listener);
}
void SMidiOutPortTable::Remove(IEngineMidiPorts& ports, Listener* listener) { ports.RemoveMidiOutputListener(listener); }

// Selecting -1 opens nothing and leaves the component without a port; the index input is first
// read when the queued relink runs. The virtual call made here reaches this class's own version,
// since no derived part exists yet.
template <class Table>
CInstMidiPortByIndex<Table>::CInstMidiPortByIndex(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      Table::Listener(synth), m_pEngine(synth) {
  SelectMidiPort(-1);
  Table::Listener::Register();
  QueueForRelink();
}

// The port is let go before the listener leaves the engine's list, the same order as in OnRemove.
template <class Table>
CInstMidiPortByIndex<Table>::~CInstMidiPortByIndex() {
  if (IEngineMidiPorts* ports = PortsOf(Engine())) Table::Remove(*ports, this);
  Table::Listener::Unregister();
}

// No port number is restored from the archive: the port comes from the index input when links are
// refreshed.
template <class Table>
void CInstMidiPortByIndex<Table>::LoadState(CArchive& ar, int version) {
  PortSkipFormerLayout(ar, version);
}

// Swaps the held port for another. With 3 ports, asking for 3 or -1 is out of range: m_port
// becomes -1 and only the current-port output fires. Asking for 1 when the engine refuses it also
// gives -1, but fires the failure output as well. So "no port wanted" and "port not available" can
// be told apart.
template <class Table>
void CInstMidiPortByIndex<Table>::SelectMidiPort(int port) {
  IEngineMidiPorts* table = PortsOf(Engine());
  if (!table) return;
  IEngineMidiPorts& ports = *table;
  // The old port goes first, so a refused request ends with no port at all and not with the
  // previous one. Asking for the port already held releases and opens it again.
  Table::Remove(ports, this);
  const TriggerId id = NewTriggerId();
  const bool inRange = port >= 0 && port < Table::Count(ports);
  const bool opened = inRange && Table::Open(ports, port, this);
  // Stored before the outputs fire, because a component reached by the trigger may read the port
  // back through R2L_GetInt at once.
  m_port = opened ? port : -1;
  PortFireOutput(this, Table::kCurrentPortOutput, id);
  if (inRange && !opened) PortFireOutput(this, Table::kFailureOutput, id);
}

template <class Table>
void CInstMidiPortByIndex<Table>::OnMidiPortFailed(int port) {
  IEngineMidiPorts* ports = PortsOf(Engine());
  // If the table reports that it detached nothing for this listener, the notice is ignored and the
  // held port number and outputs stay untouched.
  if (!ports || !Table::Detach(*ports, port, this)) return;
  m_port = -1;
  const TriggerId id = NewTriggerId();
  PortFireOutput(this, Table::kCurrentPortOutput, id);
  PortFireOutput(this, Table::kFailureOutput, id);
}

template <class Table>
void CInstMidiPortByIndex<Table>::OnInsert() {
  CInst::OnInsert();
  // Asks again for the port number left in m_port, which OnRemove does not clear. If the port has
  // been taken meanwhile, the number drops to -1 and the failure output fires.
  SelectMidiPort(m_port);
  Table::Listener::Register();
}

template <class Table>
void CInstMidiPortByIndex<Table>::OnRemove() {
  if (IEngineMidiPorts* ports = PortsOf(Engine())) Table::Remove(*ports, this);
  Table::Listener::Unregister();
  CInst::OnRemove();
}

template <class Table>
void CInstMidiPortByIndex<Table>::DetachLinks() {
  // Links going away tell the index input of a change; a component on its way out takes no port.
  m_detaching = true;
  // Without the flag, L2R_TriggerId would find the index input unlinked, select -1 and lose the
  // number that ReattachLinks needs to open the port again.
  CInst::DetachLinks();
  m_detaching = false;
  // This call is virtual, so CInstMidiInSelect also cancels its queued messages here.
  OnRemove();
}

template <class Table>
void CInstMidiPortByIndex<Table>::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
}

template <class Table>
int32_t CInstMidiPortByIndex<Table>::PullIndex(TriggerId id) {
  // An unlinked index input means -1, which SelectMidiPort takes as a request to hold no port.
  CConnectorIn* in = GetInput(Table::kIndexInput);
  return in && in->HasLinks() ? in->GetInt(id) : -1;
}

template <class Table>
void CInstMidiPortByIndex<Table>::RefreshLinks() {
  CInst::RefreshLinks();
  if (Engine()) SelectMidiPort(PullIndex(NewTriggerId()));
}

template <class Table>
void CInstMidiPortByIndex<Table>::L2R_TriggerId(TriggerId id, int i) {
  if (!m_detaching && i == Table::kIndexInput) SelectMidiPort(PullIndex(id));
}

// The output index is ignored: an integer read gives the held port, or -1 for none.
template <class Table>
int32_t CInstMidiPortByIndex<Table>::R2L_GetInt(TriggerId, int) {
  return m_port;
}

// The template's members are defined in this file only. The header declares both instantiations
// extern, so other files link to the ones made here.
template class CInstMidiPortByIndex<SMidiInPortTable>;
template class CInstMidiPortByIndex<SMidiOutPortTable>;

// Queued messages are tied to this component as their source, so they are cancelled before it goes
// away.
CInstMidiInSelect::~CInstMidiInSelect() { CancelMidiFromOutputs(GetEngineServices(Engine()), this); }

void CInstMidiInSelect::OnRemove() {
  CancelMidiFromOutputs(GetEngineServices(Engine()), this);
  CInstMidiPortByIndex::OnRemove();
}

void CInstMidiInSelect::OnMidiMessage(CMidiMessage* message) {
  // An incoming message is not fired at the output directly but queued with zero delay, and null
  // is skipped.
  if (message) PostMidiFromOutput(GetEngineServices(Engine()), this, MidiInSelectPins::Out::kMidi, *message, 0.0);
}

void CInstMidiOutSelect::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  IEngineMidiPorts* ports = PortsOf(Engine());
  // Messages are dropped while no port is held, and so is anything arriving at the index input.
  if (!ports || !message || i != MidiOutSelectPins::In::kMidi || GetCurrentPort() < 0) return;
  ports->SendMidiOutput(GetCurrentPort(), message);
}

// --- Selectors ------------------------------------------------------------------------------------

CMidiPortSelectorBase::CMidiPortSelectorBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool input)
    : CInstOptionSelector(typeId, synth, parent, x, y), m_pEngine(synth), m_direction{input} {
  // Several ports may be chosen together; the output selector sends to each chosen one.
  SetSingleMode(false);
  std::vector<CString> names;
  m_direction.Names(synth, names);
  // An option's position is also its port number in all table calls below. The list is filled here
  // once, so later port changes do not add or rename options.
  SetOptions(std::move(names));
}

bool CMidiPortSelectorBase::IsOptionDisabled(int32_t position) { return !m_direction.IsFree(Engine(), position); }

void CMidiPortSelectorBase::Select(int32_t position, int notify) {
  // The port is opened first and the option marked only if that worked, so a refused port leaves
  // the selection as it was.
  if (Engine() && OpenPort(position)) CInstOptionSelector::Select(position, notify);
}

// Runs in the reverse order of Select: the option is cleared first and the port closed after it.
// Without an engine the option is still cleared.
void CMidiPortSelectorBase::Deselect(int32_t position) {
  CInstOptionSelector::Deselect(position);
  if (Engine()) ClosePort(position);
}

// A choice made before (a loaded record, or a component inserted again) lets its port go and goes
// through the refusal query again, so it holds its port only when the port is really free now.
void CMidiPortSelectorBase::OnInsert() {
  CInstOptionSelector::OnInsert();
  // The chosen positions are gathered beforehand because the second loop changes the very
  // selection that IsSelected reads.
  std::vector<int32_t> chosen;
  for (int32_t p = 0; p < static_cast<int32_t>(GetOptions().size()); ++p)
    if (IsSelected(p)) chosen.push_back(p);
  for (int32_t p : chosen) {
    Deselect(p);
    ToggleOption(p);
  }
  RegisterListener();
}

// Leaves the selection untouched, which is how OnInsert finds the earlier choices. It calls pure
// virtual functions, so it has to run from the destructors of the derived classes: in this class's
// own destructor their overrides would no longer be reachable.
void CMidiPortSelectorBase::Leave() {
  if (Engine()) LetGoOfPorts();
  UnregisterListener();
}

void CMidiPortSelectorBase::OnRemove() {
  Leave();
  CInstOptionSelector::OnRemove();
}

void CMidiPortSelectorBase::DetachLinks() {
  CInstOptionSelector::DetachLinks();
  CMidiPortSelectorBase::OnRemove();
}

void CMidiPortSelectorBase::ReattachLinks() {
  CInstOptionSelector::ReattachLinks();
  CMidiPortSelectorBase::OnInsert();
}

// A port already chosen or not free is passed over, so a repeated notice does not open it twice.
void CMidiPortSelectorBase::TakePort(int port) {
  if (!IsSelected(port) && !IsOptionDisabled(port)) Select(port, 1);
}

void CMidiPortSelectorBase::LosePort(int port) {
  // Goes through Deselect, so the port is closed in the table as well as unmarked; a notice for a
  // port not chosen here does nothing.
  if (IsSelected(port)) Deselect(port);
}

void CMidiPortSelectorBase::PortsChanged() {
  // Only the display is refreshed, and not while the engine is closing. The option list and the
  // selection are not rebuilt.
  if (!IsEngineClosing()) RefreshInSchematic();
}

CInstMidiInputSelector::CInstMidiInputSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CMidiPortSelectorBase(typeId, synth, parent, x, y, true), IMidiInputListener(synth) {
  SetThemeBase(289);
  // Called here and not in the base constructor, because it needs OpenPort and RegisterListener,
  // which exist only once this class is being constructed.
  CInstMidiInputSelector::OnInsert();
}

CInstMidiInputSelector::~CInstMidiInputSelector() {
  // Pending messages are cancelled as well as the ports released, since they name this component
  // as their source.
  CancelMidiFromOutputs(GetEngineServices(Engine()), this);
  Leave();
}

bool CInstMidiInputSelector::OpenPort(int port) {
  IEngineMidiPorts* ports = PortsOf(Engine());
  // Without a port table this gives false, so Select marks nothing.
  return ports && ports->OpenMidiInput(port, this);
}
void CInstMidiInputSelector::ClosePort(int port) {
  if (IEngineMidiPorts* ports = PortsOf(Engine())) ports->DetachMidiInput(port, this);
}
void CInstMidiInputSelector::LetGoOfPorts() {
  if (IEngineMidiPorts* ports = PortsOf(Engine())) ports->RemoveMidiInputListener(this);
}

void CInstMidiInputSelector::OnMidiMessage(CMidiMessage* message) {
  if (message) PostMidiFromOutput(GetEngineServices(Engine()), this, MidiInputSelectorPins::Out::kMidi, *message, 0.0);
}

CInstMidiOutputSelector::CInstMidiOutputSelector(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CMidiPortSelectorBase(typeId, synth, parent, x, y, false), IMidiOutputListener(synth) {
  SetThemeBase(299);
  SetRoundedAtRight(false);
  // Also registers the listener, as the last step of the base's OnInsert.
  CInstMidiOutputSelector::OnInsert();
}

// Messages go straight to the ports and none are queued from here, so there is nothing to cancel.
CInstMidiOutputSelector::~CInstMidiOutputSelector() { Leave(); }

bool CInstMidiOutputSelector::OpenPort(int port) {
  IEngineMidiPorts* ports = PortsOf(Engine());
  return ports && ports->OpenMidiOutput(port, this);
}
void CInstMidiOutputSelector::ClosePort(int port) {
  if (IEngineMidiPorts* ports = PortsOf(Engine())) ports->DetachMidiOutput(port, this);
}
void CInstMidiOutputSelector::LetGoOfPorts() {
  if (IEngineMidiPorts* ports = PortsOf(Engine())) ports->RemoveMidiOutputListener(this);
}

void CInstMidiOutputSelector::L2R_TriggerId2(TriggerId, CMidiMessage* message, int i) {
  IEngineMidiPorts* ports = PortsOf(Engine());
  if (!ports || !message || i != MidiOutputSelectorPins::In::kMidi) return;
  // Sends the message to the chosen ports in ascending order: with options 0 and 2 chosen, port 0
  // gets it first, then port 2. With none chosen it is dropped.
  for (int32_t port = 0; port < static_cast<int32_t>(GetOptions().size()); ++port)
    if (IsSelected(port)) ports->SendMidiOutput(port, message);
}
