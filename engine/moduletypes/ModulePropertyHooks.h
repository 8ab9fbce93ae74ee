#pragma once
// What a module's panel switching needs of the properties machinery: the property modules of its
// property components and the wireless outputs that carry its properties panel. That machinery
// installs one object; until it does, these steps do nothing.
#include "engine/core/ProtocolTypes.h"

class IModulePropertyHooks {
 public:
  virtual ~IModulePropertyHooks() = default;
  virtual void CreatePropertyModules(CInstCustom*) {}
  virtual void DeletePropertyModules(CInstCustom*) {}
  virtual void RefreshPropertiesWirelessOuts(CInstCustom*) {}
};

// Installs the hooks (null: none) and returns the previous ones.
IModulePropertyHooks* SetModulePropertyHooks(IModulePropertyHooks* hooks);
IModulePropertyHooks& GetModulePropertyHooks();
