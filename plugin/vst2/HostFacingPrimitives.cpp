/*
 * Connects schematic components to host state in both directions. Values are pulled: a trigger
 * leaving an output tells the linked components to ask again, and the R2L getters then read the
 * current host or engine state instead of a stored copy. Host information reaches its components
 * through one process-wide list and observer, while the editor and play-state components register
 * as listeners with their own engine. Play-state changes are only flagged when they are reported
 * and fire on the next tick. Registration at the end makes the classes available to the factory by
 * name.
 */
#include "plugin/vst2/HostFacingPrimitives.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/component/RuntimeContext.h"
#include "engine/synth/Synth.h"
#include "platform/mfc/Locks.h"
#include "plugin/vst2/HostInfo.h"

namespace {

// An output index without a connector is skipped silently.
void Fire(CInst* inst, int output, TriggerId id) {
  if (CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(output))) out->Trigger(id);
}

// The live host-information components, in creation order.
std::recursive_mutex& HostInfoLock() {
  // Recursive because FireAll keeps it locked while outputs fire: a component inserted or removed
  // by such a trigger on the same thread locks it again.
  static std::recursive_mutex lock;
  return lock;
}
std::vector<CInstVstHostInfo*>& HostInfoComponents() {
  static std::vector<CInstVstHostInfo*> list;
  return list;
}

void RemoveHostInfo(CInstVstHostInfo* inst) {
  std::lock_guard<std::recursive_mutex> guard(HostInfoLock());
  auto& list = HostInfoComponents();
  // Erasing a component that is not listed does nothing, so OnRemove followed by the destructor is
  // fine.
  list.erase(std::remove(list.begin(), list.end(), inst), list.end());
}


template <typename T>
CInst* Make(int typeId, CSynth* engine, CInstCustom* parent, int x, int y) {
  // The factory passes plain ints, narrowed here to the 16-bit type id and position the
  // constructors take.
  return new T(static_cast<uint16_t>(typeId), engine, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y));
}

}  // namespace

uint64_t MonotonicMilliseconds() {
  using namespace std::chrono;
  // The steady clock is not moved by changes of the system time, so differences between two
  // readings stay meaningful.
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// --- Delay compensation ----------------------------------------------------------------------

int32_t CInstVSTDelayCompensation::GetDelay() {
  // Before the first trigger the input is read again on each call, so m_delay follows an input
  // that has not announced itself yet. After a trigger the stored value is returned without a
  // read.
  if (!m_delayKnown) {
    CConnectorIn* in = GetInput(DelayCompensationPins::In::kDelay);
    m_delay = in ? in->GetInt(NewTriggerId()) : 0;
  }
  return m_delay;
}

void CInstVSTDelayCompensation::L2R_TriggerId(TriggerId id, int) {
  CConnectorIn* in = GetInput(DelayCompensationPins::In::kDelay);
  m_delay = in ? in->GetInt(id) : 0;
  m_delayKnown = true;
  // The delay is stored in every run mode, but only an exported plug-in hands it on to the engine
  // as the host's initial delay.
  if (!IsExportedRunTime()) return;
  if (CSynth* engine = GetSynth()) engine->SetHostInitialDelay(m_delay);
}

// --- Host information ------------------------------------------------------------------------

CInstVstHostInfo::CInstVstHostInfo(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInst(typeId, synth, parent, x, y) {
  {
    std::lock_guard<std::recursive_mutex> guard(HostInfoLock());
    HostInfoComponents().push_back(this);
  }
  AddToModuleNotifyList();
  // Each construction sets the same static function, so however many components exist there is one
  // observer and FireAll runs once per change.
  SetHostInfoObserver(&CInstVstHostInfo::FireAll);
}

CInstVstHostInfo::~CInstVstHostInfo() {
  RemoveHostInfo(this);
  RemoveFromModuleNotifyList();
}

void CInstVstHostInfo::OnInsert() {
  // Listed once, so that a component inserted again is not fired twice per host change.
  std::lock_guard<std::recursive_mutex> guard(HostInfoLock());
  auto& list = HostInfoComponents();
  if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void CInstVstHostInfo::OnRemove() { RemoveHostInfo(this); }

void CInstVstHostInfo::FireAll() {
  std::lock_guard<std::recursive_mutex> guard(HostInfoLock());
  // A copy is walked because an insert or removal during a trigger changes the shared list and
  // would invalidate its iterators.
  const std::vector<CInstVstHostInfo*> list = HostInfoComponents();
  for (CInstVstHostInfo* inst : list) {
    const TriggerId id = inst->NewTriggerId();
    for (int o = 0; o < 3; ++o) Fire(inst, o, id);
  }
}

// Once the host is known its values win, even when they are empty texts; until then the input of
// the matching meaning is passed through, or an empty text if that input is missing.
CString CInstVstHostInfo::R2L_GetString(TriggerId id, int i) {
  namespace In = HostInfoPins::In;
  namespace Out = HostInfoPins::Out;
  const HostInfoValues host = GetHostInfo();
  if (i == Out::kVendor)
    return host.known ? host.vendor : (GetInput(In::kVendor) ? GetInput(In::kVendor)->GetString(id) : CString());
  if (i == Out::kProduct)
    return host.known ? host.product : (GetInput(In::kProduct) ? GetInput(In::kProduct)->GetString(id) : CString());
  return CString();
}

int32_t CInstVstHostInfo::R2L_GetInt(TriggerId id, int i) {
  namespace In = HostInfoPins::In;
  if (i != HostInfoPins::Out::kVersion) return 0;
  const HostInfoValues host = GetHostInfo();
  return host.known ? host.vendorVersion : (GetInput(In::kVersion) ? GetInput(In::kVersion)->GetInt(id) : 0);
}

// With a known host the outputs no longer depend on the inputs, so their triggers stop here.
void CInstVstHostInfo::L2R_TriggerId(TriggerId id, int i) {
  // A trigger on an input passes on through the output of the same index.
  if (GetHostInfo().known || i < HostInfoPins::In::kVendor || i > HostInfoPins::In::kVersion) return;
  Fire(this, i, id);
}

// --- Editor open -----------------------------------------------------------------------------

CInstVSTEditorOpen::CInstVSTEditorOpen(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInst(typeId, synth, parent, x, y) {
  // Registers at construction too; the destructor calls OnRemove in turn, so the engine does not
  // keep a pointer to a destroyed component.
  OnInsert();
  AddToModuleNotifyList();
}

CInstVSTEditorOpen::~CInstVSTEditorOpen() {
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstVSTEditorOpen::OnInsert() {
  if (CSynth* engine = GetSynth()) engine->AddEditorStateListener(this);
}

void CInstVSTEditorOpen::OnRemove() {
  if (CSynth* engine = GetSynth()) engine->RemoveEditorStateListener(this);
}

bool CInstVSTEditorOpen::R2L_GetBoolean(TriggerId, int) {
  CSynth* engine = GetSynth();
  return engine && engine->IsEditorOpen();
}

void SetEditorOpen(CSynth* engine, bool open) {
  if (engine) engine->SetEditorOpen(open);
}

// --- Host is playing -------------------------------------------------------------------------

CInstIsPlayingBool::CInstIsPlayingBool(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInstTicker10(typeId, synth, parent, x, y) {
  JoinPlayState();
}

CInstIsPlayingBool::~CInstIsPlayingBool() { LeavePlayState(); }

// m_joined keeps the listener registered at most once, although the constructor, OnInsert and
// ReattachLinks all come here. Without an engine it stays false, so a later call can still join.
void CInstIsPlayingBool::JoinPlayState() {
  CSynth* engine = CInst::GetSynth();
  if (m_joined || !engine) return;
  engine->GetRuntimeContext()->AddPlayStateListener(this);
  m_joined = true;
}

void CInstIsPlayingBool::LeavePlayState() {
  CSynth* engine = CInst::GetSynth();
  if (!m_joined || !engine) return;
  engine->GetRuntimeContext()->RemovePlayStateListener(this);
  m_joined = false;
}

void CInstIsPlayingBool::OnInsert() {
  JoinPlayState();
  CInstTicker10::OnInsert();
}

void CInstIsPlayingBool::OnRemove() {
  LeavePlayState();
  CInstTicker10::OnRemove();
}

// Leaves before the links are detached and, in ReattachLinks, joins after they are back, so the
// play-state list does not reach this component while its links are off.
void CInstIsPlayingBool::DetachLinks() {
  LeavePlayState();
  CInstTicker10::DetachLinks();
}

void CInstIsPlayingBool::ReattachLinks() {
  CInstTicker10::ReattachLinks();
  JoinPlayState();
}

bool CInstIsPlayingBool::R2L_GetBoolean(TriggerId, int) {
  CSynth* engine = CInst::GetSynth();
  return engine && engine->GetRuntimeContext()->IsHostPlaying();
}

// Several changes between two ticks fire once, and the linked components then read the state
// current at that time, not each step between.
void CInstIsPlayingBool::OnTick() {
  CSynth* engine = CInst::GetSynth();
  // Taken before the output fires: a change the host reports meanwhile fires on the next tick.
  if (!engine || !m_changePending.exchange(false)) return;
  Fire(this, IsPlayingPins::Out::kPlaying, NewTriggerId());
  // The state is read anew after the trigger; a stop seen here starts the 100 ms in which
  // OnAllSoundOff stays quiet.
  if (!engine->GetRuntimeContext()->IsHostPlaying()) m_lastStopTime = MonotonicMilliseconds();
}

void CInstIsPlayingBool::OnAllSoundOff() {
  if (!CInst::GetSynth()) return;
  // With a stop recorded at 5000, an all-sound-off at 5080 or 5100 is dropped and one at 5101
  // fires.
  if (MonotonicMilliseconds() > m_lastStopTime + 100) Fire(this, IsPlayingPins::Out::kAllSoundOff, NewTriggerId());
}

// --- Registration ----------------------------------------------------------------------------

void RegisterHostFacingPrimitives() {
  // The two numbers are the input and output counts, each written as the last pin index plus one;
  // a pin added after the last one must be used here instead.
  RegisterPrimitiveClasses({
      {"CInstVSTDelayCompensation", &Make<CInstVSTDelayCompensation>, DelayCompensationPins::In::kDelay + 1, 0},
      {"CInstIsPlayingBool", &Make<CInstIsPlayingBool>, 0, IsPlayingPins::Out::kAllSoundOff + 1},
      {"CInstVSTEditorOpen", &Make<CInstVSTEditorOpen>, 0, EditorOpenPins::Out::kOpen + 1},
      {"CInstVstHostInfo", &Make<CInstVstHostInfo>, HostInfoPins::In::kVersion + 1, HostInfoPins::Out::kVersion + 1},
  });
}
