#pragma once
// What the wireless searches of a module need of the parts built elsewhere: the wireless
// primitives of a module's automatic front-panel and properties sets (while a set is active), the
// index numbers those parts take in index paths, and the property module of a property component.
// The panel and property classes install one object; until they do, no module has such parts.
#include <cstdint>
#include <vector>

#include "engine/ProtocolTypes.h"

class CInstWirelessIn;

class IModuleWirelessParts {
 public:
  virtual ~IModuleWirelessParts() = default;
  // Parts of the active automatic sets; null when the set is missing or not active.
  virtual CInstWirelessIn* GetActiveAutoFrontPanelWirelessIn(CInstCustom*) { return nullptr; }
  virtual CInstWirelessOut* GetActiveAutoFrontPanelWirelessOut(CInstCustom*) { return nullptr; }
  virtual CInstWirelessOut* GetActiveAutoPropertiesWirelessOut(CInstCustom*) { return nullptr; }
  // Automatic-set part k (0..3) of a module, numbered after its children in index paths.
  virtual CInst* GetAutoSetPart(CInstCustom*, int) { return nullptr; }
  // k of a component that is automatic-set part k of the module; -1 otherwise.
  virtual int FindAutoSetPart(CInstCustom*, CInst*) { return -1; }
  // The property module of a property component (IsProperty) in property mode; else null.
  virtual CInstCustom* GetPropertyModule(CInst*) { return nullptr; }
};

// Installs the parts (null: none) and returns the previous ones.
IModuleWirelessParts* SetModuleWirelessParts(IModuleWirelessParts* parts);
IModuleWirelessParts& GetModuleWirelessParts();

// Index path of a component below a module: the child index per module level from that module
// down to the component (automatic-set parts numbered child count + k). False when the component
// is not below the module, or lies in a purgeable module while the engine purges on save.
bool GetWirelessIndexPath(CInstCustom* from, CInst* inst, std::vector<int32_t>& path);
// The component an index path leads to from a module, or null.
CInst* ResolveWirelessIndexPath(CInstCustom* from, const std::vector<int32_t>& path);
// Printable form of an index path: the indices joined by '/'.
CString FormatWirelessIndexPath(const std::vector<int32_t>& path);
