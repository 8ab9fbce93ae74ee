/*
 * Runs one editing window for a script: calls arrive on the script's thread, while the window,
 * view and component are worked on the UI thread. Open or OpenComponent comes first and fills the
 * shared State; AttachDisplay then readies the X side if there is a display. Input goes through
 * the X server with a display and as posted headless events without one, and in neither case does
 * the call wait for its handling. Idle does that waiting, so a script calls it before ViewLine or
 * ComponentLine, while Snapshot calls it itself.
 */
#include "tools/twedit/EditorSession.h"

#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "codeedit/text/CrystalTextBuffer.h"
#include "codeedit/view/CrystalTextView.h"
#include "codeedit/editor/MultiLineEditor.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/dialogs/UiPlatform.h"
#include "platform/ui/window/Window.h"
#include "platform/ui/backends/X11Backend.h"
#include "tools/twedit/ComponentWindow.h"
#include "tools/twedit/ScriptKeys.h"
#include "tools/twedit/TopLevelTeardown.h"
#include "tools/twedit/XScriptInput.h"
#include "tools/xsession/XSession.h"

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr UINT kViewId = 1;

// The top-level window: keeps its one child filling it and ends the session when closed.
class FrameHandler : public IWindowHandler {
 public:
  std::function<void()> onDestroyed;
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override {
    switch (message.message) {
      case WM_SIZE:
        // The size message can come before the view exists, so a missing child is passed over.
        if (Window* child = window.GetDlgItem(kViewId)) child->Move(window.GetClientRect());
        return false;
      case WM_CLOSE:
        window.Destroy();
        *result = 0;
        return true;
      case WM_DESTROY:
        if (onDestroyed) onDestroyed();
        return false;
      default:
        return false;
    }
  }
};

}  // namespace

// The script's thread and the UI thread share this. The mutex guards closed, which the UI thread
// sets and WaitUntilClosed waits for; buttons is used on the script's thread alone.
struct EditorSession::State {
  CCrystalTextBuffer buffer;
  CCrystalTextView view;
  FrameHandler frame;
  // Set when a component's edit area is shown instead of the text view.
  std::unique_ptr<ComponentWindow> component;
  Window* top = nullptr;
  bool display = false;
  // With a display: input through XTest and pixels read back from the server.
  XSession x;
  // Stays 0 without a display; AttachDisplay fills it in.
  unsigned long xid = 0;
  // Mouse buttons held, as the flags of mouse messages.
  UINT buttons = 0;
  std::mutex mutex;
  std::condition_variable closedChanged;
  bool closed = false;
};

EditorSession::EditorSession() : m_state(std::make_unique<State>()) {}

// Works in two stages, because destroying the window can end a dialog whose caller is still on the
// UI thread's stack and still uses the view or the component.
EditorSession::~EditorSession() {
  State* s = m_state.get();
  // The window first: a dialog open over it ends with it.
  UiLoop::Instance().RunSync([s] {
    // CloseWindow leaves the engine and the component in place for code that is still unwinding;
    // Close frees them in the second stage.
    if (s->component)
      s->component->CloseWindow();
    else if (s->top && Window::IsWindow(s->top) && !s->closed)
      s->top->Destroy();
  });
  // The rest once every dialog's loop and every inner run of the loop has unwound: the view or
  // editor that opened a dialog, or let waiting work run, still runs when that returns.
  TeardownAtTopLevel([](const std::function<void()>& work) { UiLoop::Instance().RunSync(work); },
                     [s] {
                       if (s->component) {
                         s->component->Close();
                         s->component.reset();
                       }
                       s->view.AttachToBuffer(nullptr);
                       WindowSystem::Instance().PaintAll();
                     });
}

// All the building happens in one waited-for call on the UI thread. An early return leaves ok
// false, and the exception is thrown afterwards on the script's thread rather than inside the
// loop.
void EditorSession::Open(const std::string& text, const std::string& title) {
  State* s = m_state.get();
  bool ok = false;
  UiLoop::Instance().RunSync([&] {
    s->display = GetX11Backend() != nullptr;
    s->buffer.ResetToEmpty();
    s->buffer.ReplaceAllText(nullptr, CString(text.c_str()));
    // Set before the window is made, so that its destruction is noticed from the start.
    s->frame.onDestroyed = [s] {
      std::lock_guard<std::mutex> lock(s->mutex);
      s->closed = true;
      s->closedChanged.notify_all();
    };
    WindowCreateParams params;
    params.title = title;
    params.rect = CRect(0, 0, kWidth, kHeight);
    s->top = Window::Create(params, &s->frame);
    if (!s->top) return;
    // FrameHandler finds the view again by this id when the window changes size.
    if (!s->view.Create(s->top, s->top->GetClientRect(), kViewId)) return;
    s->view.SetTextFont("Courier New", 16);
    s->view.SetLineNumbers(true);
    s->view.AttachToBuffer(&s->buffer);
    WindowSystem::Instance().SetFocus(s->view.GetWindow());
    WindowSystem::Instance().PaintAll();
    ok = true;
  });
  if (!ok) throw std::runtime_error("cannot make the editor window");
  AttachDisplay();
}

void EditorSession::OpenComponent(const std::string& path, const std::string& text, const std::string& title) {
  State* s = m_state.get();
  bool ok = false;
  UiLoop::Instance().RunSync([&] {
    s->display = GetX11Backend() != nullptr;
    s->component = std::make_unique<ComponentWindow>();
    s->component->destroyedContext = s;
    // The callback is a plain function pointer, so the lambda captures nothing and gets the State
    // through destroyedContext.
    s->component->onDestroyed = [](void* context) {
      auto* state = static_cast<State*>(context);
      std::lock_guard<std::mutex> lock(state->mutex);
      state->closed = true;
      state->closedChanged.notify_all();
    };
    ok = s->component->Open(path, text, title);
    // Taken even when Open failed, in which case it may be null; the focus is therefore set only
    // on success.
    s->top = s->component->GetTop();
    if (ok) WindowSystem::Instance().SetFocus(s->top);
    WindowSystem::Instance().PaintAll();
  });
  if (!ok) throw std::runtime_error("cannot make the component's window");
  AttachDisplay();
}

// Does nothing without a display. The native window's id is fetched on the UI thread, and the
// script's side waits for the window to be placed, since mouse positions are given relative to it.
void EditorSession::AttachDisplay() {
  State* s = m_state.get();
  if (s->display) {
    s->x.Open();
    UiLoop::Instance().RunSync([s] {
      s->xid = GetX11Backend()->NativeWindow(s->top);
      GetX11Backend()->Sync();
    });
    XScriptInput::WaitPlaced(s->x, s->xid);
    Idle();
  }
}

bool EditorSession::UsesDisplay() const { return m_state->display; }

namespace {

// Runs input on the UI thread without waiting for it: the input may open a modal dialog, whose
// loop then runs the script's later input while it waits.
void PostInput(std::function<void()> input) { UiLoop::Instance().Post(std::move(input)); }

}  // namespace

// The action is checked before anything is sent, so a misspelt one changes no button state.
void EditorSession::Mouse(const std::string& action, int x, int y, int count) {
  State* s = m_state.get();
  if (!XSession::IsMouseAction(action)) throw std::invalid_argument("usage: mouse down|up|move|rdown|rup|mdown|mup|dbl|wheel X Y [N]");
  if (s->display) {
    XScriptInput::Mouse(s->x, s->xid, action, x, y, count);
    return;
  }
  using B = HeadlessInput::Button;
  if (action == "down") s->buttons |= MK_LBUTTON;
  if (action == "up") s->buttons &= ~MK_LBUTTON;
  if (action == "rdown") s->buttons |= MK_RBUTTON;
  if (action == "rup") s->buttons &= ~MK_RBUTTON;
  if (action == "mdown") s->buttons |= MK_MBUTTON;
  if (action == "mup") s->buttons &= ~MK_MBUTTON;
  // Copied now and not when the posted work runs: after down, move, up in quick succession, the
  // move still carries the left button although the up has already cleared it here.
  const UINT held = s->buttons;
  Window* top = s->top;
  const CPoint p(x, y);
  if (action == "down") PostInput([=] { HeadlessInput::MouseDown(top, p, B::Left); });
  else if (action == "up") PostInput([=] { HeadlessInput::MouseUp(top, p, B::Left); });
  else if (action == "rdown") PostInput([=] { HeadlessInput::MouseDown(top, p, B::Right); });
  else if (action == "rup") PostInput([=] { HeadlessInput::MouseUp(top, p, B::Right); });
  else if (action == "mdown") PostInput([=] { HeadlessInput::MouseDown(top, p, B::Middle); });
  else if (action == "mup") PostInput([=] { HeadlessInput::MouseUp(top, p, B::Middle); });
  else if (action == "move") PostInput([=] { HeadlessInput::MouseMove(top, p, held); });
  else if (action == "dbl") PostInput([=] { HeadlessInput::DoubleClick(top, p, B::Left); });
  else {
    // One message a notch, as a wheel sends them.
    const int delta = count < 0 ? -static_cast<int>(WHEEL_DELTA) : static_cast<int>(WHEEL_DELTA);
    // A count of 3 posts three events of one notch each, -2 posts two the other way, and 0 posts
    // none.
    for (int i = 0; i < std::abs(count); ++i) PostInput([=] { HeadlessInput::Wheel(top, p, delta); });
  }
}

void EditorSession::Key(const std::string& action, const std::string& keyName) {
  State* s = m_state.get();
  if (s->display) {
    XScriptInput::Key(s->x, action, keyName);
    return;
  }
  // The name is looked up here, on the script's thread, before anything is posted. Headless, an
  // action other than "down" counts as a release.
  const UINT key = VirtualKeyOfName(keyName);
  if (action == "down") PostInput([key] { HeadlessInput::PressKey(key); });
  else PostInput([key] { HeadlessInput::KeyUp(key); });
}

void EditorSession::Type(const std::string& text) {
  State* s = m_state.get();
  // Checked ahead of the branch, so the same texts are accepted with and without a display.
  RequirePrintableText(text);
  if (s->display) {
    XScriptInput::Type(s->x, text);
    return;
  }
  PostInput([text] { HeadlessInput::TypeText(text.c_str()); });
}

// With a display, each round first posts the handling of X events, then paints in a call it waits
// for. Without one there are no X events to fetch, and the rounds just paint.
void EditorSession::Idle() {
  State* s = m_state.get();
  if (s->display) s->x.Sync();
  // X input is handled in posted work, never inside the waited-for call: a key may open a modal
  // dialog, whose loop then runs the later work while the key's handler waits. Two rounds: work
  // done in the first may post more (a dialog opening, a repaint).
  for (int round = 0; round < 2; ++round) {
    if (s->display) {
      PostInput([] {
        if (X11WindowBackend* x11 = GetX11Backend()) {
          x11->Sync();
          x11->ProcessEvents();
        }
      });
    }
    UiLoop::Instance().RunSync([s] {
      WindowSystem::Instance().PaintAll();
      // Sent on to the server after painting, so that pixels read back next show the new state.
      if (X11WindowBackend* x11 = s->display ? GetX11Backend() : nullptr) x11->Sync();
    });
  }
}

std::string EditorSession::Snapshot(const std::string& path) {
  State* s = m_state.get();
  Idle();
  if (s->display) return s->x.Snapshot(s->xid, path);
  bool saved = false;
  CRect rect;
  UiLoop::Instance().RunSync([&] {
    // A closed window saves nothing, so saved stays false and the call throws.
    if (!s->closed) {
      saved = s->top->SaveSnapshotPng(path);
      rect = s->top->GetClientRect();
    }
  });
  if (!saved) throw std::runtime_error("cannot write " + path);
  return std::to_string(rect.Width()) + "x" + std::to_string(rect.Height());
}

std::string EditorSession::ViewLine() {
  State* s = m_state.get();
  std::string line;
  UiLoop::Instance().RunSync([&] {
    // In a component session this is the in-place editor during an edit, else the editor that
    // paints the face; without one the answer is an empty line.
    CCrystalTextView* shown = s->component ? s->component->ShownEditor() : &s->view;
    if (!shown) return;
    CCrystalTextView& v = *shown;
    CPoint from, to;
    v.GetSelection(from, to);
    if (to.y < from.y || (to.y == from.y && to.x < from.x)) std::swap(from, to);
    const CPoint caret = v.GetCaretTextPos();
    // Thirteen ints of at most 11 characters and about 60 characters of labels stay below 256.
    char text[256];
    std::snprintf(text, sizeof text,
                  "caret=%d,%d sel=%d,%d,%d,%d top=%d first=%d rows=%d cell=%d row=%d margin=%d lines=%d", caret.x,
                  caret.y, from.x, from.y, to.x, to.y, v.GetTopRow(), v.GetFirstColumn(), v.GetVisibleRows(),
                  v.GetCellWidth(), v.GetRowHeight(), v.GetMarginWidth(), v.GetLineCount());
    line = text;
  });
  return line;
}

// The condition is tested before waiting, so a window already closed returns at once. Calling this
// on the UI thread would block the very thread that sets closed.
void EditorSession::WaitUntilClosed() {
  State* s = m_state.get();
  std::unique_lock<std::mutex> lock(s->mutex);
  s->closedChanged.wait(lock, [s] { return s->closed; });
}

// Any word other than "state" and "text" gets the connectors' answer.
std::string EditorSession::ComponentLine(const std::string& what) {
  State* s = m_state.get();
  if (!s->component) throw std::invalid_argument(what + " needs a component (twedit FILE)");
  std::string line;
  UiLoop::Instance().RunSync([&] {
    if (!s->component->GetComponent()) return;
    if (what == "state") line = s->component->StateLine();
    else if (what == "text") line = s->component->TextLines();
    else line = s->component->PinsLine();
  });
  return line;
}
