#include "catalogue/retired/InstDeprecated.h"

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/RetiredPrimitives.h"
#include "engine/EngineServices.h"
#include "platform/mfc/CArchive.h"

namespace {

// The type of the FFT component whose trigger input the replacement of 178 fires after loading.
constexpr int kFftType = 1195;
constexpr int kFftTriggerInput = 2;

}  // namespace

CInstDeprecated::CInstDeprecated(int retiredId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstCustom(1, synth, parent, x, y), m_retiredTypeId(static_cast<int16_t>(retiredId)) {
  LoadFromModuleResource(GetRetiredModuleResourceId(m_retiredTypeId));
  // The position stored in the built-in module does not count.
  SetPosition(static_cast<uint16_t>(x), static_cast<uint16_t>(y));
  if (RetiredPrimitiveNeedsRelink(m_retiredTypeId)) QueueForRelink();
}

CInstDeprecated::~CInstDeprecated() = default;

void CInstDeprecated::Load(CArchive& ar, int version) {
  // A cancelled load reads nothing more (the contents reader stops right after this record).
  IEngineServices* engine = GetEngine();
  if (engine && engine->IsSaveCancelled()) return;
  // The retired primitive stored the common component record; an empty stored label keeps the
  // built-in module's label.
  const CString builtInLabel = GetLabel();
  CInst::Load(ar, version);
  if (GetLabel().IsEmpty()) SetLabel(builtInLabel);
  LoadRetiredPrimitiveState(ar, m_retiredTypeId, version, [this, &ar, version](int componentType) {
    CInst* reader = FindChildByTypeRecursive(componentType);
    if (!reader) return false;
    reader->LoadState(ar, version);
    return true;
  });
}

void CInstDeprecated::RefreshLinks() {
  // Only the replacement of 178 has work here in this build: it fires its FFT component once the
  // schematic is loaded. The replacement of 146 sizes its front panel from the area on its input 1,
  // but neither the front-panel class nor that built-in module is part of this build, so a
  // retired 146 fails to load before it gets here.
  if (m_retiredTypeId != 178) return;
  CInst* fft = FindChildByTypeRecursive(kFftType);
  if (fft && fft->GetInputCount() > kFftTriggerInput) fft->L2R_TriggerId(NewTriggerId(), kFftTriggerInput);
}

void RegisterRetiredPrimitives() {
  RegisterPrimitiveClasses({{"CInstDeprecated", &MakePrimitive<CInstDeprecated>}});
}
