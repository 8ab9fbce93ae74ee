/*
 * Notices sent to the application's main window end up in two lists that a test reads afterwards.
 * SetUp builds on the base fixture, then makes a second window with the recording handler and sets
 * it as the application's main window; TearDown undoes this in reverse. The helpers turn a
 * component or pin into client points through the schematic window's current view, so tests call
 * Open() before using them.
 */
#pragma once
// The pointer feedback's and notices' fixture: the schematic window of WindowTest with an
// application main window that records the hints (99002) and modified notices (99006) it gets.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/window/ModifiedNotify.h"
#include "platform/ui/window/Application.h"
#include "tests/editor/window/WindowTestKit.h"
#include "theme/controls/HintNotify.h"

class FeedbackMainHandler : public IWindowHandler {
 public:
  // Returning false leaves a message unhandled. The texts are stored as std::string, so a record
  // outlives the notice it came from.
  bool OnMessage(Window&, const Message& message, LRESULT* result) override {
    if (message.message != WM_NOTIFY) return false;
    if (message.wParam == kHintNotifyCode) {
      const auto* hint = reinterpret_cast<const CHintNotify*>(message.lParam);
      hints.emplace_back(hint->title.str(), hint->text.str());
    } else if (message.wParam == kModifiedNotifyCode) {
      modified.push_back(reinterpret_cast<const SModifiedNotify*>(message.lParam)->modified);
    } else {
      return false;
    }
    *result = 0;
    return true;
  }
  std::vector<std::pair<std::string, std::string>> hints;  // caption, text
  std::vector<int> modified;
};

class FeedbackTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WindowCreateParams params;
    params.title = "main";
    params.rect = CRect(900, 0, 1000, 100);
    mainWnd = Window::Create(params, &mainHandler);
    // An application object that already exists is reused; the next line needs one either way.
    if (!AfxGetApp()) ownApp = std::make_unique<CWinApp>("feedback test");
    AfxGetApp()->m_pMainWnd = mainWnd;
  }
  void TearDown() override {
    // A test that stops between KeyDown and KeyUp would otherwise leave a modifier held.
    for (UINT key : {VK_CONTROL, VK_SHIFT, VK_MENU}) HeadlessInput::KeyUp(key);
    AfxGetApp()->m_pMainWnd = nullptr;
    // The window goes while its handler, a member of the fixture, still exists.
    if (Window::IsWindow(mainWnd)) mainWnd->Destroy();
    WindowTest::TearDown();
  }
  CPoint Centre(CInst* inst) {
    const Gdiplus::RectF r = Body(inst);
    // Truncates where Pin rounds: 51.6 gives 51 here and 52 there.
    return CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
  }
  Gdiplus::RectF Body(CInst* inst) {
    return wnd->GetView().SchematicRectToClient(CInstHandle(inst).GetScaledRect(wnd->GetView().GetGridSize()));
  }
  CPoint Pin(CInst* inst, int pin) {
    const Gdiplus::PointF p =
        wnd->GetView().SchematicToClient(CInstHandle(inst).GetPinPosition(pin, wnd->GetView().GetGridSize()));
    return CPoint(int(std::lround(p.X)), int(std::lround(p.Y)));
  }
  void Move(CPoint at, UINT keys = 0) { HeadlessInput::MouseMove(W(), at, keys); }
  CursorId Cursor() const { return wnd->GetFeedbackCursor(); }
  std::pair<std::string, std::string> LastHint() const {
    // The placeholder pair avoids calling back() on an empty list.
    return mainHandler.hints.empty() ? std::make_pair(std::string("<none>"), std::string("<none>")) : mainHandler.hints.back();
  }

  std::unique_ptr<CWinApp> ownApp;
  FeedbackMainHandler mainHandler;
  Window* mainWnd = nullptr;
};
