#pragma once
// The export settings the engine keeps per module for the editor's export dialogs. The records
// (their strings and flags) belong to the plug-in shell; the engine stores, copies and frees them
// through this interface without knowing their fields.
#include <memory>

class IModuleExportSettings {
 public:
  virtual ~IModuleExportSettings() = default;
  // A full copy: every string and flag.
  virtual std::unique_ptr<IModuleExportSettings> Clone() const = 0;
};
