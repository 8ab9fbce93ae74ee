#pragma once
// twhost's own X11 window for a plug-in's editor, as a real host has one: a top-level window that
// is passed to effEditOpen, whose pixels are read back from the X server (XGetImage) for
// snapshots, and to which real input is sent through the XTest extension (the shared X session).
#include <cstdint>
#include <string>

#include "tools/xsession/XSession.h"

class HostEditorWindow {
 public:
  HostEditorWindow() = default;
  ~HostEditorWindow();
  HostEditorWindow(const HostEditorWindow&) = delete;
  HostEditorWindow& operator=(const HostEditorWindow&) = delete;

  // Opens the display of $DISPLAY and makes a mapped window of the size; throws on failure.
  void Open(int width, int height);
  void Close();
  bool IsOpen() const { return m_window != 0; }
  uintptr_t GetWindowId() const { return m_window; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Writes the window's pixels as an 8-bit RGBA PNG; returns "WIDTHxHEIGHT". Throws on failure.
  std::string Snapshot(const std::string& path);
  // Mouse input at window coordinates: down|up|move|rdown|rup|dbl|wheel (count notches; negative
  // turns towards the user).
  void Mouse(const std::string& action, int x, int y, int count);
  // A key by its X keysym name (a, Return, space ...): down|up.
  void Key(const std::string& action, const std::string& keyName);
  // Types printable ASCII text.
  void Type(const std::string& text);
  // The X windows below this window (fromRoot: below the root window), depth first, as the
  // server has them: "COUNT; DEPTH 0xID "NAME" X,Y WxH mapped|unmapped; ..." ("0" without a
  // window). Throws when the display cannot be opened.
  std::string Tree(bool fromRoot);

 private:
  void CheckOpen() const;

  XSession m_session;
  unsigned long m_window = 0;
  int m_width = 0, m_height = 0;
};
