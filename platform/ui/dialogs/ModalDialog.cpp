/*
 * Runs small check-box and radio dialogs through an exchangeable backend, and lets an installed
 * backend answer template dialogs in place of a user. The window path edits a copy of the request
 * inside a nested UI loop, with the other top-level windows disabled, and copies it back on OK.
 * The recorder path opens no window: it stores what was asked, takes the next scripted answer and
 * applies it to the request or to the template dialog's controls. Backends install themselves on
 * construction and restore the previous one on destruction, so their lifetimes must nest.
 */
#include "platform/ui/dialogs/ModalDialog.h"

#include <algorithm>
#include <atomic>

#include "platform/ui/dialogs/Dialog.h"
#include "platform/ui/controls/DialogButton.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/dialogs/UiPlatform.h"
#include "platform/ui/window/Window.h"

namespace {

constexpr int kDialogMargin = 14;
constexpr int kRowHeight = 22;
constexpr int kBoxSize = 13;
constexpr int kWidth = 260;
constexpr int kDialogButtonWidth = 80;
constexpr int kDialogButtonHeight = 26;
constexpr float kDialogFontSize = 13.0f;

// The dialog as a window of the window layer: one row per check box, then a row per radio option,
// then OK and Cancel. Clicks toggle boxes and choose options; Enter is OK, Escape and closing
// the window are Cancel.
class DialogWindow : public IWindowHandler {
 public:
  explicit DialogWindow(ModalDialogRequest& request) : m_request(request) {
    // Each check box and each radio option takes one row. Two boxes and a group of three options
    // make 5 rows, so the height is 14 + 110 + 14 + 26 + 14 = 178.
    int rows = static_cast<int>(request.checks.size());
    for (const DialogRadioGroup& g : request.radios) rows += static_cast<int>(g.options.size());
    m_size = CSize(kWidth, kDialogMargin + rows * kRowHeight + kDialogMargin + kDialogButtonHeight + kDialogMargin);
  }
  CSize Size() const { return m_size; }
  // Stays 0 until the user decides; RunWindow polls it to end the modal loop.
  int answer() const { return m_answer; }

  CRect RowRect(int row) const {
    const int top = kDialogMargin + row * kRowHeight;
    return CRect(kDialogMargin, top, m_size.cx - kDialogMargin, top + kRowHeight);
  }
  // The row of a check box or of a radio option; -1 when there is none.
  int CheckRow(int id) const {
    for (size_t i = 0; i < m_request.checks.size(); ++i)
      if (m_request.checks[i].id == id) return static_cast<int>(i);
    return -1;
  }
  int OptionRow(int groupId, int index) const {
    // Options are numbered on from the check boxes, group after group. With two boxes and groups
    // of three and two options, index 1 of the second group is row 2 + 3 + 1 = 6.
    int row = static_cast<int>(m_request.checks.size());
    for (const DialogRadioGroup& g : m_request.radios) {
      if (g.id == groupId) return index >= 0 && index < static_cast<int>(g.options.size()) ? row + index : -1;
      row += static_cast<int>(g.options.size());
    }
    return -1;
  }
  CRect ButtonRect(int which) const {
    const int top = m_size.cy - kDialogMargin - kDialogButtonHeight;
    // The buttons are laid out from the right margin with a gap of 10. At width 260, OK (0) spans
    // 76 to 156 and Cancel (1) spans 166 to 246.
    const int left = m_size.cx - kDialogMargin - (2 - which) * (kDialogButtonWidth + 10) + 10;
    return CRect(left, top, left + kDialogButtonWidth, top + kDialogButtonHeight);
  }

  bool OnMessage(Window& w, const Message& m, LRESULT* result) override {
    switch (m.message) {
      case WM_LBUTTONUP: {
        if (ButtonRect(0).PtInRect(m.point)) return Answer(w, IDOK);
        if (ButtonRect(1).PtInRect(m.point)) return Answer(w, IDCANCEL);
        // The row counter must advance for every box and option, hit or not, in the order OnPaint
        // draws them. It therefore stands before the enabled test: a disabled box ignores the
        // click but still takes up its row.
        int row = 0;
        for (DialogCheckBox& box : m_request.checks) {
          if (RowRect(row++).PtInRect(m.point) && box.enabled) box.checked = !box.checked;
        }
        for (DialogRadioGroup& g : m_request.radios) {
          for (int k = 0; k < static_cast<int>(g.options.size()); ++k)
            if (RowRect(row++).PtInRect(m.point)) g.index = k;
        }
        w.Invalidate();
        return true;
      }
      case WM_KEYDOWN:
        if (m.wParam == VK_RETURN) Answer(w, IDOK);
        if (m.wParam == VK_ESCAPE) Answer(w, IDCANCEL);
        return true;
      case WM_CLOSE:
        // Closing is handled here so that it is recorded as Cancel before the window goes.
        Answer(w, IDCANCEL);
        *result = 0;
        return true;
      default:
        return false;
    }
  }

  void OnPaint(Window&, Gdiplus::Graphics& g, const CRect&) override {
    using namespace Gdiplus;
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    SolidBrush background{Color(0xFFF0F0F0)};
    g.FillRectangle(&background, 0.0f, 0.0f, REAL(m_size.cx), REAL(m_size.cy));
    Font font("Arial", kDialogFontSize, FontStyleRegular, UnitPixel);
    SolidBrush ink{Color(0xFF202020)}, grey{Color(0xFF909090)}, white{Color(0xFFFFFFFF)};
    Pen border(Color(0xFF606060), 1.0f);
    StringFormat left;
    left.SetLineAlignment(StringAlignmentCenter);
    int row = 0;
    // Draws one row: the mark, centred by (22 - 13) / 2 = 4 pixels from the top, then the label 8
    // pixels to its right.
    auto mark = [&](const CRect& r, bool round, bool on, bool enabled, const std::string& text) {
      const RectF box(REAL(r.left), REAL(r.top + (kRowHeight - kBoxSize) / 2), REAL(kBoxSize), REAL(kBoxSize));
      DialogButton::DrawMark(g, box, round, on, white, ink, border);
      const RectF label(REAL(r.left + kBoxSize + 8), REAL(r.top), REAL(r.Width() - kBoxSize - 8), REAL(kRowHeight));
      g.DrawString(text, &font, label, &left, enabled ? &ink : &grey);
    };
    for (const DialogCheckBox& box : m_request.checks) mark(RowRect(row++), false, box.checked, box.enabled, box.text);
    // A group index outside the options matches no k, so the group is drawn with nothing chosen.
    for (const DialogRadioGroup& grp : m_request.radios)
      for (int k = 0; k < static_cast<int>(grp.options.size()); ++k)
        mark(RowRect(row++), true, grp.index == k, true, grp.options[static_cast<size_t>(k)]);
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    const char* texts[2] = {"OK", "Cancel"};
    for (int b = 0; b < 2; ++b) {
      const CRect r = ButtonRect(b);
      const RectF rf(REAL(r.left), REAL(r.top), REAL(r.Width()), REAL(r.Height()));
      g.FillRectangle(&white, rf);
      g.DrawRectangle(&border, rf);
      g.DrawString(texts[b], &font, rf, &centred, &ink);
    }
  }

 private:
  // The first answer wins. It is stored before Destroy, so a message that arrives during
  // destruction cannot replace it or destroy the window twice.
  bool Answer(Window& w, int answer) {
    if (m_answer == 0) {
      m_answer = answer;
      w.Destroy();
    }
    return true;
  }

  // Refers to RunWindow's working copy, so clicks do not reach the caller's request until OK.
  ModalDialogRequest& m_request;
  CSize m_size;
  int m_answer = 0;
};

// The innermost dialog shown now and its handler. RunWindow saves and restores both, so a nested
// dialog gives way to the outer one when it ends.
Window* g_currentModal = nullptr;
DialogWindow* g_currentDialog = nullptr;

// With a display and on the running UI loop: a window. Otherwise nobody can answer.
class DefaultBackend : public IModalDialogBackend {
 public:
  int Run(ModalDialogRequest& request) override {
    if (!GetX11Backend()) return IDCANCEL;
    // Uses the static function directly, because constructing a WindowModalDialogBackend would
    // install it as the backend.
    return WindowModalDialogBackend::RunWindow(request);
  }
};

DefaultBackend g_defaultBackend;
std::atomic<IModalDialogBackend*> g_dialogBackend{nullptr};

}  // namespace

WindowModalDialogBackend::WindowModalDialogBackend() : m_previous(SetModalDialogBackend(this)) {}

WindowModalDialogBackend::~WindowModalDialogBackend() { SetModalDialogBackend(m_previous); }

int WindowModalDialogBackend::Run(ModalDialogRequest& request) { return RunWindow(request); }

// The window may already be destroyed while RunWindow is still unwinding, hence the IsWindow test
// before the pointer is handed out.
Window* WindowModalDialogBackend::CurrentDialog() { return Window::IsWindow(g_currentModal) ? g_currentModal : nullptr; }

bool WindowModalDialogBackend::CheckRect(int id, CRect* rect) {
  // The handler is asked only while its window lives; on failure the caller's rect is left
  // untouched.
  const int row = CurrentDialog() && g_currentDialog ? g_currentDialog->CheckRow(id) : -1;
  if (row < 0) return false;
  *rect = g_currentDialog->RowRect(row);
  return true;
}

bool WindowModalDialogBackend::OptionRect(int groupId, int index, CRect* rect) {
  const int row = CurrentDialog() && g_currentDialog ? g_currentDialog->OptionRow(groupId, index) : -1;
  if (row < 0) return false;
  *rect = g_currentDialog->RowRect(row);
  return true;
}

bool WindowModalDialogBackend::ButtonRect(int answer, CRect* rect) {
  if (!CurrentDialog() || !g_currentDialog || (answer != IDOK && answer != IDCANCEL)) return false;
  *rect = g_currentDialog->ButtonRect(answer == IDOK ? 0 : 1);
  return true;
}

int WindowModalDialogBackend::RunWindow(ModalDialogRequest& request) {
  UiLoop& loop = UiLoop::Instance();
  // A nested loop can run only on the UI thread of a running loop; elsewhere the dialog counts as
  // cancelled.
  if (!loop.IsRunning() || !loop.IsUiThread()) return IDCANCEL;
  ModalDialogRequest edited = request;
  DialogWindow dialog(edited);
  const CSize size = dialog.Size();
  WindowSystem& system = WindowSystem::Instance();
  // Remembers just the windows disabled here. Those an outer dialog had already disabled are
  // skipped, so they stay disabled when this one ends. The list is built before the dialog's own
  // window exists, which keeps that window enabled.
  std::vector<Window*> disabled;
  for (Window* w : system.TopLevelWindows()) {
    if (w->IsEnabled()) {
      w->Enable(false);
      disabled.push_back(w);
    }
  }
  WindowCreateParams params;
  params.title = request.title;
  params.rect = CRect(100, 100, 100 + size.cx, 100 + size.cy);
  Window* previousFocus = system.GetFocus();
  Window* window = Window::Create(params, &dialog);
  Window* previous = g_currentModal;
  DialogWindow* previousDialog = g_currentDialog;
  g_currentModal = window;
  g_currentDialog = &dialog;
  if (window) {
    system.SetFocus(window);
    // The window system's keyboard comes to the dialog while it is up, then goes back.
    system.SetForegroundWindow(window);
    // The second condition ends the loop when the window is destroyed without an answer, as
    // StopUiPlatform does with all top-level windows.
    loop.RunModal([&] { return dialog.answer() != 0 || !Window::IsWindow(window); });
    // The window calls back into dialog, a local of this function, so it must not outlive this
    // call.
    if (Window::IsWindow(window)) window->Destroy();
  }
  g_currentModal = previous;
  g_currentDialog = previousDialog;
  for (Window* w : disabled) {
    // Windows may have been destroyed while the loop ran, so each pointer is checked before use;
    // the same holds for the earlier focus window below.
    if (Window::IsWindow(w)) w->Enable(true);
  }
  if (Window::IsWindow(previousFocus)) {
    system.SetFocus(previousFocus);
    system.SetForegroundWindow(previousFocus);
  }
  // An answer of 0, from a window that was never created or vanished unanswered, becomes Cancel.
  const int answer = dialog.answer() == IDOK ? IDOK : IDCANCEL;
  if (answer == IDOK) request = edited;
  return answer;
}

IModalDialogBackend* SetModalDialogBackend(IModalDialogBackend* backend) { return g_dialogBackend.exchange(backend); }

int RunModalDialog(ModalDialogRequest& request) {
  IModalDialogBackend* backend = g_dialogBackend.load();
  return (backend ? backend : &g_defaultBackend)->Run(request);
}

ModalDialogRecorder::ModalDialogRecorder() : m_previous(SetModalDialogBackend(this)) {}

ModalDialogRecorder::~ModalDialogRecorder() { SetModalDialogBackend(m_previous); }

bool AnswerDialogFromBackend(CDialog& dialog) {
  // With no backend installed the result is false and the template dialog runs as its own window;
  // the default backend is not consulted.
  IModalDialogBackend* backend = g_dialogBackend.load();
  return backend && backend->AnswerDialog(dialog);
}

// The caller must hold m_mutex. Queued answers are used up in order, while the fallback is copied
// and can serve any number of dialogs.
bool ModalDialogRecorder::NextAnswer(Queued* answer) {
  if (!m_answers.empty()) {
    *answer = m_answers.front();
    m_answers.pop_front();
    return true;
  }
  if (!m_hasFallback) return false;
  *answer = m_fallback;
  return true;
}

void ModalDialogRecorder::SetFallbackAnswer(const TemplateDialogAnswer& answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_fallback = Queued();
  m_fallback.filled = answer;
  m_fallback.isTemplate = true;
  m_hasFallback = true;
}

std::vector<std::string> ModalDialogRecorder::Refused() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_refused;
}

bool ModalDialogRecorder::AnswerDialog(CDialog& dialog) {
  Queued queued;
  bool answered = false;
  // Taken before any value is set, so the recorded request shows the dialog as it was initialised.
  std::vector<DialogControlState> controls = dialog.GetControlStates();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    ModalDialogRequest shown;
    shown.resourceId = static_cast<int>(dialog.GetTemplateId());
    if (Window* w = dialog.GetSafeHwnd()) shown.title = w->GetTitle();
    shown.controls = controls;
    m_requests.push_back(std::move(shown));
    answered = NextAnswer(&queued);
  }
  // Nested dialogs may run while this one is filled: the lock is not held from here on.
  if (!answered) {
    dialog.PressButton(IDCANCEL);
    return true;
  }
  // Reads the controls afresh on each call, since setting one value may change others. An unknown
  // id comes back as Static, which no pass below accepts, so its value ends up among the refused
  // ones.
  auto kindOf = [&](int id) {
    for (const DialogControlState& c : dialog.GetControlStates())
      if (static_cast<int>(c.id) == id) return c.kind;
    return DialogItemKind::Static;
  };
  TemplateDialogAnswer answer = queued.filled;
  if (!queued.isTemplate) {
    answer.values.clear();
    // A basic answer is turned into control values: boxes become "1" or "0", its radio entries are
    // not used, and any result but IDOK presses Cancel.
    for (const auto& [id, on] : queued.basic.checks) answer.values[id] = on ? "1" : "0";
    answer.button = queued.basic.result == IDOK ? IDOK : IDCANCEL;
  }
  std::vector<std::string> refused;
  std::map<int, std::string> pending = answer.values;
  // As a user fills a dialog: the tab first (it shows the page), then edits, boxes and choices,
  // then the edits that a box has enabled meanwhile.
  auto apply = [&](auto wanted) {
    for (auto it = pending.begin(); it != pending.end();) {
      if (!wanted(kindOf(it->first)) || !dialog.SetControlValue(static_cast<UINT>(it->first), it->second)) {
        ++it;
        continue;
      }
      it = pending.erase(it);
      // Setting a value can end the dialog, after which this pass must not touch it again.
      if (dialog.HasEnded()) return;
    }
  };
  apply([](DialogItemKind k) { return k == DialogItemKind::TabControl; });
  apply([](DialogItemKind k) { return k == DialogItemKind::Edit; });
  apply([](DialogItemKind k) { return k == DialogItemKind::CheckBox || k == DialogItemKind::RadioButton; });
  apply([](DialogItemKind k) { return k == DialogItemKind::ComboBox; });
  apply([](DialogItemKind k) { return k == DialogItemKind::Edit; });
  // Whatever is still pending was not set, and is noted in the form "20=text".
  for (const auto& [id, value] : pending) refused.push_back(std::to_string(id) + "=" + value);
  const int button = answer.button;
  if (!dialog.HasEnded() && !dialog.PressButton(static_cast<UINT>(button))) refused.push_back(std::to_string(button));
  if (!refused.empty()) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refused.insert(m_refused.end(), refused.begin(), refused.end());
  }
  return true;
}

int ModalDialogRecorder::Run(ModalDialogRequest& request) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Recorded before the answer is applied, so tests see the states the caller passed in.
  m_requests.push_back(request);
  Queued queued;
  // A template answer does not fit this kind of dialog: it is used up and gives Cancel. The
  // fallback is stored as a template answer, so it gives Cancel here too.
  if (!NextAnswer(&queued) || queued.isTemplate) return IDCANCEL;
  const ModalDialogAnswer& answer = queued.basic;
  for (DialogCheckBox& box : request.checks) {
    auto it = answer.checks.find(box.id);
    // Boxes without an entry keep their state, and so do disabled ones, as with a click in the
    // window.
    if (it != answer.checks.end() && box.enabled) box.checked = it->second;
  }
  for (DialogRadioGroup& group : request.radios) {
    auto it = answer.radios.find(group.id);
    // The index is taken without a range check, so a script can also leave a group with nothing
    // chosen.
    if (it != answer.radios.end()) group.index = it->second;
  }
  return answer.result;
}

void ModalDialogRecorder::QueueAnswer(const ModalDialogAnswer& answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Queued q;
  q.basic = answer;
  m_answers.push_back(q);
}

void ModalDialogRecorder::QueueAnswer(const TemplateDialogAnswer& answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  Queued q;
  q.filled = answer;
  q.isTemplate = true;
  m_answers.push_back(q);
}

std::vector<ModalDialogRequest> ModalDialogRecorder::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}
