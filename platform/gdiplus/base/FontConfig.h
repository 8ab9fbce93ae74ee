#pragma once
// Which fontconfig file the drawing layer uses. Tests point it at a fixed file so that text
// metrics are the same on every machine; it must be chosen before the first text is laid out.
#include <string>

namespace Gdiplus {

// Sets FONTCONFIG_FILE for this process. False when the file does not exist.
bool UseFontConfigFile(const std::string& path);

}  // namespace Gdiplus
