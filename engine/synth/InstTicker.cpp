#include "engine/synth/InstTicker.h"

#include "catalogue/PrimitivePins.h"
#include "engine/core/RunMode.h"
#include "engine/component/ConnectorOut.h"
#include "engine/synth/Synth.h"
#include "platform/base/StringTable.h"

std::atomic<bool> MidiInputActive{false};

template <int N>
CInstTickerBase<N>::CInstTickerBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CInst(typeId, synth, parent, x, y), IWindowsTicker<N>(nullptr), IAboutToCloseListener(synth) {
  // Bound to the engine it was made for, else to the one its parent module belongs to.
  if (!GetListenerEngine()) SetListenerEngine(CInst::GetSynth());
  AddToModuleNotifyList();
  IAboutToCloseListener::Subscribe();
  if (CSynth* engine = CInst::GetSynth()) {
    IWindowsTicker<N>::m_pSynth = engine;
    IWindowsTicker<N>::Central().Subscribe(this);
  }
}

template <int N>
CInstTickerBase<N>::~CInstTickerBase() {
  IWindowsTicker<N>::Central().Unsubscribe(this);
  IAboutToCloseListener::Unsubscribe();
  RemoveFromModuleNotifyList();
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
  IWindowsTicker<N>::Central().Unsubscribe(this);
}

template <int N>
void CInstTickerBase<N>::OnInsert() {
  if (CSynth* engine = CInst::GetSynth()) {
    if (!GetListenerEngine()) SetListenerEngine(engine);
    IWindowsTicker<N>::m_pSynth = engine;
    IWindowsTicker<N>::Central().Subscribe(this);
  }
}

template <int N>
void CInstTickerBase<N>::OnTick() {
  if (CConnectorOut* out = GetOutputAt(TickerPins::Out::kTick)) out->Trigger(NewTriggerId());
}

template <int N>
void CInstTickerBase<N>::OnAboutToClose() {
  IWindowsTicker<N>::Central().Unsubscribe(this);
}

template class CInstTickerBase<10>;
template class CInstTickerBase<25>;
template class CInstTickerBase<40>;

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
  m_pending = true;
}

void CInstDrawRedraw::OnTick() {
  if (!m_pending) return;
  CSynth* engine = CInst::GetSynth();
  if (engine && !engine->IsSuspended() && (RunMode == ERunMode::Editor || RunMode == ERunMode::RunTime1 || engine->IsEditorOpen())) Redraw();
  m_pending = false;
}
