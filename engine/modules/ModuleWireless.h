#pragma once
// What the wireless searches of a module need of the parts built elsewhere: the wireless
// primitives of a module's automatic front-panel and properties sets (while a set is active), the
// index numbers those parts take in index paths, and the property module of a property component.
// The base answers the automatic sets from the module itself and knows no property modules; the
// properties machinery installs a derived object.
#include <cstdint>
#include <vector>

#include "engine/core/ProtocolTypes.h"

class CInstWirelessIn;
class CInstWirelessOut;

class IModuleWirelessParts {
 public:
  virtual ~IModuleWirelessParts() = default;
  // Parts of the active automatic sets; null when the set is missing or not active.
  virtual CInstWirelessIn* GetActiveAutoFrontPanelWirelessIn(CInstCustom* module);
  virtual CInstWirelessOut* GetActiveAutoFrontPanelWirelessOut(CInstCustom* module);
  virtual CInstWirelessOut* GetActiveAutoPropertiesWirelessOut(CInstCustom* module);
  // Automatic-set part k of a module, numbered after its children in index paths: 0 the front
  // panel, 1 the properties panel, 2 the front set's wireless input, 3 its wireless output, 4 the
  // properties set's wireless output; null while the part's set is not active.
  static constexpr int kAutoSetPartCount = 5;
  virtual CInst* GetAutoSetPart(CInstCustom* module, int k);
  // k of a component that is automatic-set part k of the module (active or not); -1 otherwise.
  virtual int FindAutoSetPart(CInstCustom* module, CInst* inst);
  // The property module of a property component (IsProperty) in property mode; else null.
  virtual CInstCustom* GetPropertyModule(CInst*) { return nullptr; }
  // The property module of a property component, built first when missing and create is set
  // (a module built this way is kept); null when there is none.
  virtual CInstCustom* OpenPropertyModule(CInst*, bool /*create*/) { return nullptr; }
  // When the module (one without parent) is a property module: marks it kept and answers the
  // property component that owns it; null otherwise.
  virtual CInst* KeepPropertyOwner(CInstCustom*) { return nullptr; }
};

// Installs the parts (null: none) and returns the previous ones.
// The component as a module, or as a wireless output; null when it is not one.
CInstCustom* ModuleOrNull(CInst* inst);
CInstWirelessOut* WirelessOutputOrNull(CInst* inst);

IModuleWirelessParts* SetModuleWirelessParts(IModuleWirelessParts* parts);
IModuleWirelessParts& GetModuleWirelessParts();
