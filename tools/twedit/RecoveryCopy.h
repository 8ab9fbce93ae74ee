#pragma once
// Recovery copies of the schematic twedit edits: the schematic window's auto-save timer writes one
// while "Enable Auto Recovery" is on, into Recovery/ beside the user's settings store, one for each
// file edited (one for new modules); a clean end of the editing takes it away, so a copy that is
// there when twedit opens the same file again holds work that was never saved.
#include <functional>
#include <string>

#include "editor/window/SchematicWnd.h"

class RecoveryCopy : public IAutoSaveHandler {
 public:
  // file: where the work belongs (the save target, else the file opened; empty for a new module);
  // write saves the schematic to a path and throws when it cannot.
  RecoveryCopy(const std::string& file, std::function<void(const std::string&)> write);

  // The folder of the copies; empty without a home for the settings.
  static std::string Folder();
  // The copy of this file's work (it may not exist).
  const std::string& Path() const { return m_path; }
  bool Exists() const;
  // The work belongs to another file from now on (a new module saved under a name).
  void Rebind(const std::string& file);

  bool SaveRecoveryCopy() override;
  void DiscardRecoveryCopy() override;

 private:
  std::string m_path;
  std::function<void(const std::string&)> m_write;
};
