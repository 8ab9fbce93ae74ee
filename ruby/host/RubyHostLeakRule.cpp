// For a program that hosts the script interpreter without handing its object pages to the leak
// checker at exit (the interpreter runs inside a loaded plug-in or a schematic the program reads):
// the checker cannot read those pages, so everything script objects hold would look lost, and the
// interpreter's library is left out of this program's check. The Ruby test program hands the pages
// to the checker instead, and a planted leak inside a script call fails it. A program takes this
// rule with tw_export_leak_rule (CMake), which links it and exports the hook. It is compiled as the
// libraries are, so the hook exists only in the address-checked build.
#include "platform/base/AddressChecker.h"

#if defined(TW_ADDRESS_CHECKED)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libruby-3.1.so\n";
}
#endif
