#pragma once
// What every twedit window needs of the script's key and text input.
#include <string>

#include "platform/ui/window/WindowMessages.h"

// The virtual key of a key name of the script language; throws std::invalid_argument for an
// unknown name.
UINT VirtualKeyOfName(const std::string& name);
// Throws std::invalid_argument unless the text is printable ASCII (what `type` can send).
void RequirePrintableText(const std::string& text);
