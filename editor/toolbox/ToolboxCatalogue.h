#pragma once
// Filling the toolbox's catalogue: a module item for every module file (".dav", ".rmo") of the
// libraries' categories and of the "User" folder, then a primitive item for every type the toolbox
// lists. The files are read on the UI thread a few at a time (each step from a timer while the
// list shows "Loading..." and the progress), so that the editor stays responsive. Afterwards a
// folder monitor follows the module folders: files that other programs add, change or remove
// update the catalogue.
#include <memory>
#include <vector>

#include "platform/mfc/CString.h"

class CFolderChangeMonitor;
class CToolbox;

class CToolboxCatalogueLoader {
 public:
  explicit CToolboxCatalogueLoader(CToolbox* owner);
  ~CToolboxCatalogueLoader();
  CToolboxCatalogueLoader(const CToolboxCatalogueLoader&) = delete;
  CToolboxCatalogueLoader& operator=(const CToolboxCatalogueLoader&) = delete;

  // Lists the files and starts; nothing is read yet.
  void Start();
  bool IsRunning() const { return m_running; }
  // Reads the next few files (or makes the next primitive items); true once everything is in,
  // after which the list is rebuilt and the recent list read back.
  bool Step();
  // Fraction done, 0 to 1.
  float GetProgress() const;
  // Takes the changes the monitor reported into the catalogue; true when anything changed.
  bool ApplyFolderChanges();
  CFolderChangeMonitor* GetMonitor() const { return m_monitor.get(); }
  // The folders searched for module files.
  static std::vector<CString> ModuleFolders();
  static bool IsModuleFileName(const CString& path);

 private:
  void AddModuleFile(const CString& path);

  CToolbox* m_owner;
  std::vector<CString> m_files;
  size_t m_nextFile = 0;
  int m_nextType = 1;
  bool m_running = false;
  std::unique_ptr<CFolderChangeMonitor> m_monitor;
};
