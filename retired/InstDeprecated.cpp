#include "retired/InstDeprecated.h"

#include <mutex>
#include <set>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitivePins.h"
#include "catalogue/RetiredPrimitives.h"
#include "engine/component/ConnectorIn.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/modules/SchematicContents.h"
#include "platform/base/DebugOutput.h"
#include "platform/mfc/CArchive.h"

namespace {

// The type of the FFT component whose trigger input the replacement of 178 fires after loading.
constexpr int kFftType = 1195;
// The replacement of 146 sizes its front panel from the area linked to its area input.
constexpr int kFrontPanelType = 1191;

// Names a retired type on the debug output once per type and load, as placeholders are named.
void NoteRetiredTypeLoaded(int retiredId, const CString& label) {
  static std::mutex mutex;
  static unsigned noted = 0;
  static std::set<int> types;
  std::lock_guard<std::mutex> lock(mutex);
  if (noted != GetSchematicLoadNumber()) {
    noted = GetSchematicLoadNumber();
    types.clear();
  }
  if (!types.insert(retiredId).second) return;
  DebugOutput(FormatCLocale("Retired component type %d \"%s\" loads as built-in module %d\n", retiredId,
                            label.GetString(), GetRetiredModuleResourceId(retiredId)));
}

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
  NoteRetiredTypeLoaded(m_retiredTypeId, GetLabel());
  LoadRetiredPrimitiveState(ar, m_retiredTypeId, version, [this, &ar, version](int componentType) {
    CInst* reader = FindChildByTypeRecursive(componentType);
    if (!reader) return false;
    reader->LoadState(ar, version);
    return true;
  });
}

void CInstDeprecated::RefreshLinks() {
  if (m_retiredTypeId == 146) {
    const TriggerId id = NewTriggerId();
    constexpr int kArea = RetiredGuiPins::In::kArea;
    CConnectorIn* input = GetInputCount() > kArea ? GetInput(kArea) : nullptr;
    const AreaValue* area = input ? input->R2L_GetArea(id) : nullptr;
    auto* panel = dynamic_cast<CInstModuleGui*>(FindChildByTypeRecursive(kFrontPanelType));
    if (!area || !panel) return;
    // The panel box gets the frame margins around the area: two units each side, one top and bottom.
    panel->SetBoxSize(area->Width + 4.0f, area->Height + 2.0f);
    panel->ResizePanel(*area, true);
  } else if (m_retiredTypeId == 178) {
    CInst* fft = FindChildByTypeRecursive(kFftType);
    constexpr int kTransform = FourierPins::In::kTransform;
    if (fft && fft->GetInputCount() > kTransform) fft->L2R_TriggerId(NewTriggerId(), kTransform);
  }
}

void RegisterRetiredPrimitives() {
  RegisterPrimitiveClasses({{"CInstDeprecated", &MakePrimitive<CInstDeprecated>, kPinsVariable, kPinsVariable}});
}
