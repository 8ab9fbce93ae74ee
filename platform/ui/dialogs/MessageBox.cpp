/*
 * Sends a message-box request to the installed backend, or to one that prints it to stderr and
 * answers with the default button when none is installed. On the UI thread the caller gets the
 * backend's own answer; from another thread the box is handed over and the caller gets the default
 * answer without waiting. The recorder installs itself as the backend and keeps requests and
 * scripted answers under one mutex.
 */
#include "platform/ui/dialogs/MessageBox.h"

#include <atomic>
#include <cstdio>

#include "platform/base/ProcessValues.h"
#include "platform/base/UiThread.h"

namespace {

class StderrBackend : public IMessageBoxBackend {
 public:
  int Show(const MessageBoxRequest& request) override {
    std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(request.caption).c_str(), Cp1252ToUtf8(request.text).c_str());
    return DefaultMessageBoxAnswer(request.type);
  }
};

StderrBackend g_stderrBackend;
std::atomic<IMessageBoxBackend*> g_messageBoxBackend{nullptr};

IMessageBoxBackend* CurrentMessageBoxBackend() {
  IMessageBoxBackend* b = g_messageBoxBackend.load();
  return b ? b : &g_stderrBackend;
}

}  // namespace

int DefaultMessageBoxAnswer(unsigned type) {
  // The low four bits pick the button set, bits 8 to 11 the default button: 0x104 (MB_YESNO |
  // MB_DEFBUTTON2) reads row 4, column 1, which is IDNO. Short rows repeat their last button, so
  // every column holds a valid answer.
  unsigned buttons = type & 0xF;
  unsigned def = (type >> 8) & 0xF;
  static const int kButtons[6][3] = {
      {IDOK, IDOK, IDOK}, {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO}, {IDRETRY, IDCANCEL, IDCANCEL}};
  if (buttons > 5) buttons = 0;
  if (def > 2) def = 0;
  return kButtons[buttons][def];
}

IMessageBoxBackend* SetMessageBoxBackend(IMessageBoxBackend* backend) { return g_messageBoxBackend.exchange(backend); }

int ShowMessageBox(const CString& text, const CString& caption, unsigned type) {
  MessageBoxRequest request{text.str(), caption.str(), type, false};
  if (IsOnUiThread()) return CurrentMessageBoxBackend()->Show(request);
  request.posted = true;
  // The lambda owns a copy of the request because the caller may return first; the backend is
  // looked up when the box is shown.
  RunOrPostToUiThread([request]() { CurrentMessageBoxBackend()->Show(request); });
  return DefaultMessageBoxAnswer(type);
}

int AfxMessageBox(const CString& text, unsigned type) { return ShowMessageBox(text, GetProductName(), type); }

MessageBoxRecorder::MessageBoxRecorder() : m_previous(SetMessageBoxBackend(this)) {}

// Recorders must be destroyed in reverse order of construction, or a dead one is reinstalled.
MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxBackend(m_previous); }

int MessageBoxRecorder::Show(const MessageBoxRequest& request) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_boxes.push_back(request);
  if (!m_answers.empty()) {
    int a = m_answers.front();
    m_answers.pop_front();
    return a;
  }
  return DefaultMessageBoxAnswer(request.type);
}

void MessageBoxRecorder::QueueAnswer(int answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_answers.push_back(answer);
}

std::vector<MessageBoxRequest> MessageBoxRecorder::Boxes() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_boxes;
}

std::vector<std::string> MessageBoxRecorder::Texts() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<std::string> out;
  for (const auto& b : m_boxes) out.push_back(b.text);
  return out;
}

void MessageBoxRecorder::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_boxes.clear();
  m_answers.clear();
}
