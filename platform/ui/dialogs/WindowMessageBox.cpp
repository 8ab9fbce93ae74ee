/*
 * Turns a message-box request into a top-level window and blocks its caller in a nested UI loop
 * until there is an answer. Show picks the buttons, keeps a BoxWindow on its own stack, measures
 * it, and then creates the window with that object as its handler. Mouse, key and close messages
 * end in BoxWindow::Answer, which stores the answer and destroys the window, and either of these
 * ends the loop. The two globals name the innermost box; Show saves and restores them, so one box
 * can open over another.
 */
#include "platform/ui/dialogs/WindowMessageBox.h"

#include <algorithm>

#include "platform/ui/window/Pointer.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/window/Window.h"

namespace {

constexpr int kMargin = 16;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr int kButtonGap = 10;
constexpr float kFontSize = 13.0f;

class BoxWindow : public IWindowHandler {
 public:
  BoxWindow(const MessageBoxRequest& request, std::vector<int> buttons, int defaultAnswer, int escapeAnswer)
      : m_text(Cp1252ToUtf8(request.text)), m_buttons(std::move(buttons)), m_default(defaultAnswer), m_escape(escapeAnswer) {}

  // Has to run before the window is created: its result sizes the window, and ButtonRect and
  // OnPaint read the sizes it stores. The one-pixel bitmap only supplies a Graphics to measure
  // with.
  CSize Layout() {
    Gdiplus::Bitmap scratch(1, 1);
    Gdiplus::Graphics g(&scratch);
    Gdiplus::Font font("Arial", kFontSize, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::RectF box;
    g.MeasureString(m_text, &font, Gdiplus::RectF(0, 0, 460, 1000), nullptr, &box);
    // The last button has no gap after it: three buttons take 3 * 90 - 10 = 260 pixels.
    int buttonsWidth = static_cast<int>(m_buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // The added pixel makes up for the fraction that the cast to int drops, so the text is not
    // cut.
    m_textSize = CSize(static_cast<int>(box.Width) + 1, std::max(static_cast<int>(box.Height) + 1, 16));
    int width = std::max(m_textSize.cx, buttonsWidth) + 2 * kMargin;
    int height = kMargin + m_textSize.cy + kMargin + kButtonHeight + kMargin;
    // A short text with one OK button needs only 80 + 32 = 112 pixels and is widened to 200. With
    // text 16 high, the height is 16 + 16 + 16 + 26 + 16 = 90.
    m_size = CSize(std::max(width, 200), height);
    return m_size;
  }

  CRect ButtonRect(size_t index) const {
    int buttonsWidth = static_cast<int>(m_buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    // Centres the whole row of buttons, then steps by button plus gap. In a box 202 wide, two
    // buttons (170 together) start at 16 and 106.
    int left = (m_size.cx - buttonsWidth) / 2 + static_cast<int>(index) * (kButtonWidth + kButtonGap);
    int top = m_size.cy - kMargin - kButtonHeight;
    return CRect(left, top, left + kButtonWidth, top + kButtonHeight);
  }

  // Leaves *rect as it was when the box has no button with this answer.
  bool ButtonRectOf(int answer, CRect* rect) const {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
      if (m_buttons[i] == answer) {
        *rect = ButtonRect(i);
        return true;
      }
    }
    return false;
  }

  bool OnMessage(Window& w, const Message& m, LRESULT* result) override {
    switch (m.message) {
      case WM_LBUTTONUP:
        for (size_t i = 0; i < m_buttons.size(); ++i) {
          // Answer destroys the window, but the loop may go on: the buttons belong to this
          // handler, which lives in Show, and a second answer would be ignored.
          if (ButtonRect(i).PtInRect(m.point)) Answer(w, m_buttons[i]);
        }
        return true;
      case WM_KEYDOWN:
        if (m.wParam == VK_RETURN || m.wParam == VK_SPACE) Answer(w, m_default);
        // Escape does nothing in a box whose escape answer is 0, such as Yes/No or
        // Abort/Retry/Ignore.
        if (m.wParam == VK_ESCAPE && m_escape != 0) Answer(w, m_escape);
        return true;
      case WM_CLOSE:
        if (m_escape != 0) Answer(w, m_escape);
        *result = 0;
        return true;  // a box without a way out cannot be closed
      default:
        return false;
    }
  }

  void OnPaint(Window&, Gdiplus::Graphics& g, const CRect&) override {
    using namespace Gdiplus;
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    SolidBrush background{Color(0xFFF0F0F0)};
    g.FillRectangle(&background, 0.0f, 0.0f, REAL(m_size.cx), REAL(m_size.cy));
    Font font("Arial", kFontSize, FontStyleRegular, UnitPixel);
    SolidBrush ink{Color(0xFF202020)};
    // The width of 460 must match the one in Layout, or the lines would wrap elsewhere than they
    // were measured and could run into the buttons.
    g.DrawString(m_text, &font, RectF(REAL(kMargin), REAL(kMargin), 460, REAL(m_textSize.cy) + 4), nullptr, &ink);
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    for (size_t i = 0; i < m_buttons.size(); ++i) {
      CRect r = ButtonRect(i);
      RectF rf(REAL(r.left), REAL(r.top), REAL(r.Width()), REAL(r.Height()));
      SolidBrush face{Color(0xFFFFFFFF)};
      g.FillRectangle(&face, rf);
      Pen border(Color(m_buttons[i] == m_default ? 0xFF2060C0 : 0xFF909090), m_buttons[i] == m_default ? 2.0f : 1.0f);
      g.DrawRectangle(&border, rf);
      g.DrawString(WindowMessageBoxBackend::ButtonText(m_buttons[i]), &font, rf, &centred, &ink);
    }
  }

  int answer() const { return m_answer; }

 private:
  void Answer(Window& w, int answer) {
    // The first answer wins. Zero stands for "not answered yet" in m_answer, so it can't be stored
    // as an answer.
    if (m_answer != 0 || answer == 0) return;
    // Stored before Destroy, so that a message handled while the window goes away already finds
    // the box answered.
    m_answer = answer;
    w.Destroy();
  }

  std::string m_text;
  std::vector<int> m_buttons;
  int m_default;
  // 0 when neither Escape nor closing the window may answer the box.
  int m_escape;
  int m_answer = 0;
  CSize m_textSize;
  CSize m_size;
};

// Both belong to the innermost running Show. g_currentBox points at a local of that call, so it
// must be put back before the call returns.
Window* g_current = nullptr;
BoxWindow* g_currentBox = nullptr;

}  // namespace

WindowMessageBoxBackend::WindowMessageBoxBackend() : m_previous(SetMessageBoxBackend(this)) {}

// Puts back whatever was installed at construction, so nested back ends have to be destroyed in
// the reverse order of their creation.
WindowMessageBoxBackend::~WindowMessageBoxBackend() { SetMessageBoxBackend(m_previous); }

std::vector<int> WindowMessageBoxBackend::Buttons(unsigned type) {
  // The low four bits select the button set; the other bits of the type are masked off. A value
  // not listed gets a single OK.
  switch (type & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

const char* WindowMessageBoxBackend::ButtonText(int answer) {
  switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "";
  }
}

// Also null once the box's window is destroyed but Show has not yet returned, since g_current is
// still set then.
Window* WindowMessageBoxBackend::CurrentBox() { return Window::IsWindow(g_current) ? g_current : nullptr; }

bool WindowMessageBoxBackend::ButtonRect(int answer, CRect* rect) {
  return CurrentBox() && g_currentBox && g_currentBox->ButtonRectOf(answer, rect);
}

int WindowMessageBoxBackend::Show(const MessageBoxRequest& request) {
  UiLoop& loop = UiLoop::Instance();
  // The window and its loop belong to the UI thread. With no earlier back end to turn to, the
  // type's default answer is returned and nothing is shown.
  if (!loop.IsRunning() || !loop.IsUiThread()) {
    IMessageBoxBackend* fallback = m_previous;
    if (fallback) return fallback->Show(request);
    return DefaultMessageBoxAnswer(request.type);
  }
  std::vector<int> buttons = Buttons(request.type);
  int escape = 0;
  // Cancel is the way out where it is offered, and a lone OK box can be left with OK. Yes/No keeps
  // 0, which forces a choice.
  if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) escape = IDCANCEL;
  if ((request.type & 0xF) == MB_OK) escape = IDOK;
  BoxWindow box(request, buttons, DefaultMessageBoxAnswer(request.type), escape);
  CSize size = box.Layout();

  // Centred over the window that has the focus, else at a fixed place.
  WindowSystem& system = WindowSystem::Instance();
  CPoint at(100, 100);
  Window* owner = system.GetFocus() ? system.GetFocus()->GetTopLevel() : nullptr;
  if (owner) at = CentredInWorkArea(owner, size);
  // Modal: the other windows take no input while the box is up.
  std::vector<Window*> disabled;
  // Runs before the box's window exists, so the box does not disable itself. Only windows that
  // were enabled are noted: with a box over a box, those the outer one disabled stay disabled when
  // the inner one closes.
  for (Window* w : system.TopLevelWindows()) {
    if (w->IsEnabled()) {
      w->Enable(false);
      disabled.push_back(w);
    }
  }
  Window* previousFocus = system.GetFocus();
  Window* previousBox = g_current;
  BoxWindow* previousBoxHandler = g_currentBox;
  WindowCreateParams params;
  params.title = Cp1252ToUtf8(request.caption);
  params.rect = CRect(at.x, at.y, at.x + size.cx, at.y + size.cy);
  params.transientFor = owner;
  // The window uses box as its handler, so it must be gone before this function returns.
  Window* window = Window::Create(params, &box);
  g_current = window;
  g_currentBox = &box;
  if (window) {
    system.SetFocus(window);
    // The window system's keyboard comes to the box, as a window manager gives it a new window.
    system.SetForegroundWindow(window);
    // The second condition ends the loop when something else destroys the window without an
    // answer.
    loop.RunModal([&] { return box.answer() != 0 || !Window::IsWindow(window); });
    // Reached with a live window when the loop stops before an answer; without this the window
    // would keep a handler that no longer exists.
    if (Window::IsWindow(window)) window->Destroy();
  }
  g_current = previousBox;
  g_currentBox = previousBoxHandler;
  for (Window* w : disabled) {
    // The loop ran other code meanwhile, which may have destroyed some of these windows.
    if (Window::IsWindow(w)) w->Enable(true);
  }
  // The keyboard goes back where it was.
  if (Window::IsWindow(previousFocus)) {
    system.SetFocus(previousFocus);
    system.SetForegroundWindow(previousFocus);
  }
  // The type's default stands in when the window could not be created or went away unanswered.
  return box.answer() != 0 ? box.answer() : DefaultMessageBoxAnswer(request.type);
}
