#pragma once
// A connection to an X display that plays the user for the test tools: real mouse and key input
// through the XTest extension (keys by their X keysym names), and a window's pixels read back
// from the server as a PNG.
#include <string>
#include <vector>

class XSession {
 public:
  XSession() = default;
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  // Connects to the display (null: $DISPLAY) and checks for XTest; throws on failure.
  void Open(const char* displayName = nullptr);
  // Releases the keys and buttons still held down and disconnects: the server keeps XTest's
  // presses after their client has gone, so they would stay down for every later program.
  void Close();
  bool IsOpen() const { return m_display != nullptr; }
  void* DisplayHandle() const { return m_display; }  // Display*
  // Waits until the server has handled every request sent so far.
  void Sync();

  // Writes the window's pixels as an 8-bit RGBA PNG; returns "WIDTHxHEIGHT". Throws on failure.
  std::string Snapshot(unsigned long window, const std::string& path);
  // Mouse input at the window's coordinates: down|up|move|rdown|rup|dbl|wheel (count notches;
  // negative turns towards the user), and the middle button's mdown|mup. An unknown action throws std::invalid_argument.
  void Mouse(unsigned long window, const std::string& action, int x, int y, int count);
  static bool IsMouseAction(const std::string& action);
  // A key by its X keysym name (a, Return, space ...): down|up (else std::invalid_argument).
  void Key(const std::string& action, const std::string& keyName);
  // The keysym of an X key name (0 when there is none); needs no display.
  static unsigned long KeySymOf(const std::string& keyName);
  // Types printable ASCII text (else std::invalid_argument); the number of key events sent.
  int Type(const std::string& text);

  // Where a point of the window lies on the screen; false when the window is gone.
  bool RootPoint(unsigned long window, int x, int y, int* rootX, int* rootY);
  // Where the pointer is (screen pixels).
  void PointerAt(int* rootX, int* rootY);
  // Whether the window is mapped and shown (a window manager has framed and placed it).
  bool IsShownOnScreen(unsigned long window);
  int ScreenWidth();
  int ScreenHeight();

 private:
  void* Checked() const;  // the display; throws when none is open
  void MoveTo(unsigned long window, int x, int y);
  // Sends a key's or a button's press or release and notes what stays held.
  void Press(unsigned code, bool button, bool down);

  void* m_display = nullptr;  // Display*
  std::vector<unsigned> m_heldKeys, m_heldButtons;  // in the order they went down
};
