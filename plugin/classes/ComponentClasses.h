#pragma once
// Registers every primitive symbol and every component class of this build with the catalogue and
// the factory table; ids whose class is not built yet load as placeholders where that is safe.
// Safe to call more than once and from several threads: the work runs once per process. Programs
// start it through StartSystem (plugin/classes/SystemStart.h), which starts what goes with it.
void RegisterComponentClasses();
