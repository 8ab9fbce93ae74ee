// The module's wireless searches: the forward search of a wireless output's receivers, the
// reverse searches of the outputs that reach an input or share a key, the unlinked inputs of a
// tree, and the relink the editor runs after a wireless component or a module changed.
#include "engine/modules/ModuleWireless.h"

#include <algorithm>

#include "engine/modules/InstCustom.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/moduletypes/ModuleEngine.h"

CInstCustom* ModuleOrNull(CInst* inst) { return inst && inst->IsModule() ? static_cast<CInstCustom*>(inst) : nullptr; }

CInstWirelessOut* WirelessOutputOrNull(CInst* inst) {
  return inst && inst->IsWirelessOutput() ? static_cast<CInstWirelessOut*>(inst) : nullptr;
}

namespace {

IModuleWirelessParts g_moduleParts;  // automatic sets from the modules, no property modules
IModuleWirelessParts* g_parts = nullptr;

CInstWirelessIn* AsInput(CInst* inst) { return inst && inst->IsWirelessInput() ? static_cast<CInstWirelessIn*>(inst) : nullptr; }

bool IsUp(CInstWirelessOut* output) { return output->GetTypeId() == CInstWirelessOut::kUpTypeId; }

// The reverse searches walk the children backwards and insert at the front, so the result ends up
// in child order, ahead of whatever was found before.
void InsertFront(InstList& result, CInst* inst) { result.insert(result.begin(), inst); }

// True when the module has among its direct children a type-419 output with the output's key.
bool HasUpOutputWithKey(CInstCustom* module, CInstWirelessOut* output) {
  for (CInst* child : module->GetContents()->GetChildren()) {
    CInstWirelessOut* other = WirelessOutputOrNull(child);
    if (other && IsUp(other) && output->SameKey(other)) return true;
  }
  return false;
}

// The outputs of the active automatic sets in the order the searches visit them.
std::vector<CInstWirelessOut*> ActiveSetOutputs(CInstCustom* module) {
  // The front-panel output is visited before the properties output; a missing or inactive set adds
  // nothing, so the list holds no nulls.
  IModuleWirelessParts& parts = GetModuleWirelessParts();
  std::vector<CInstWirelessOut*> outputs;
  if (CInstWirelessOut* front = parts.GetActiveAutoFrontPanelWirelessOut(module)) outputs.push_back(front);
  if (CInstWirelessOut* properties = parts.GetActiveAutoPropertiesWirelessOut(module)) outputs.push_back(properties);
  return outputs;
}

}  // namespace

// Only the pointer is kept, so the caller still owns the object and must keep it alive while it is
// installed. Null brings back the built-in g_moduleParts, and handing the returned value back
// restores the earlier state.
IModuleWirelessParts* SetModuleWirelessParts(IModuleWirelessParts* parts) {
  IModuleWirelessParts* previous = g_parts;
  g_parts = parts;
  return previous;
}

IModuleWirelessParts& GetModuleWirelessParts() { return g_parts ? *g_parts : g_moduleParts; }

// --- Forward search --------------------------------------------------------------------------------

void CInstCustom::CollectWirelessReceivers(CInstWirelessOut* output) {
  // The search recurses depth first and hands every matching input to the output, so receivers are
  // found in child order. It is meant to start at the output's scope module; each deeper module
  // then decides for itself how far the search goes on.
  if (!output) return;
  // A type-419 output never feeds its own module or anything below it.
  if (IsUp(output) && output->GetParent() == this) return;
  IModuleWirelessParts& parts = GetModuleWirelessParts();
  const bool atScope = output->GetScopeModule() == this;
  const std::vector<CInst*>& children = m_pContents->GetChildren();
  bool descend = true;
  bool open = true;
  // Below the scope two flags steer the walk. descend falls when this module has a plain output of
  // the same key, or when its front-panel set input takes the output. open falls as well when a
  // child module holds a type-419 output of that key. Direct inputs are matched whatever the flags
  // say. Example: module M holds input a, a 401 output of the same key and a submodule with input
  // b; the outer output still reaches a, but not b.
  if (!atScope) {
    bool shadowed = false;
    for (CInst* child : children) {
      CInstWirelessOut* other = WirelessOutputOrNull(child);
      if (other && !IsUp(other) && output->SameKey(other)) shadowed = true;
    }
    for (CInstWirelessOut* setOutput : ActiveSetOutputs(this))
      if (output->SameKey(setOutput)) shadowed = true;
    descend = !shadowed;
    // The set input stands in front of the module's contents: once it has accepted the output, the
    // modules below are not entered.
    if (CInstWirelessIn* setInput = parts.GetActiveAutoFrontPanelWirelessIn(this))
      if (output->AddReceiverIfMatches(setInput)) descend = false;
    open = descend;
    // A 419 output in a child module has this module as its scope and so takes over the modules
    // here, all but its own.
    for (CInst* child : children) {
      CInstCustom* module = ModuleOrNull(child);
      if (open && module && HasUpOutputWithKey(module, output)) open = false;
    }
  }
  // Walk a copy: the walk only reads, but a property module may be created meanwhile.
  const std::vector<CInst*> walk = children;
  for (CInst* child : walk) {
    if (!atScope) {
      // At the scope module itself this step is skipped, because an output feeds only modules
      // below its scope and not the inputs beside it.
      if (CInstWirelessIn* input = AsInput(child)) {
        output->AddReceiverIfMatches(input);
        continue;
      }
    }
    CInstCustom* module = ModuleOrNull(child);
    if (atScope || open) {
      if (module) {
        module->CollectWirelessReceivers(output);
      } else if (child->IsProperty()) {
        if (CInstCustom* propertyModule = parts.GetPropertyModule(child)) propertyModule->CollectWirelessReceivers(output);
      }
    } else if (descend && module && HasUpOutputWithKey(module, output)) {
      module->CollectWirelessReceivers(output);
    }
  }
}

// --- Reverse searches --------------------------------------------------------------------------------

void CInstCustom::CollectUpWirelessOutsForInput(CInstWirelessIn* input, InstList& result, int altType,
                                                const CString& altLabel) {
  // Looks only at this module's direct children. The alternative key counts when altType is 0 or
  // more; a negative value switches it off.
  const std::vector<CInst*>& children = m_pContents->GetChildren();
  for (size_t k = children.size(); k-- > 0;) {
    CInstWirelessOut* output = WirelessOutputOrNull(children[k]);
    if (!output || !IsUp(output)) continue;
    if (output->Matches(input) || (altType >= 0 && output->MatchesKey(altType, altLabel))) InsertFront(result, output);
  }
}

void CInstCustom::CollectUpWirelessOutsByName(CInstWirelessOut* output, InstList& result, int altType,
                                              const CString& altLabel) {
  const std::vector<CInst*>& children = m_pContents->GetChildren();
  for (size_t k = children.size(); k-- > 0;) {
    CInstWirelessOut* other = WirelessOutputOrNull(children[k]);
    if (!other || !IsUp(other)) continue;
    if ((output && output->SameKey(other)) || (altType >= 0 && other->MatchesKey(altType, altLabel)))
      InsertFront(result, other);
  }
}

void CInstCustom::CollectWirelessOutsForInput(CInstWirelessIn* input, InstList& result, int altType,
                                              const CString& altLabel) {
  // Climbs from this module to the root without stopping at the first match, so the result runs
  // from the outermost level to the innermost. At each level it takes the outputs whose scope is
  // that level: plain ones among the children and 419 ones one module further down. Shadowing by
  // nearer outputs is not considered here, so the result is a list of candidates.
  for (CInstCustom* level = this; level; level = level->GetParent()) {
    const std::vector<CInst*>& children = level->GetContents()->GetChildren();
    for (size_t k = children.size(); k-- > 0;) {
      CInst* child = children[k];
      CInstWirelessOut* output = WirelessOutputOrNull(child);
      if (!output) {
        if (CInstCustom* module = ModuleOrNull(child)) module->CollectUpWirelessOutsForInput(input, result, altType, altLabel);
        continue;
      }
      // A 419 output lying directly in this level has the parent level as its scope and is picked
      // up there, through the ModuleOrNull branch.
      if (IsUp(output)) continue;
      const bool byAlternative = altType >= 0 && output->MatchesKey(altType, altLabel);
      // Without an input only the alternative key can select an output.
      if (input ? (input->Matches(output) || byAlternative) : byAlternative) InsertFront(result, output);
    }
    for (CInstWirelessOut* setOutput : ActiveSetOutputs(level)) {
      if (setOutput->Matches(input)) InsertFront(result, setOutput);
      if (altType >= 0 && setOutput->MatchesKey(altType, altLabel)) InsertFront(result, setOutput);
    }
  }
}

void CInstCustom::CollectWirelessOutsByName(CInstWirelessOut* output, InstList& result, int altType,
                                            const CString& altLabel) {
  // Unlike the search for an input, this one ends with the nearest level that yields anything. The
  // test runs between levels, so a level is always searched completely; a result that is not empty
  // on entry means no search at all.
  for (CInstCustom* level = this; level && result.empty(); level = level->GetParent()) {
    const std::vector<CInst*>& children = level->GetContents()->GetChildren();
    for (size_t k = children.size(); k-- > 0;) {
      CInst* child = children[k];
      CInstWirelessOut* other = WirelessOutputOrNull(child);
      if (!other) {
        if (CInstCustom* module = ModuleOrNull(child)) module->CollectUpWirelessOutsByName(output, result, altType, altLabel);
        continue;
      }
      if (IsUp(other)) continue;
      if ((output && output->SameKey(other)) || (altType >= 0 && other->MatchesKey(altType, altLabel)))
        InsertFront(result, other);
    }
    for (CInstWirelessOut* setOutput : ActiveSetOutputs(level)) {
      if (output && output->SameKey(setOutput)) InsertFront(result, setOutput);
      if (altType >= 0 && setOutput->MatchesKey(altType, altLabel)) InsertFront(result, setOutput);
    }
  }
}

// Recurses through child modules but not into property modules. Because each module's set input is
// inserted last and at the front, it precedes the inputs from that module's children.
void CInstCustom::CollectUnlinkedWirelessIns(InstList& result) {
  const std::vector<CInst*>& children = m_pContents->GetChildren();
  for (size_t k = children.size(); k-- > 0;) {
    CInst* child = children[k];
    if (CInstWirelessIn* input = AsInput(child)) {
      if (input->GetSources().empty()) InsertFront(result, input);
    } else if (CInstCustom* module = ModuleOrNull(child)) {
      module->CollectUnlinkedWirelessIns(result);
    }
  }
  CInstWirelessIn* setInput = GetModuleWirelessParts().GetActiveAutoFrontPanelWirelessIn(this);
  if (setInput && setInput->GetSources().empty()) InsertFront(result, setInput);
}

void CInstCustom::CollectUpWirelessOuts(InstList& result) {
  for (CInst* child : m_pContents->GetChildren()) {
    CInstWirelessOut* output = WirelessOutputOrNull(child);
    if (output && IsUp(output)) result.push_back(output);
  }
}

bool CInstCustom::HasUpWirelessOut() {
  for (CInst* child : m_pContents->GetChildren()) {
    CInstWirelessOut* output = WirelessOutputOrNull(child);
    if (output && IsUp(output)) return true;
  }
  return false;
}

// --- Relink ----------------------------------------------------------------------------------------------

namespace {

void UpdateEach(const InstList& outputs) {
  for (CInst* inst : outputs)
    if (CInstWirelessOut* output = WirelessOutputOrNull(inst)) output->UpdateReceivers();
}

}  // namespace

void CInstCustom::RelinkWireless(CInst* component, int altType, const CString& altLabel) {
  if (CInstWirelessOut* output = WirelessOutputOrNull(component)) {
    // The search starts one level above the output's own scope: at this module's parent for a
    // plain output, one further up for a 419. The outputs found there may lose receivers to this
    // one or win them back, so they are updated before it. Near the root there is no such level,
    // and only the output itself is updated.
    CInstCustom* scope = IsUp(output) ? (GetParent() ? GetParent()->GetParent() : nullptr) : GetParent();
    if (scope) {
      InstList found;
      scope->CollectWirelessOutsByName(output, found, altType, altLabel);
      UpdateEach(found);
    }
    output->UpdateReceivers();
    return;
  }
  if (CInstWirelessIn* input = AsInput(component)) {
    // An input in a module without parent has no module above it that could hold a feeding output,
    // so its sources stay as they are.
    CInstCustom* parent = GetParent();
    if (!parent) return;
    InstList found;
    parent->CollectWirelessOutsForInput(input, found, altType, altLabel);
    // The sources are gathered in a separate list first, because RemoveSource changes the input's
    // own list during the loop.
    InstList sources;
    input->AppendSources(sources);
    // Sources that the search no longer finds are dropped before the remaining candidates
    // recompute their receivers.
    for (CInst* source : sources)
      if (std::find(found.begin(), found.end(), source) == found.end()) input->RemoveSource(WirelessOutputOrNull(source));
    UpdateEach(found);
    return;
  }
  // For a module, only inputs that have no source yet are looked at; inputs already linked keep
  // their sources here. The outputs are searched from this module upwards.
  if (CInstCustom* module = ModuleOrNull(component)) {
    InstList unlinked;
    module->CollectUnlinkedWirelessIns(unlinked);
    InstList found;
    for (CInst* inst : unlinked) {
      CollectWirelessOutsForInput(AsInput(inst), found, 0, CString());
      UpdateEach(found);
    }
    // The module's own 419 outputs feed modules outside it, which the pass over its unlinked
    // inputs does not cover, so each is relinked as a component of its own.
    InstList upOutputs;
    module->CollectUpWirelessOuts(upOutputs);
    for (CInst* upOutput : upOutputs) RelinkWireless(upOutput, 0, CString());
  }
}
