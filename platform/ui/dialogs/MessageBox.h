#pragma once
// The message-box service. One backend answers every box: a scripted recorder in tests, a small
// window when a display is there, stderr otherwise. A box asked for off the UI thread is never
// modal there: it is posted to the UI thread and the caller gets the default answer at once.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mfc/CString.h"

enum : unsigned {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
  MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40, MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200, MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
  MB_TOPMOST = 0x40000, MB_SETFOREGROUND = 0x10000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  unsigned type = MB_OK;
  bool posted = false;  // true when it was asked for off the UI thread and shown later
};

// The answer a box gives when nobody can be asked: its default button.
int DefaultMessageBoxAnswer(unsigned type);

class IMessageBoxBackend {
 public:
  virtual ~IMessageBoxBackend() = default;
  virtual int Show(const MessageBoxRequest& request) = 0;
};

// Installs a backend (null restores the default) and returns the previous one.
IMessageBoxBackend* SetMessageBoxBackend(IMessageBoxBackend* backend);

int ShowMessageBox(const CString& text, const CString& caption, unsigned type = MB_OK);
// The platform's application-level box: the product name as caption.
int AfxMessageBox(const CString& text, unsigned type = MB_OK);

// Test backend: records every box and answers from a script (then the default button).
class MessageBoxRecorder : public IMessageBoxBackend {
 public:
  MessageBoxRecorder();
  ~MessageBoxRecorder() override;
  int Show(const MessageBoxRequest& request) override;
  void QueueAnswer(int answer);
  std::vector<MessageBoxRequest> Boxes() const;
  std::vector<std::string> Texts() const;
  void Clear();

 private:
  mutable std::mutex m_mutex;
  std::vector<MessageBoxRequest> m_boxes;
  std::deque<int> m_answers;
  IMessageBoxBackend* m_previous;
};
