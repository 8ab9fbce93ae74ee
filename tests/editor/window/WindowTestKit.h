#pragma once
// The schematic window's fixture: a real engine whose root module is shown at zoom 8 in a schematic
// window of 800 x 600 pixels inside a headless top-level window, on the UI loop's virtual clock.
#include <memory>

#include "editor/undo/Action.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/DrawingTestSupport.h"

class RunModeScope {
 public:
  explicit RunModeScope(ERunMode mode) : m_old(RunMode) { SetRunMode(mode); }
  ~RunModeScope() { SetRunMode(m_old); }
  RunModeScope(const RunModeScope&) = delete;
  RunModeScope& operator=(const RunModeScope&) = delete;

 private:
  ERunMode m_old;
};

// The editing application's main window while it lives: a top-level window with the handler,
// made the main window of the process's application object (made here when there is none).
class MainWindowScope {
 public:
  explicit MainWindowScope(IWindowHandler* handler) {
    WindowCreateParams params;
    params.title = "main";
    params.rect = CRect(0, 0, 100, 100);
    window = Window::Create(params, handler);
    if (!AfxGetApp()) m_ownApp = std::make_unique<CWinApp>("schematic test");
    AfxGetApp()->m_pMainWnd = window;
  }
  ~MainWindowScope() {
    AfxGetApp()->m_pMainWnd = nullptr;
    if (Window::IsWindow(window)) window->Destroy();
  }
  MainWindowScope(const MainWindowScope&) = delete;
  MainWindowScope& operator=(const MainWindowScope&) = delete;
  Window* window = nullptr;

 private:
  std::unique_ptr<CWinApp> m_ownApp;
};

class WindowTest : public EditorTest {
 protected:
  void SetUp() override {
    twtest::UseTestFonts();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    EditorTest::SetUp();
    root->SetZoom(8.0f);
    engine->SetCurrentModule(root);
    WindowCreateParams params;
    params.title = "host";
    params.rect = CRect(0, 0, 800, 600);
    host = Window::Create(params, &hostHandler);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    wnd.reset();
    if (Window::IsWindow(host)) host->Destroy();
    EditorTest::TearDown();
    WindowSystem::Instance().PaintAll();
    UiLoop::Instance().Stop();
  }
  // A schematic window on the engine filling the host.
  void Open() {
    wnd = std::make_unique<CSchematicWnd>();
    ASSERT_TRUE(wnd->Create(host, CRect(0, 0, 800, 600)));
    wnd->AttachEngine(engine.get());
    host->UpdateWindow();
  }
  Window* W() const { return wnd->GetWindow(); }
  // Runs the loop's clock on by ms.
  void Advance(uint64_t ms) { UiLoop::Instance().AdvanceBy(ms); }

  IWindowHandler hostHandler;
  Window* host = nullptr;
  std::unique_ptr<CSchematicWnd> wnd;
};
