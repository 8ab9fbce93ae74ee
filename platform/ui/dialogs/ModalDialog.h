#pragma once
// The modal-dialog service for small dialogs of check boxes and radio groups. One backend answers
// every dialog: a scripted recorder in tests, a small window when a display is there, otherwise
// Cancel. The backend edits the request's check and radio states in place and returns IDOK or
// IDCANCEL; the caller reads the states back only after IDOK.
// Template dialogs (CDialog) run as windows of their own; a recorder installed here answers them
// instead, as a user would fill them: edit texts, boxes 0/1, combo and tab indexes, then the
// finishing button.
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Geometry.h"
#include "platform/ui/controls/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBox.h"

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
  // A template dialog: its controls as it was shown (after its initialisation), in tab order.
  std::vector<DialogControlState> controls;
};

class CDialog;
class IModalDialogBackend {
 public:
  virtual ~IModalDialogBackend() = default;
  virtual int Run(ModalDialogRequest& request) = 0;
  // A template dialog just initialised: true when the backend answered it (it ended, or is to be
  // ended as Cancel); false lets it run as a window.
  virtual bool AnswerDialog(CDialog& dialog) {
    (void)dialog;
    return false;
  }
};

// Installs a backend (null restores the default) and returns the previous one.
IModalDialogBackend* SetModalDialogBackend(IModalDialogBackend* backend);
// Runs the dialog; IDOK or IDCANCEL.
int RunModalDialog(ModalDialogRequest& request);
// Offers a template dialog to the installed backend (CDialog::DoModal calls it).
bool AnswerDialogFromBackend(CDialog& dialog);

// What a test answers to one dialog: the button and the states it sets (by control id; a
// disabled check box keeps its state).
struct ModalDialogAnswer {
  int result = IDOK;
  std::map<int, bool> checks;
  std::map<int, int> radios;
};

// What a test answers to a template dialog: values by control id (an edit's text, "0"/"1" for a
// box, an index for a combo box or tab control), then the finishing button is pressed; a dialog
// that the button does not end ends as Cancel. (A ModalDialogAnswer given to a template dialog
// sets its boxes and presses IDOK or IDCANCEL as its result says.)
struct TemplateDialogAnswer {
  std::map<int, std::string> values;
  int button = IDOK;
};

// Dialogs as modal windows of the window layer (X11 for users; headless with synthetic input in
// tests), holding the window system's keyboard focus while they are up. Installs itself; the
// destructor restores the previous backend. Off the UI thread, or while no loop runs, the answer
// is Cancel.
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
  bool AnswerDialog(CDialog& dialog) override;
  void QueueAnswer(const ModalDialogAnswer& answer);
  void QueueAnswer(const TemplateDialogAnswer& answer);
  // The answer once the queue is empty (none: Cancel).
  void SetFallbackAnswer(const TemplateDialogAnswer& answer);
  std::vector<ModalDialogRequest> Requests() const;
  // The values a template dialog answer could not set (missing, disabled or hidden controls), as
  // "ID=VALUE", and the finishing buttons that could not be pressed, as "ID".
  std::vector<std::string> Refused() const;

 private:
  // One queued answer in either form.
  struct Queued {
    ModalDialogAnswer basic;
    TemplateDialogAnswer filled;
    bool isTemplate = false;
  };
  bool NextAnswer(Queued* answer);

  mutable std::mutex m_mutex;
  std::vector<ModalDialogRequest> m_requests;
  std::deque<Queued> m_answers;
  bool m_hasFallback = false;
  Queued m_fallback;
  std::vector<std::string> m_refused;
  IModalDialogBackend* m_previous;
};
