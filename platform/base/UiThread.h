#pragma once
// Where work for the UI thread goes. The window layer installs the process-wide UI loop as the
// dispatcher; until then (and in tests without a loop) every thread counts as the UI thread.
#include <functional>

class IUiThreadDispatcher {
 public:
  virtual ~IUiThreadDispatcher() = default;
  virtual bool IsUiThread() const = 0;
  // Queues work for the UI thread and returns at once.
  virtual void Post(std::function<void()> work) = 0;
};

// Installs a dispatcher (null removes it) and returns the previous one.
IUiThreadDispatcher* SetUiThreadDispatcher(IUiThreadDispatcher* dispatcher);
IUiThreadDispatcher* GetUiThreadDispatcher();
bool IsOnUiThread();
// Runs work now on the UI thread, or posts it there from any other thread.
void RunOrPostToUiThread(std::function<void()> work);
