#pragma once
// The user's folders by Windows shell folder number, mapped to the XDG user folders: 0 desktop,
// 5 documents, 13 music, 14 videos, 26 and 28 application data, 39 pictures. Each comes from its
// XDG variable, else from $XDG_CONFIG_HOME/user-dirs.dirs, else its default under $HOME. Paths
// have no trailing separator.
#include "platform/mfc/CString.h"

// The folder of a known number, created when missing; empty for any other number or without a
// home folder.
CString GetShellFolderByNumber(int csidl);
// In the editing application, the folder of the running program; empty in every exported run time.
CString GetRunningProgramFolder();
