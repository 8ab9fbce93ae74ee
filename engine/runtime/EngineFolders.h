#pragma once
// The folders the engine resolves file names against. The shell's folder service answers once it
// is bound (SetEngineFolders); without it every folder is empty, so nothing is resolved.
#include "platform/mfc/CString.h"

class IEngineFolders {
 public:
  virtual ~IEngineFolders() = default;
  virtual CString GetPluginFolder() = 0;       // the folder of the plug-in's own file
  virtual CString GetApplicationFolder() = 0;  // the application's folder
  virtual CString GetPathFolder(const CString& path) = 0;
};

// Binds the folders (null: none) and returns the previous binding.
IEngineFolders* SetEngineFolders(IEngineFolders* folders);
