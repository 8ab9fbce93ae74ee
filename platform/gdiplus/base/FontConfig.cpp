/*
 * Selects the fontconfig file through the process environment, refusing an empty path and anything
 * that is not a regular file.
 */
#include "platform/gdiplus/base/FontConfig.h"

#include <sys/stat.h>

#include <cstdlib>

namespace Gdiplus {

bool UseFontConfigFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return setenv("FONTCONFIG_FILE", path.c_str(), 1) == 0;
}

}  // namespace Gdiplus
