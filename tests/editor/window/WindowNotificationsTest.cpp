// The editing application's main window and the schematic window's notifications: notifications
// posted before the shown module changes are handled first, and with device access permitted a
// resized panel of the shown module makes the main window fit itself to it.
#include <memory>
#include <vector>

#include "engine/modules/InstModuleGui.h"
#include "engine/moduletypes/EditorMainWindow.h"
#include "engine/runtime/SynthMidi.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

// The main window: notes the notifications it gets, with the module shown at that moment.
class NotedMainWindow : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& message, LRESULT* result) override {
    if (message.message != WM_NOTIFY) return false;
    codes.push_back(static_cast<unsigned>(message.wParam));
    if (message.wParam == kZoomNotification)
      factors.push_back(reinterpret_cast<const ZoomNotification*>(message.lParam)->factor);
    if (engine) shownThen.push_back(engine->GetCurrentModule());
    *result = 0;
    return true;
  }
  CSynth* engine = nullptr;
  std::vector<unsigned> codes;
  std::vector<float> factors;
  std::vector<CInstCustom*> shownThen;
};

class DevicePermissionScope {
 public:
  explicit DevicePermissionScope(bool on) : m_old(DeviceAccessPermitted) { DeviceAccessPermitted = on; }
  ~DevicePermissionScope() { DeviceAccessPermitted = m_old; }
  DevicePermissionScope(const DevicePermissionScope&) = delete;
  DevicePermissionScope& operator=(const DevicePermissionScope&) = delete;

 private:
  bool m_old;
};

class WindowNotificationsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    main = std::make_unique<MainWindowScope>(&mainHandler);
    mainWnd = main->window;
    mainHandler.engine = engine.get();
  }
  void TearDown() override {
    main.reset();
    WindowTest::TearDown();
  }

  RunModeScope mode{ERunMode::Editor};
  NotedMainWindow mainHandler;
  std::unique_ptr<MainWindowScope> main;
  Window* mainWnd = nullptr;
};

TEST_F(WindowNotificationsTest, PostedNotificationsAreHandledBeforeAnotherModuleIsShown) {
  Open();
  UiLoop::Instance().RunPending();
  CInstCustom* module = Module(root);
  NMHDR header{nullptr, 0, 0};
  bool before = false, after = false;
  UiLoop::Instance().Post([&] { before = true; });
  mainWnd->PostMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header));
  mainWnd->PostMessage(WM_NOTIFY, 8, reinterpret_cast<LPARAM>(&header));
  UiLoop::Instance().Post([&] { after = true; });
  ASSERT_TRUE(Window::IsNotificationPosted());

  engine->SetCurrentModule(module);
  // Both notifications ran, in order, while the old module was still shown; work queued behind
  // them waits for the loop.
  EXPECT_EQ(mainHandler.codes, std::vector<unsigned>({7, 8}));
  EXPECT_EQ(mainHandler.shownThen, std::vector<CInstCustom*>({root, root}));
  EXPECT_TRUE(before);
  EXPECT_FALSE(after);
  EXPECT_FALSE(Window::IsNotificationPosted());
  EXPECT_EQ(engine->GetCurrentModule(), module);
  UiLoop::Instance().RunPending();
  EXPECT_TRUE(after);
}

TEST_F(WindowNotificationsTest, AResizedPanelOfTheShownModuleMakesTheMainWindowFitWhenDevicesArePermitted) {
  Open();
  CInstCustom* shown = Module(root);
  CInstCustom* inShown = Module(shown);
  CInstCustom* deeper = Module(inShown);
  auto* panel = Add(inShown, new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), inShown, 0, 0));
  auto* deeperPanel = Add(deeper, new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), deeper, 0, 0));
  engine->SetCurrentModule(shown);
  {
    DevicePermissionScope permitted(false);
    engine->OnFrontPanelResized(panel);  // the host's road: the main window hears nothing
    EXPECT_TRUE(mainHandler.codes.empty());
  }
  DevicePermissionScope permitted(true);
  engine->OnFrontPanelResized(panel);
  engine->OnFrontPanelResized(deeperPanel);  // its module lies deeper than the shown one: nothing
  EXPECT_EQ(mainHandler.codes, std::vector<unsigned>({kZoomNotification}));
  EXPECT_EQ(mainHandler.factors, std::vector<float>({0.0f}));
  {
    RunModeScope plugin(ERunMode::Vst2Plugin);  // no editing application: nothing
    engine->OnFrontPanelResized(panel);
  }
  EXPECT_EQ(mainHandler.codes.size(), 1u);
}

}  // namespace
