#pragma once
// One text view in a window of twedit's own (800 x 600; an X11 window when a display is in use,
// else headless), and the script's ways in: input as a user gives it, snapshots, waiting until
// input is handled and painted, and the view's state as one line. Every call is made from the
// script's thread; the window lives on the UI thread, so a modal dialog that the view opens
// never blocks the script.
#include <memory>
#include <string>

class EditorSession {
 public:
  EditorSession();
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // Makes the window and the view showing text; throws std::runtime_error on failure.
  void Open(const std::string& text, const std::string& title);
  // Makes a component from path's extension holding text, in a window as the schematic shows it
  // (tools/twedit/ComponentWindow.h); throws std::runtime_error on failure.
  void OpenComponent(const std::string& path, const std::string& text, const std::string& title);
  bool UsesDisplay() const;

  // Mouse input at client pixels of the window: down|up|move|rdown|rup|dbl|wheel, count notches
  // for the wheel (positive turns away from the user).
  void Mouse(const std::string& action, int x, int y, int count);
  // A key by its X keysym name: down|up.
  void Key(const std::string& action, const std::string& keyName);
  void Type(const std::string& text);
  // Waits until all input sent so far is handled and painted (a modal dialog's too).
  void Idle();
  // Writes the window's pixels as a PNG; returns "WIDTHxHEIGHT".
  std::string Snapshot(const std::string& path);
  // "caret=X,Y sel=X1,Y1,X2,Y2 top=T first=C rows=R cell=W row=H margin=M lines=N".
  std::string ViewLine();
  // The component's "state", "text" or "pins" answer (ComponentWindow); throws without one.
  std::string ComponentLine(const std::string& what);
  // Runs until the window is closed.
  void WaitUntilClosed();

 private:
  void AttachDisplay();
  struct State;
  std::unique_ptr<State> m_state;
};
