#pragma once
// Where every export road finds the VST 2 template library of a word size: beside the program,
// else where the build puts it, else the installed place.
#include "platform/mfc/CString.h"

// The first of those paths that holds a file; the path beside the program when none does (empty
// when the program has no application folder), so that a warning can name where it was looked for.
CString FindVst2Template(bool is64Bit);
