#pragma once
// Modal dialogs in the class library's shape. A dialog is made from a registered template (see
// DialogTemplate.h) as a top-level window of its own (an X window with a display, headless
// otherwise) and runs a nested UI loop until EndDialog; its owner is disabled meanwhile. The
// dialog manages the keyboard: Return presses the default button (or the focused push button),
// Escape is Cancel, Tab and Shift+Tab move through the tab stops, the arrows move within a radio
// group, Alt+letter acts on the control whose caption has that mnemonic. The focus starts on the
// first tab stop, and the dialog takes the window system's keyboard focus; when it ends the focus
// goes back to its owner (else to the window that had it).
#include <memory>
#include <vector>

#include "platform/mfc/CString.h"
#include "platform/ui/dialogs/DataExchange.h"
#include "platform/ui/controls/DialogTemplate.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/Window.h"

class DialogButton;
class DialogControl;
class EditControl;

class CDialog : public IWindowHandler {
 public:
  // parent: the window the dialog belongs to (its top-level window is the owner); may be null.
  explicit CDialog(UINT templateId, Window* parent = nullptr);
  ~CDialog() override;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Runs the dialog; the value passed to EndDialog (IDOK, IDCANCEL ...), IDCANCEL when nothing can
  // answer it (no running UI loop input), -1 when it cannot be made.
  virtual int DoModal();
  // A modeless dialog: made, initialised and shown; it stays until DestroyWindow. False when it
  // cannot be made.
  bool Create();
  void DestroyWindow();
  // A child dialog (a page) inside owner's window at rect (owner's client coordinates), made from
  // this dialog's template, hidden until shown. The owner's Tab order takes in the shown pages'
  // controls after its tab control; Return in a page presses the page's default button.
  bool CreateChild(CDialog& owner, const CRect& rect);
  void ShowPage(bool show);
  UINT GetTemplateId() const { return m_nIDTemplate; }
  // Closes the dialog after the current message with the result DoModal returns.
  void EndDialog(int result);

  // Controls to members (true) or members to controls (false); false when a transfer failed.
  bool UpdateData(bool saveAndValidate = true);

  // The dialog's window while it runs (null otherwise) and its controls.
  Window* GetSafeHwnd() const;
  Window* GetDlgItem(UINT id) const;
  CString GetDlgItemText(UINT id) const;
  void SetDlgItemText(UINT id, const CString& text);
  bool IsDlgButtonChecked(UINT id) const;
  void CheckDlgButton(UINT id, bool checked);
  // Enables or disables a control.
  void EnableDlgItem(UINT id, bool enable);
  // Moves the focus to a control (an edit gets all its text selected).
  void GotoDlgCtrl(Window* control);

  // The text of any window (an edit's text, a control's caption).
  static CString GetWindowText(Window* window);
  static void SetWindowText(Window* window, const CString& text);

  // The controls of this dialog and of its shown pages, in tab order, as they stand.
  std::vector<DialogControlState> GetControlStates() const;
  // What a user does to one control, found here or on a shown page: an edit takes the text (then
  // loses the focus), a check box is clicked when its state differs from value "0"/"1", a combo box
  // or tab control chooses the index; nothing happens to a disabled or hidden control (false).
  bool SetControlValue(UINT id, const std::string& value);
  // Presses a push button here or on a shown page (false when it is missing or disabled).
  bool PressButton(UINT id);
  bool HasEnded() const { return m_ended; }
  // The further controls (combo box, tab control, picture, progress bar) of an id.
  DialogControl* GetControl(UINT id) const;

  // Called once the controls exist: members to controls. True lets the dialog put the focus on
  // the first tab stop; false means the dialog placed the focus itself.
  virtual bool OnInitDialog();
  // IDOK: controls to members (the dialog stays open when that fails), then EndDialog(IDOK).
  virtual void OnOK();
  // IDCANCEL: EndDialog(IDCANCEL).
  virtual void OnCancel();

 protected:
  // The members each control exchanges with.
  virtual void DoDataExchange(CDataExchange* dx);
  // WM_COMMAND from a control (its id and notification code); true when handled. The default runs
  // OnOK and OnCancel for the buttons IDOK and IDCANCEL.
  virtual bool OnCommand(UINT id, UINT code);
  // WM_NOTIFY from a control (TCN_SELCHANGE ...); true when handled.
  virtual bool OnNotify(UINT id, UINT code);

  UINT m_nIDTemplate;
  Window* m_pParentWnd;

 private:
  struct Item;
  bool OnMessage(Window& window, const Message& message, LRESULT* result) override;
  bool PreTranslateMessage(Window& window, const Message& message) override;
  void OnPaint(Window& window, Gdiplus::Graphics& graphics, const CRect& dirty) override;
  bool CreateControls(const DialogTemplate& dialogTemplate);
  void DestroyDialog();
  const Item* ItemOf(const Window* control) const;
  // The item of an id here, else on a shown page, else on a hidden one; its dialog.
  const Item* FindItem(UINT id, const CDialog** owner) const;
  std::vector<Window*> OwnTabStops() const;
  // The tab stops in order: enabled, visible controls that take the focus; a radio group counts
  // once, by its checked button (else its first).
  std::vector<Window*> TabStops() const;
  void MoveFocus(bool backwards);
  void MoveInGroup(bool backwards);
  bool PressMnemonic(char key);
  // The id that Return presses: the focused push button, else the default push button, else IDOK.
  UINT DefaultCommand() const;
  void Command(UINT id);

  Window* m_window = nullptr;
  std::vector<std::unique_ptr<Item>> m_items;
  bool m_ended = false;
  int m_result = IDCANCEL;
  bool m_modeless = false;
  CDialog* m_owner = nullptr;          // set on a page
  std::vector<CDialog*> m_pages;       // pages made inside this dialog
};


