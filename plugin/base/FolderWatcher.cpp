/*
 * Turns inotify events into a list of changed paths, with one worker thread per watched folder
 * tree. Starting the monitor deletes the old watchers and creates a new one per folder; its worker
 * adds a watch to the root and the subfolders it finds, signals that it is ready, then sleeps in
 * poll until an event or the stop signal arrives. Reported paths go back to the monitor, whose
 * lock guards the list shared by the workers. Deleting a watcher joins its thread, so the caller
 * must not hold that lock: a worker waiting for it could never end.
 */
#include "plugin/base/FolderWatcher.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// Names added, removed or renamed, and files whose size or contents changed.
constexpr uint32_t kWatchMask =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr size_t kBufferSize = 0x10000;

// The inotify watches of one folder tree: watch descriptor -> path relative to the root.
class WatchTree {
 public:
  WatchTree(int fd, std::string root) : m_fd(fd), m_root(std::move(root)) {}

  // The root's relative path is the empty text, so "" gives the root itself and "a/b" gives
  // root/a/b.
  std::string FullPath(const std::string& relative) const {
    return relative.empty() ? m_root : m_root + "/" + relative;
  }

  // Watches the folder and every folder below it. `found` (may be null) receives the paths of
  // the entries found inside, for folders that appeared after watching began.
  bool Add(const std::string& relative, std::vector<std::string>* found) {
    std::string full = FullPath(relative);
    int wd = inotify_add_watch(m_fd, full.c_str(), kWatchMask);
    // IN_ONLYDIR and IN_DONT_FOLLOW make this fail for plain files and symbolic links.
    if (wd < 0) return false;
    m_paths[wd] = relative;
    // Listing comes after the watch is set: an entry created in between is then both listed and
    // reported as an event, rather than missed. The duplicate is dropped by AddChangedPath.
    DIR* dir = opendir(full.c_str());
    if (!dir) return true;
    std::vector<std::string> subfolders;
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      std::string child = relative.empty() ? entry->d_name : relative + "/" + entry->d_name;
      if (found) found->push_back(FullPath(child));
      if (entry->d_type == DT_DIR) subfolders.push_back(child);
    }
    closedir(dir);
    // Recursion waits until the folder is closed, so one directory handle is open at a time at any
    // depth. A subfolder that can't be watched doesn't fail its parent.
    for (const std::string& child : subfolders) Add(child, found);
    return true;
  }

  // Drops the watches of a folder that left the tree, and of everything below it.
  void Remove(const std::string& relative) {
    for (auto it = m_paths.begin(); it != m_paths.end();) {
      const std::string& p = it->second;
      // The '/' test keeps siblings apart: removing "a/b" drops "a/b/c" but leaves "a/bc".
      if (p == relative || (p.size() > relative.size() && p.compare(0, relative.size(), relative) == 0 &&
                            p[relative.size()] == '/')) {
        inotify_rm_watch(m_fd, it->first);
        it = m_paths.erase(it);
      } else {
        ++it;
      }
    }
  }

  bool Lookup(int wd, std::string& relative) const {
    auto it = m_paths.find(wd);
    if (it == m_paths.end()) return false;
    relative = it->second;
    return true;
  }

  // Used once the kernel has already dropped the watch, so there is no inotify_rm_watch here.
  // Unknown descriptors are harmless, as after Remove.
  void Forget(int wd) { m_paths.erase(wd); }

 private:
  int m_fd;
  std::string m_root;
  std::map<int, std::string> m_paths;
};

}  // namespace

CDirectoryWatcherThread::CDirectoryWatcherThread(const CString& folder, CFolderChangeMonitor* owner)
    : m_stopEvent(eventfd(0, EFD_CLOEXEC)), m_folder(folder), m_owner(owner) {
  // A trailing separator would double up in the reported paths.
  while (m_folder.GetLength() > 1 && m_folder[m_folder.GetLength() - 1] == '/') m_folder.Truncate(m_folder.GetLength() - 1);
}

CDirectoryWatcherThread::~CDirectoryWatcherThread() {
  // Not joinable when Start was never called. The event must stay open until the join, since the
  // worker polls it.
  if (m_thread.joinable()) {
    uint64_t one = 1;
    ssize_t written = write(m_stopEvent, &one, sizeof one);
    (void)written;
    m_thread.join();
  }
  if (m_stopEvent >= 0) close(m_stopEvent);
}

void CDirectoryWatcherThread::Start() {
  m_thread = std::thread([this] { Run(); });
  std::unique_lock<std::mutex> lock(m_readyMutex);
  // The m_ready test covers a worker that signals before this wait begins, as well as spurious
  // wake-ups.
  m_readyCondition.wait(lock, [this] { return m_ready; });
}

void CDirectoryWatcherThread::Run() {
  auto signalReady = [this] {
    std::lock_guard<std::mutex> lock(m_readyMutex);
    m_ready = true;
    m_readyCondition.notify_all();
  };
  int fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0 || m_stopEvent < 0 || m_folder.IsEmpty()) {
    if (fd >= 0) close(fd);
    signalReady();
    return;
  }
  WatchTree tree(fd, m_folder.str());
  // The failure paths signal too; otherwise Start would wait forever.
  if (!tree.Add(std::string(), nullptr)) {
    close(fd);
    signalReady();
    return;
  }
  signalReady();

  std::vector<char> buffer(kBufferSize);
  for (;;) {
    pollfd fds[2] = {{m_stopEvent, POLLIN, 0}, {fd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The stop event is tested first, so pending changes don't delay the end.
    if (fds[0].revents) break;
    if (!fds[1].revents) continue;
    ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0) continue;
    for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
      // The name's padded length is part of the record. Advancing here lets every `continue` below
      // move on to the next event.
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_IGNORED) {
        tree.Forget(event->wd);
        continue;
      }
      // An overflowed queue reports nothing, as the events are lost.
      if ((event->mask & IN_Q_OVERFLOW) || event->len == 0) continue;
      std::string relative;
      // Events already queued for a watch that Remove dropped find no path and are skipped.
      if (!tree.Lookup(event->wd, relative)) continue;
      std::string child = relative.empty() ? std::string(event->name) : relative + "/" + event->name;
      m_owner->AddChangedPath(CString(tree.FullPath(child)));
      if (event->mask & IN_ISDIR) {
        if (event->mask & (IN_DELETE | IN_MOVED_FROM)) tree.Remove(child);
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
          // Entries made inside a new folder before its watch was in place count as changes too.
          std::vector<std::string> found;
          tree.Add(child, &found);
          for (const std::string& path : found) m_owner->AddChangedPath(CString(path));
        }
      }
    }
  }
  close(fd);
}

CFolderChangeMonitor::~CFolderChangeMonitor() { DeleteWatchers(); }

void CFolderChangeMonitor::DeleteWatchers() {
  for (CDirectoryWatcherThread* watcher : m_threads) delete watcher;
  m_threads.clear();
}

// Watchers end before new ones start, so the old and new sets never run together.
void CFolderChangeMonitor::StartAll() {
  m_watching = false;
  DeleteWatchers();
  m_watching = true;
  for (const CString& folder : m_folders) StartWatching(folder);
}

void CFolderChangeMonitor::StopAll() {
  m_watching = false;
  DeleteWatchers();
}

void CFolderChangeMonitor::StartWatching(const CString& folder) {
  auto* watcher = new CDirectoryWatcherThread(folder, this);
  watcher->Start();
  m_threads.push_back(watcher);
}

void CFolderChangeMonitor::AddChangedPath(const CString& path) {
  CSingleLock lock(&m_lock, true);
  for (const CString& existing : m_changedPaths)
    if (existing == path) return;
  m_changedPaths.push_back(path);
}
