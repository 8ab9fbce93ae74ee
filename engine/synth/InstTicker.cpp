#include "engine/synth/InstTicker.h"

#include "catalogue/PrimitivePins.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorOut.h"
#include "engine/synth/Synth.h"
#include "platform/base/StringTable.h"

std::atomic<bool> MidiInputActive{false};

template <int N>
CInstTickerBase<N>::CInstTickerBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y,
                                    bool onDemand)
    : CInst(typeId, synth, parent, x, y), IWindowsTicker<N>(nullptr), IAboutToCloseListener(synth),
      m_onDemand(onDemand) {
  // Bound to the engine it was made for, else to the one its parent module belongs to.
  if (!GetListenerEngine()) SetListenerEngine(CInst::GetSynth());
  AddToModuleNotifyList();
  IAboutToCloseListener::Subscribe();
  if (CSynth* engine = CInst::GetSynth()) {
    IWindowsTicker<N>::m_pSynth = engine;
    Join();
  }
}

template <int N>
CInstTickerBase<N>::~CInstTickerBase() {
  Leave();
  IAboutToCloseListener::Unsubscribe();
  RemoveFromModuleNotifyList();
}

// Joining and leaving the central ticker: at once for a ticker that ticks while in a schematic;
// for one on demand, placing it only allows TickFromNow to join.
template <int N>
void CInstTickerBase<N>::Join() {
  if (!m_onDemand) {
    IWindowsTicker<N>::Central().Subscribe(this);
    return;
  }
  std::lock_guard<std::mutex> hold(m_tickMutex);
  m_placed = true;
}

template <int N>
void CInstTickerBase<N>::Leave() {
  if (!m_onDemand) {
    IWindowsTicker<N>::Central().Unsubscribe(this);
    return;
  }
  std::lock_guard<std::mutex> hold(m_tickMutex);
  m_placed = false;
  if (m_joined) IWindowsTicker<N>::Central().Unsubscribe(this);
  m_joined = false;
}

template <int N>
void CInstTickerBase<N>::TickFromNow() {
  std::lock_guard<std::mutex> hold(m_tickMutex);
  if (!m_onDemand || !m_placed || m_joined) return;
  IWindowsTicker<N>::Central().Subscribe(this);
  m_joined = true;
}

template <int N>
void CInstTickerBase<N>::StopTicking() {
  std::lock_guard<std::mutex> hold(m_tickMutex);
  if (!m_onDemand || !m_joined) return;
  IWindowsTicker<N>::Central().Unsubscribe(this);
  m_joined = false;
}

template <int N>
void CInstTickerBase<N>::DetachLinks() {
  CInstTickerBase<N>::OnRemove();
  IAboutToCloseListener::Unsubscribe();
  RemoveFromModuleNotifyList();
  CInst::DetachLinks();
}

template <int N>
void CInstTickerBase<N>::ReattachLinks() {
  CInst::ReattachLinks();
  CInstTickerBase<N>::OnInsert();
  IAboutToCloseListener::Subscribe();
  AddToModuleNotifyList();
}

template <int N>
void CInstTickerBase<N>::OnRemove() {
  Leave();
}

template <int N>
void CInstTickerBase<N>::OnInsert() {
  if (CSynth* engine = CInst::GetSynth()) {
    if (!GetListenerEngine()) SetListenerEngine(engine);
    IWindowsTicker<N>::m_pSynth = engine;
    Join();
  }
}

template <int N>
void CInstTickerBase<N>::OnTick() {
  if (CConnectorOut* out = GetOutputAt(TickerPins::Out::kTick)) out->Trigger(NewTriggerId());
}

template <int N>
void CInstTickerBase<N>::OnAboutToClose() {
  Leave();
}

template class CInstTickerBase<10>;
template class CInstTickerBase<25>;
template class CInstTickerBase<40>;

namespace {

// A deferred redraw shows in the editor and the first run time always, in a plug-in only while its
// editor is open.
bool DeferredRedrawShows(CSynth* engine) {
  return engine && !engine->IsSuspended() &&
         (RunMode == ERunMode::Editor || RunMode == ERunMode::RunTime1 || engine->IsEditorOpen());
}

}  // namespace

void CInstDrawRedraw::RequestRedraw() {
  CSynth* engine = CInst::GetSynth();
  if (!engine || engine->IsSuspended()) {
    m_pending = false;
    return;
  }
  if (!MidiInputActive.load()) {
    m_pending = false;
    Redraw();
    return;
  }
  // A closed editor shows nothing at the tick either (its next open draws everything).
  if (!DeferredRedrawShows(engine)) {
    m_pending = false;
    return;
  }
  m_pending = true;
  TickFromNow();
}

void CInstDrawRedraw::OnTick() {
  // Left before the pending flag is read: a request from now on joins again.
  StopTicking();
  if (!m_pending.exchange(false)) return;
  if (DeferredRedrawShows(CInst::GetSynth())) Redraw();
}
