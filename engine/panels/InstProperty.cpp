/*
 * Gives a schematic component a property mode backed by a CPropertyItems object, which in turn can
 * hold a separately loaded module. The items are created on first need, by loading or by switching
 * the mode on, and outlive switching it off. Inserting, removing or toggling a component that
 * holds a module makes the wireless outputs with the properties label in its parent update their
 * receivers. The rest walks module trees to create or delete such modules, and answers wireless
 * searches through two hook objects that InstallPropertyHooks has to register first.
 */
#include "engine/panels/InstProperty.h"

#include "catalogue/ConnectorDataType.h"
#include "catalogue/GraphicsObj.h"
#include "catalogue/PrimitiveParts.h"
#include "catalogue/PrimitiveSymbol.h"
#include "engine/core/EngineServices.h"
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/moduletypes/ModulePropertyHooks.h"
#include "engine/modules/ModuleWireless.h"
#include "engine/panels/PropertyItems.h"
#include "engine/moduletypes/WirelessTypes.h"
#include "engine/component/RuntimeContext.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/Exceptions.h"

CInstProperty::CInstProperty(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {}

// The component owns its items; they are released here and nowhere else in the class.
CInstProperty::~CInstProperty() { delete m_pItems; }

bool CInstProperty::HoldsModule() const { return m_pItems && m_pItems->GetModule(); }

// --- Stored state ---------------------------------------------------------------------------------

void CInstProperty::LoadState(CArchive& ar, int version) {
  uint8_t mode = 0;
  uint8_t hasItems = 0;
  ar >> mode >> hasItems;
  m_propertyMode = mode ? 1 : 0;
  // The second byte says whether item data follows, so without it nothing more may be read from
  // the archive.
  if (!hasItems) return;
  if (!m_pItems) CreatePropertyItems();
  m_pItems->Load(ar, version);
  AddToModuleNotifyList();
}

void CInstProperty::SaveState(CArchive& ar) {
  // The items are written whenever they exist, even with the mode off, so their data is kept for
  // the next time it is switched on. The byte order must match LoadState.
  ar << static_cast<uint8_t>(m_propertyMode ? 1 : 0) << static_cast<uint8_t>(m_pItems ? 1 : 0);
  if (m_pItems) m_pItems->Save(ar);
}

// --- Editor ---------------------------------------------------------------------------------------

void CInstProperty::DetachLinks() {
  CInst::DetachLinks();
  OnRemove();
  // The list entry depends on a module being held, and ReattachLinks puts it back under the same
  // condition.
  if (HoldsModule()) RemoveFromModuleNotifyList();
}

void CInstProperty::ReattachLinks() {
  CInst::ReattachLinks();
  OnInsert();
  if (HoldsModule()) AddToModuleNotifyList();
}

void CInstProperty::OnRemove() {
  CInst::OnRemove();
  if (GetEngine()) RefreshParentPropertiesOuts();
}

void CInstProperty::OnInsert() {
  CInst::OnInsert();
  if (GetEngine()) RefreshParentPropertiesOuts();
}

void CInstProperty::RefreshParentPropertiesOuts() {
  if (HoldsModule()) RefreshPropertiesOutsAround(this);
}

// Does nothing for a null component or one without a parent, since the search runs in the parent
// module.
void RefreshPropertiesOutsAround(CInst* component) {
  CInstCustom* parent = component ? component->GetParent() : nullptr;
  if (!parent) return;
  InstList outputs;
  parent->CollectWirelessOutsByName(nullptr, outputs, CT_View, kWirelessPropertiesLabel);
  for (CInst* output : outputs)
    if (output && output->IsWirelessOutput()) static_cast<CInstWirelessOut*>(output)->UpdateReceivers();
}

void CInstProperty::Draw(Gdiplus::Graphics* g, Gdiplus::PointF origin, float scale, const Gdiplus::RectF* clip) {
  if (CPrimitiveSymbol* symbol = GetSymbol()) {
    for (CGraphicsObj* part : symbol->m_parts) {
      // The cast gives null for parts of other kinds, which are skipped. The flag has to be set
      // before the base class draws the symbol.
      auto* element = dynamic_cast<CGOPrimitivePart*>(part);
      if (element && element->GetId() == GOID_StdPrimitiveBackground) {
        static_cast<CGOPrimitiveBackground*>(element)->SetPropertyMode(m_propertyMode != 0);
        break;
      }
    }
  }
  CInst::Draw(g, origin, scale, clip);
}

// --- Property mode --------------------------------------------------------------------------------

void CInstProperty::CreatePropertyItems() { m_pItems = new CPropertyItems(this); }

// Returns a module without a parent that the caller then owns, or null when loading throws either
// of the caught types; the partly loaded module is deleted in that case.
CInstCustom* LoadPropertyModule(CSynth* synth, int resourceId) {
  auto* module = new CInstCustom(1, synth, nullptr, 0, 0);
  try {
    module->LoadFromModuleResource(resourceId);
  } catch (const CTextException&) {
    delete module;
    return nullptr;
  } catch (const CException&) {
    delete module;
    return nullptr;
  }
  return module;
}

// A module that is already there counts as success and the resource id is then ignored. The items
// must exist beforehand, as they are not created here.
bool CInstProperty::BuildPropertyModule(int resourceId) {
  if (!m_pItems) return false;
  if (m_pItems->GetModule()) return true;
  CInstCustom* module = LoadPropertyModule(GetSynth(), resourceId);
  if (!module) return false;
  m_pItems->SetModule(module);
  return true;
}

// Switching on builds what is missing, triggers the items and joins the notify list; switching off
// only leaves the list, so items and module remain for the next switch.
void CInstProperty::TogglePropertyMode() {
  if (!m_propertyMode) {
    if (!m_pItems) CreatePropertyItems();
    if (!m_pItems->GetModule()) CreatePropertyModule();
    if (m_pItems->GetModule()) {
      m_pItems->L2R_TriggerId(NewTriggerId(), 1);
      AddToModuleNotifyList();
    }
  } else {
    RemoveFromModuleNotifyList();
  }
  // Flipped after the branches, which test the old mode. It changes even when no module could be
  // built, and the refresh below then does nothing.
  m_propertyMode = m_propertyMode ? 0 : 1;
  RefreshParentPropertiesOuts();
}

void CInstProperty::TriggerPropertyItems() {
  if (!m_pItems) return;
  // Runs two passes, with 0 and then 1 as the second argument, each under a trigger id of its own.
  m_pItems->L2R_TriggerId(NewTriggerId(), 0);
  m_pItems->L2R_TriggerId(NewTriggerId(), 1);
}

void CInstProperty::DeletePropertyModule() {
  // A pinned module stays: OpenPropertyModule and KeepPropertyOwner pin the ones that wireless
  // searches rely on.
  if (!m_pItems || m_pItems->IsPinned()) return;
  CInstCustom* module = m_pItems->GetModule();
  // Detached before the delete so that the items do not keep a pointer to a destroyed module.
  m_pItems->SetModule(nullptr);
  delete module;
}

// --- Module walks ---------------------------------------------------------------------------------

namespace {

// Sets the runtime context's property-module flag for its lifetime.
class PropertyBuildScope {
 public:
  explicit PropertyBuildScope(CInstCustom* module) {
    IEngineServices* engine = module->GetEngine();
    // Without an engine or a context the scope does nothing, and the destructor makes the same
    // test.
    m_context = engine ? engine->GetRuntimeContext() : nullptr;
    if (!m_context) return;
    // The earlier value is put back at the end, so an inner scope does not clear the flag while an
    // outer one is still active.
    m_previous = m_context->IsPropertyBuild();
    m_context->SetPropertyBuild(true);
  }
  ~PropertyBuildScope() {
    if (m_context) m_context->SetPropertyBuild(m_previous);
  }
  // A copy would restore the flag a second time when it is destroyed.
  PropertyBuildScope(const PropertyBuildScope&) = delete;
  PropertyBuildScope& operator=(const PropertyBuildScope&) = delete;

 private:
  CRuntimeContext* m_context = nullptr;
  bool m_previous = false;
};

void CreateModulesBelow(CInstCustom* module) {
  // Works on a copy of the child list, so the loop stays valid if building a module changes the
  // original.
  const std::vector<CInst*> children = module->GetContents()->GetChildren();
  for (CInst* child : children) {
    if (!child) continue;
    if (child->IsProperty()) {
      child->CreatePropertyModule();
    } else if (CInstCustom* inner = ModuleOrNull(child)) {
      // A module with its own properties panel ends the walk on that branch, and the property
      // components inside it are left alone.
      if (!inner->HasPropertiesPanel()) CreateModulesBelow(inner);
    }
  }
}

void DeleteModulesBelow(CInstCustom* module) {
  const std::vector<CInst*> children = module->GetContents()->GetChildren();
  for (CInst* child : children) {
    if (!child) continue;
    if (child->IsProperty()) {
      child->DeletePropertyModule();
    } else if (CInstCustom* inner = ModuleOrNull(child)) {
      // Stops at the same boundary as CreateModulesBelow, so both walks cover the same part of the
      // tree.
      if (!inner->HasPropertiesPanel()) DeleteModulesBelow(inner);
    }
  }
}

class PropertyHooks : public IModulePropertyHooks {
 public:
  void CreatePropertyModules(CInstCustom* module) override {
    if (!module) return;
    // Must be in place before the walk starts, so that the flag is set for each module built
    // during it.
    PropertyBuildScope scope(module);
    CreateModulesBelow(module);
  }
  void DeletePropertyModules(CInstCustom* module) override {
    if (module) DeleteModulesBelow(module);
  }
  void RefreshPropertiesWirelessOuts(CInstCustom* module) override {
    if (!module) return;
    // Looks at direct children only, unlike UpdateWirelessOutsRecursive, and picks outputs by
    // their label.
    const std::vector<CInst*> children = module->GetContents()->GetChildren();
    for (CInst* child : children) {
      CInstWirelessOut* output = WirelessOutputOrNull(child);
      if (output && output->GetLabel() == kWirelessPropertiesLabel) output->UpdateReceivers();
    }
    if (module->IsAutoPropertiesActive())
      if (CInstWirelessOut* output = module->GetAutoPropertiesWirelessOut()) output->UpdateReceivers();
  }
};

// The wireless searches enter the property module of a component in property mode.
class PropertyWirelessParts : public IModuleWirelessParts {
 public:
  // Returns just what has already been built and creates nothing; a component without items or
  // without a module gives null.
  CInstCustom* GetPropertyModule(CInst* inst) override {
    if (!inst || !inst->IsProperty()) return nullptr;
    CPropertyItems* items = inst->GetPropertyItems();
    return items ? items->GetModule() : nullptr;
  }
  CInstCustom* OpenPropertyModule(CInst* inst, bool create) override {
    if (!inst || !inst->IsProperty()) return nullptr;
    CPropertyItems* items = inst->GetPropertyItems();
    if (!items) return nullptr;
    if (!items->GetModule() && create) {
      inst->CreatePropertyModule();
      // Pinned only when the module was built by this call, which keeps DeletePropertyModule from
      // removing it. A module found ready keeps the pin state it had.
      if (items->GetModule()) items->SetPinned(true);
    }
    return items->GetModule();
  }
  // Goes from a property module back to the component that owns it, through the items held by its
  // in or out component. The first child of either kind decides: if it has no items the result is
  // null, even if a later child has some.
  CInst* KeepPropertyOwner(CInstCustom* module) override {
    if (!module) return nullptr;
    for (CInst* child : module->GetContents()->GetChildren()) {
      CPropertyItems* items = nullptr;
      if (auto* in = dynamic_cast<CInstAllInProp*>(child)) items = in->GetItems();
      else if (auto* out = dynamic_cast<CInstAllOutProp*>(child)) items = out->GetItems();
      else continue;
      if (!items) return nullptr;
      items->SetPinned(true);
      return items->GetOwner();
    }
    return nullptr;
  }
};

}  // namespace

void InstallPropertyHooks() {
  // The hooks are static because their addresses are handed out and must stay valid after this
  // function returns. Further calls change nothing.
  static PropertyHooks hooks;
  static PropertyWirelessParts parts;
  static bool installed = false;
  if (installed) return;
  installed = true;
  SetModulePropertyHooks(&hooks);
  SetModuleWirelessParts(&parts);
}

// Updates wireless outputs whatever their label and also enters modules that have a properties
// panel. Nested modules are finished before the module's own automatic outputs are updated.
void UpdateWirelessOutsRecursive(CInstCustom* module) {
  if (!module) return;
  const std::vector<CInst*> children = module->GetContents()->GetChildren();
  for (CInst* child : children) {
    if (CInstWirelessOut* output = WirelessOutputOrNull(child))
      output->UpdateReceivers();
    else if (CInstCustom* inner = ModuleOrNull(child))
      UpdateWirelessOutsRecursive(inner);
  }
  if (module->IsAutoFrontPanelActive())
    if (CInstWirelessOut* output = module->GetAutoFrontPanelWirelessOut()) output->UpdateReceivers();
  if (module->IsAutoPropertiesActive())
    if (CInstWirelessOut* output = module->GetAutoPropertiesWirelessOut()) output->UpdateReceivers();
}
