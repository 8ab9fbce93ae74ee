#pragma once
// Watches folders (with all their subfolders) and collects the full paths of the files and
// folders that change in them, each path once. One worker thread per folder.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/mfc/Locks.h"

class CFolderChangeMonitor;

// The watcher of one folder. Deleting it stops its thread and waits for it to end.
class CDirectoryWatcherThread {
 public:
  CDirectoryWatcherThread(const CString& folder, CFolderChangeMonitor* owner);
  CDirectoryWatcherThread(const CDirectoryWatcherThread&) = delete;
  CDirectoryWatcherThread& operator=(const CDirectoryWatcherThread&) = delete;
  ~CDirectoryWatcherThread();

  // Starts the thread and returns once its watches are in place (or the folder could not be
  // watched), so that every change made afterwards is seen.
  void Start();

 private:
  void Run();

  int m_stopEvent = -1;  // eventfd, signalled to end the watch loop
  CString m_folder;
  CFolderChangeMonitor* m_owner;
  std::thread m_thread;
  std::mutex m_readyMutex;
  std::condition_variable m_readyCondition;
  bool m_ready = false;
};

class CFolderChangeMonitor {
 public:
  CFolderChangeMonitor() = default;
  CFolderChangeMonitor(const CFolderChangeMonitor&) = delete;
  CFolderChangeMonitor& operator=(const CFolderChangeMonitor&) = delete;
  ~CFolderChangeMonitor();

  // Ends every watcher, then starts one for each folder of m_folders.
  void StartAll();
  // Ends every watcher; returns once all their threads have ended.
  void StopAll();
  void StartWatching(const CString& folder);
  // Adds a path under m_lock unless it is already listed.
  void AddChangedPath(const CString& path);

  std::vector<CString> m_folders;
  std::vector<CDirectoryWatcherThread*> m_threads;
  CCriticalSection m_lock;
  std::vector<CString> m_changedPaths;
  bool m_watching = false;

 private:
  void DeleteWatchers();
};
