#pragma once
// The modal-dialog service for small dialogs of check boxes and radio groups. One backend answers
// every dialog: a scripted recorder in tests, a small window when a display is there, otherwise
// Cancel. The backend edits the request's check and radio states in place and returns IDOK or
// IDCANCEL; the caller reads the states back only after IDOK.
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/MessageBox.h"

struct DialogCheckBox {
  int id = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
};

struct DialogRadioGroup {
  int id = 0;
  std::vector<std::string> options;
  int index = 0;  // the chosen option; outside the options when none is chosen
};

struct ModalDialogRequest {
  int resourceId = 0;
  std::string title;
  std::vector<DialogCheckBox> checks;
  std::vector<DialogRadioGroup> radios;
};

class IModalDialogBackend {
 public:
  virtual ~IModalDialogBackend() = default;
  virtual int Run(ModalDialogRequest& request) = 0;
};

// Installs a backend (null restores the default) and returns the previous one.
IModalDialogBackend* SetModalDialogBackend(IModalDialogBackend* backend);
// Runs the dialog; IDOK or IDCANCEL.
int RunModalDialog(ModalDialogRequest& request);

// What a test answers to one dialog: the button and the states it sets (by control id; a
// disabled check box keeps its state).
struct ModalDialogAnswer {
  int result = IDOK;
  std::map<int, bool> checks;
  std::map<int, int> radios;
};

// Dialogs as modal windows of the window layer (X11 for users; headless with synthetic input in
// tests). Installs itself; the destructor restores the previous backend. Off the UI thread, or
// while no loop runs, the answer is Cancel.
class Window;
class WindowModalDialogBackend : public IModalDialogBackend {
 public:
  WindowModalDialogBackend();
  ~WindowModalDialogBackend() override;
  WindowModalDialogBackend(const WindowModalDialogBackend&) = delete;
  WindowModalDialogBackend& operator=(const WindowModalDialogBackend&) = delete;
  int Run(ModalDialogRequest& request) override;

  // Shows the dialog as a window; IDCANCEL when it cannot be shown.
  static int RunWindow(ModalDialogRequest& request);
  // The dialog shown now (null when none), and client rectangles of its parts: a check box by
  // id, an option of a radio group by id and index, the OK and Cancel buttons by answer.
  static Window* CurrentDialog();
  static bool CheckRect(int id, CRect* rect);
  static bool OptionRect(int groupId, int index, CRect* rect);
  static bool ButtonRect(int answer, CRect* rect);

 private:
  IModalDialogBackend* m_previous;
};

// Test backend: records every dialog as it was shown and answers from a script (then Cancel).
class ModalDialogRecorder : public IModalDialogBackend {
 public:
  ModalDialogRecorder();
  ~ModalDialogRecorder() override;
  ModalDialogRecorder(const ModalDialogRecorder&) = delete;
  ModalDialogRecorder& operator=(const ModalDialogRecorder&) = delete;
  int Run(ModalDialogRequest& request) override;
  void QueueAnswer(const ModalDialogAnswer& answer);
  std::vector<ModalDialogRequest> Requests() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<ModalDialogRequest> m_requests;
  std::deque<ModalDialogAnswer> m_answers;
  IModalDialogBackend* m_previous;
};
