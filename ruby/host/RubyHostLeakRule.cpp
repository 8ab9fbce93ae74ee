#pragma once
// For a program that hosts the script interpreter without handing its object pages to the leak
// checker at exit (the interpreter runs inside a loaded plug-in or a schematic the program reads):
// the checker cannot read those pages, so everything script objects hold would look lost, and the
// interpreter's library is left out of this program's check. The Ruby test program hands the pages
// to the checker instead, and a planted leak inside a script call fails it. Include this in one
// source file of the program, which then exports the hook (tw_export_leak_rule in CMake).
#if defined(__SANITIZE_ADDRESS__) || defined(TW_ADDRESS_SANITIZER)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libruby-3.1.so\n";
}
#endif
