/*
 * Keeps the engine's count of I/O components, the module notify list and, for polled components,
 * the 10 ms ticker in step with a component's life in the schematic. Construction and insertion
 * enter a component, and removal takes it out. Detaching and reattaching links run the same
 * removal and insertion steps and also handle the notify list, which OnRemove and OnInsert here do
 * not touch.
 */
#include "engine/runtime/InstIOComponentBase.h"

#include "engine/core/EngineServices.h"

namespace {

void RaiseCount(CInst* inst) {
  if (IEngineServices* engine = inst->GetEngine()) engine->RaiseIOComponentCount();
}

void LowerCount(CInst* inst) {
  if (IEngineServices* engine = inst->GetEngine()) engine->LowerIOComponentCount();
}

}  // namespace

CInstIOComponentBase::CInstIOComponentBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x, uint16_t y)
    : CSyncInst(typeId, synth, parent, x, y) {
  RaiseCount(this);
  AddToModuleNotifyList();
}

void CInstIOComponentBase::OnRemove() {
  CInst::OnRemove();
  LowerCount(this);
}

void CInstIOComponentBase::OnInsert() {
  CInst::OnInsert();
  RaiseCount(this);
}

void CInstIOComponentBase::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstIOComponentBase::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}

CInstIOComponentTickerBase::CInstIOComponentTickerBase(uint16_t typeId, CSynth* synth, CInstCustom* parent, uint16_t x,
                                                       uint16_t y)
    : CInst(typeId, synth, parent, x, y), IWindowsTicker<10>(nullptr), IAboutToCloseListener(synth) {
  // The listener base got the constructor argument; when that gives no engine, the one CInst
  // reports is used, before Subscribe runs.
  if (!GetListenerEngine()) SetListenerEngine(CInst::GetSynth());
  RaiseCount(this);
  AddToModuleNotifyList();
  IAboutToCloseListener::Subscribe();
  JoinTicker();
}

CInstIOComponentTickerBase::~CInstIOComponentTickerBase() {
  LeaveTicker();
  IAboutToCloseListener::Unsubscribe();
  RemoveFromModuleNotifyList();
}

void CInstIOComponentTickerBase::JoinTicker() {
  CSynth* engine = CInst::GetSynth();
  // Subscribe does not look for duplicates, so m_ticking keeps the component in the list once.
  // Without an engine it stays out, and a later insertion tries again.
  if (!engine || m_ticking) return;
  if (!GetListenerEngine()) SetListenerEngine(engine);
  // Set before subscribing, since a tick picks the mutex to hold by the subscriber's engine.
  IWindowsTicker<10>::m_pSynth = engine;
  IWindowsTicker<10>::Central().Subscribe(this);
  m_ticking = true;
}

void CInstIOComponentTickerBase::LeaveTicker() {
  if (!m_ticking) return;
  IWindowsTicker<10>::Central().Unsubscribe(this);
  m_ticking = false;
}

void CInstIOComponentTickerBase::OnRemove() {
  CInst::OnRemove();
  LeaveTicker();
  LowerCount(this);
}

void CInstIOComponentTickerBase::OnInsert() {
  CInst::OnInsert();
  RaiseCount(this);
  JoinTicker();
}

void CInstIOComponentTickerBase::OnAboutToClose() { LeaveTicker(); }

void CInstIOComponentTickerBase::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  IAboutToCloseListener::Unsubscribe();
  RemoveFromModuleNotifyList();
}

void CInstIOComponentTickerBase::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  IAboutToCloseListener::Subscribe();
  AddToModuleNotifyList();
}
