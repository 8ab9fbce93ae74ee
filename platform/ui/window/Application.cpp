/*
 * Tracks the one application object through an atomic pointer that the constructor claims if it is
 * free.
 */
#include "platform/ui/window/Application.h"

#include <atomic>

#include "platform/ui/window/Window.h"

namespace {
std::atomic<CWinApp*> g_app{nullptr};
}

CWinApp::CWinApp(const char* appName) : m_appName(appName ? appName : "") {
  CWinApp* expected = nullptr;
  g_app.compare_exchange_strong(expected, this);  // the first one is the application
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  // Clears the pointer only when it names this object, so destroying a later CWinApp leaves the
  // first registered.
  g_app.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return g_app.load(); }

Window* AfxGetMainWnd() {
  CWinApp* app = g_app.load();
  return app && Window::IsWindow(app->m_pMainWnd) ? app->m_pMainWnd : nullptr;
}
