// The module services of a module: CInstCustom implements them itself. Kept apart from the module
// class and weak, so that a test program bringing its own module stand-in replaces this binding
// without linking the module class.
#include "engine/InstCustom.h"

__attribute__((weak)) IModuleServices* GetModuleServices(CInstCustom* module) { return module; }
