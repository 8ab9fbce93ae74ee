#pragma once
// The class library's application object: one per process. Timer procedures do nothing while there
// is none (before start-up and after shut-down).
#include <string>

class Window;

class CWinApp {
 public:
  explicit CWinApp(const char* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  const std::string& AppName() const { return m_appName; }
  // The application's main window (none in a plug-in), set by the application that has one.
  Window* m_pMainWnd = nullptr;

 private:
  std::string m_appName;
};

// The current application object, or null.
CWinApp* AfxGetApp();
// The application's main window while it exists, else null.
Window* AfxGetMainWnd();
