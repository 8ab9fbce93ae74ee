#pragma once
// Opening a file or an address with the desktop's chosen program: `xdg-open` started with
// posix_spawn and an argument vector, never through a shell. A target that begins with "-" would be
// read as an option and is refused, as is an empty one.
#include <string>

// Opens target (UTF-8) with the working folder when one is given. True when the opener started
// and reported success, or is still busy after a short wait (it then runs on and is reaped later).
bool ShellOpen(const std::string& target, const std::string& workingFolder = std::string());

// The program used to open (an absolute path); empty restores the default, found along PATH.
void SetShellOpenProgram(const std::string& path);
