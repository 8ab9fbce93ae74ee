#pragma once
// The stand-alone program export of a module as the schematic editor runs it: timers held, the
// export dialog, the optional-library warnings, the target checks, then the writing. This system
// has no program template, so the enabled records are named in one message and nothing is written.
#include "platform/mfc/CString.h"

class CInstCustom;
class Window;

// True when a program was written (never here: no template exists).
bool ExportExecutableOf(CInstCustom* module, Window* parent);

// Before a program is written: true when no file is there; for an existing writable file the
// overwrite question's answer; otherwise a warning naming the path, and false.
bool CheckExeTarget(const CString& path, Window* parent = nullptr);

// Makes CInstCustom::ExportExecutable run ExportExecutableOf (the editor's start-up calls it).
void InstallProgramExport();
