/*
 * These tests run CFolderChangeMonitor on real temporary folders. StartAll starts the watcher
 * threads, which add to m_changedPaths while the test changes files, so the list is read under the
 * monitor's lock and expected paths are polled for. StopAll must end the reporting for good.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "plugin/base/FolderWatcher.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// The paths are copied under the lock, so callers can search them while the watchers go on adding.
std::vector<std::string> Changed(CFolderChangeMonitor& monitor) {
  CSingleLock lock(&monitor.m_lock, true);
  std::vector<std::string> paths;
  for (const CString& p : monitor.m_changedPaths) paths.push_back(p.str());
  return paths;
}

bool Contains(const std::vector<std::string>& paths, const std::string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// Waits until every expected path was reported (changes arrive on the watcher threads).
bool WaitFor(CFolderChangeMonitor& monitor, const std::vector<std::string>& expected) {
  // 500 rounds of 10 ms give a slow system about five seconds; a path that is already there ends
  // the wait at once.
  for (int i = 0; i < 500; ++i) {
    std::vector<std::string> paths = Changed(monitor);
    if (std::all_of(expected.begin(), expected.end(), [&](const std::string& p) { return Contains(paths, p); }))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Append mode makes each call a further change to the same file, and the temporary stream closes
// it before the function returns.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::app) << text; }

}  // namespace

TEST(FolderWatcher, ReportsEachChangedPathOnceWithItsFullPath) {
  std::string root = twtest::MakeTempSubdir("watch1");
  fs::create_directories(root + "/sub");
  CFolderChangeMonitor monitor;
  monitor.m_folders.push_back(root.c_str());
  monitor.StartAll();
  EXPECT_TRUE(monitor.m_watching);

  for (int i = 0; i < 5; ++i) Write(root + "/a.txt", "x");
  Write(root + "/sub/deep.txt", "y");
  fs::rename(root + "/a.txt", root + "/b.txt");
  ASSERT_TRUE(WaitFor(monitor, {root + "/a.txt", root + "/b.txt", root + "/sub/deep.txt"}));
  std::vector<std::string> paths = Changed(monitor);
  // Five writes and a rename touched this path, yet it is listed once.
  EXPECT_EQ(std::count(paths.begin(), paths.end(), root + "/a.txt"), 1);

  // A folder made after watching began is watched too, and what appears in it is reported.
  fs::create_directories(root + "/new/inner");
  Write(root + "/new/inner/late.txt", "z");
  EXPECT_TRUE(WaitFor(monitor, {root + "/new", root + "/new/inner/late.txt"}));
  monitor.StopAll();
  EXPECT_FALSE(monitor.m_watching);
  EXPECT_TRUE(monitor.m_threads.empty());
}

TEST(FolderWatcher, StopEndsWatchingAndRestartKeepsOneWatcherPerFolder) {
  std::string a = twtest::MakeTempSubdir("watchA");
  std::string b = twtest::MakeTempSubdir("watchB");
  CFolderChangeMonitor monitor;
  monitor.m_folders = {a.c_str(), b.c_str(), (a + "/missing").c_str()};
  monitor.StartAll();
  monitor.StartAll();
  // The second StartAll replaces the first set of threads instead of adding to it. The missing
  // folder has a thread too, hence three.
  EXPECT_EQ(monitor.m_threads.size(), 3u);
  Write(b + "/one", "1");
  ASSERT_TRUE(WaitFor(monitor, {b + "/one"}));

  // Stop while changes are arriving: afterwards nothing more is reported.
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; writing; ++i) Write(a + "/busy" + std::to_string(i % 20), "x");
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  monitor.StopAll();
  EXPECT_TRUE(monitor.m_threads.empty());
  writing = false;
  writer.join();
  // The count is taken after the writer has ended, so any growth could only come from a watcher
  // still running.
  size_t count = Changed(monitor).size();
  Write(a + "/after", "x");
  Write(b + "/after", "x");
  // Reports arrive late, so the test waits before it concludes that none came.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(Changed(monitor).size(), count);
}
