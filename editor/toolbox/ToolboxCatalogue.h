#pragma once
// Filling the toolbox's catalogue: the module files of the libraries and of "User", read on a
// worker thread, and an item for every primitive type the toolbox lists, made on the UI thread.
// The list shows "Loading..." and the progress meanwhile.
#include <memory>

class CToolbox;

class CToolboxCatalogueLoader {
 public:
  explicit CToolboxCatalogueLoader(CToolbox* owner);
  ~CToolboxCatalogueLoader();
  CToolboxCatalogueLoader(const CToolboxCatalogueLoader&) = delete;
  CToolboxCatalogueLoader& operator=(const CToolboxCatalogueLoader&) = delete;

  // Starts filling: on a worker thread with background set, else all before returning.
  void Start(bool background);
  bool IsRunning() const;
  // Takes what the worker has read so far into the catalogue; true once everything is in.
  bool Poll();

 private:
  struct State;
  CToolbox* m_owner;
  std::shared_ptr<State> m_state;
};
