#pragma once
// The start-up script (load path and globals) and the Kernel functions scripts call.
#include "platform/mfc/CString.h"

void DefineStartupScriptAndKernel();

// Ruby thread. Sets $INSTALL_PATH and $EXE_PATH to the two folders (backslashes turned into
// slashes) and appends "<install>/RubyInc", "<install>/RubyBin32" and "<exe>/RubyBin32" to
// $LOAD_PATH, skipping the entries of an empty folder. The folder bytes are used as data only.
void SetStartupLoadPath(const CString& installFolder, const CString& exeFolder);

// The MessageBox style of a messageBox options text: buttons, icon and default button by the
// first word of each group found anywhere in the lower-cased text.
int MessageBoxStyleFromOptions(const CString& options);
