/*
 * Looks for a template library on disk at each call, so the answer follows files that come and go.
 */
#include "plugin/export/Vst2TemplateLookup.h"

#include "plugin/base/FileOperations.h"
#include "plugin/base/Folders.h"

#ifndef TW_BUILT_TEMPLATE_LIBRARY
#define TW_BUILT_TEMPLATE_LIBRARY ""
#endif
#ifndef TW_INSTALLED_TEMPLATE_LIBRARY
#define TW_INSTALLED_TEMPLATE_LIBRARY ""
#endif

CString FindVst2Template(bool is64Bit) {
  const CString beside = GetVst2TemplatePath(is64Bit);
  if (!beside.IsEmpty() && FileExists(beside)) return beside;
  // The build makes the 64-bit template only, and only that one is installed.
  if (is64Bit) {
    for (const char* place : {TW_BUILT_TEMPLATE_LIBRARY, TW_INSTALLED_TEMPLATE_LIBRARY}) {
      const CString path(place);
      if (!path.IsEmpty() && FileExists(path)) return path;
    }
  }
  // Nothing was found, so a path returned here names no existing file; a non-empty result does not
  // prove success.
  return beside;
}
