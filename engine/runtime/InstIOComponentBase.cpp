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
    : CInst(typeId, synth, parent, x, y) {
  RaiseCount(this);
  AddToModuleNotifyList();
}

void CInstIOComponentTickerBase::OnRemove() {
  CInst::OnRemove();
  LowerCount(this);
}

void CInstIOComponentTickerBase::OnInsert() {
  CInst::OnInsert();
  RaiseCount(this);
}

void CInstIOComponentTickerBase::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  RemoveFromModuleNotifyList();
}

void CInstIOComponentTickerBase::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  AddToModuleNotifyList();
}
