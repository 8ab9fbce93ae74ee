// Index paths of components below a module: building one (innermost first), resolving one and
// finding a component's counterpart in a synchronised copy.
#include "engine/modules/IndexPath.h"

#include "engine/modules/InstCustom.h"
#include "engine/modules/ModuleWireless.h"
#include "engine/moduletypes/ModuleEngine.h"

namespace {

bool ExportSaving(CInst* root) {
  if (!root) return false;
  IModuleEngine* engine = GetModuleEngine(root->GetSynth());
  return engine && engine->IsPurgeOnSave();
}

// CanOpenModule is tested first because the cast to CInstCustom relies on it.
bool IsExcluded(CInst* child, bool skip) {
  return skip && child && child->CanOpenModule() && static_cast<CInstCustom*>(child)->IsPurgeable();
}

// Climbs from the component to the root, adding one index per level, so the innermost comes first.
// The root itself gives an empty path and true. After false the path may still hold the levels
// climbed so far.
bool BuildPath(CInst* root, CInst* inst, IndexPath& path, bool skip) {
  path.clear();
  if (!inst) return false;
  if (inst == root) return true;
  CInst* cur = inst;
  if (!cur->GetParent()) return false;
  IModuleWirelessParts& parts = GetModuleWirelessParts();
  for (;;) {
    CInstCustom* module = cur->GetParent();
    const std::vector<CInst*>& children = module->GetContents()->GetChildren();
    int skipped = 0;
    bool found = false;
    for (size_t i = 0; i < children.size(); ++i) {
      const bool excluded = IsExcluded(children[i], skip);
      if (children[i] == cur) {
        if (excluded) return false;
        // Indices count only the children that are kept: with child 0 excluded, child 2 gets index
        // 1.
        path.push_back(static_cast<int32_t>(i) - skipped);
        found = true;
        break;
      }
      if (excluded) ++skipped;
    }
    if (!found && module->CanOpenModule()) {
      // Parts of the automatic sets are numbered after the children that are written.
      int excludedAll = 0;
      // The loop above ran through all children without a match, but the total is counted afresh
      // here. With 5 children, 2 of them excluded, part 3 gets 5 - 2 + 3 = 6.
      for (CInst* child : children) excludedAll += IsExcluded(child, skip) ? 1 : 0;
      const int part = parts.FindAutoSetPart(module, cur);
      if (part >= 0) {
        path.push_back(static_cast<int32_t>(children.size()) - excludedAll + part);
        found = true;
      }
    }
    if (!found) return false;
    if (module == root) return true;
    cur = module;
    if (!cur->GetParent()) {
      // A module without a parent may be the one opened for a property; the climb then goes on
      // from the property that owns it.
      CInst* owner = parts.KeepPropertyOwner(module);
      if (owner) cur = owner;
    }
    if (!cur->GetParent()) return false;
  }
}

// One element decoded inside a module: a child, or a part of an active automatic set.
CInst* Decode(CInstCustom* module, int32_t e) {
  // The count takes in every child, so a path built with exclusions fits only a module in which
  // the excluded children are absent.
  const int count = module->GetContents()->GetChildCount();
  if (e < 0) return nullptr;
  if (e < count) return module->GetContents()->GetChildAt(e);
  if (e < count + IModuleWirelessParts::kAutoSetPartCount) return GetModuleWirelessParts().GetAutoSetPart(module, e - count);
  return nullptr;
}

}  // namespace

bool GetIndexPath(CInst* root, CInst* inst, IndexPath& path) { return BuildPath(root, inst, path, ExportSaving(root)); }

bool GetFullIndexPath(CInst* root, CInst* inst, IndexPath& path) { return BuildPath(root, inst, path, false); }

CInst* ResolveIndexPath(CInst* root, std::span<const int32_t> path, bool createPropertyModules) {
  CInst* cur = root;
  IModuleWirelessParts& parts = GetModuleWirelessParts();
  // The outermost index is last, so the path is read backwards: {2, 0} takes child 0 of the root,
  // then child 2 of that. Counting k down to 1 keeps the unsigned index from wrapping, and an
  // empty path returns the root.
  for (size_t k = path.size(); k > 0; --k) {
    if (!cur) return nullptr;
    if (!cur->IsModule() && cur->IsProperty()) cur = parts.OpenPropertyModule(cur, createPropertyModules);
    CInstCustom* module = ModuleOrNull(cur);
    cur = module ? Decode(module, path[k - 1]) : nullptr;
  }
  return cur;
}

CInst* MapToCopy(CInst* inst, CInst* fromRoot, CInst* toRoot) {
  if (!inst) return nullptr;
  if (inst == fromRoot) return toRoot;
  IndexPath path;
  // Nothing is skipped here, since the copy is expected to have the same children at the same
  // positions. Property modules are created on the way down where the copy has none open yet.
  if (!BuildPath(fromRoot, inst, path, false)) return nullptr;
  CInst* cur = toRoot;
  IModuleWirelessParts& parts = GetModuleWirelessParts();
  for (size_t k = path.size(); k > 0; --k) {
    if (!cur) return nullptr;
    if (!cur->CanOpenModule()) {
      if (!cur->IsProperty()) return nullptr;
      cur = parts.OpenPropertyModule(cur, true);
      if (!cur) return nullptr;
    }
    cur = Decode(static_cast<CInstCustom*>(cur), path[k - 1]);
  }
  return cur;
}

// Keeps the stored order, innermost first: {2, 0} becomes "2/0", and an empty path gives empty
// text.
CString FormatIndexPath(std::span<const int32_t> path) {
  CString text;
  for (size_t k = 0; k < path.size(); ++k) text.AppendFormat(k == 0 ? "%d" : "/%d", static_cast<int>(path[k]));
  return text;
}
