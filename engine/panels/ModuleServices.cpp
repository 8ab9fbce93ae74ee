// The module services of a module: CInstCustom implements them itself. In a unit of its own so
// that programs which only need the component base and its links do not pull in the module class.
#include "engine/modules/InstCustom.h"

IModuleServices* GetModuleServices(CInstCustom* module) { return module; }
