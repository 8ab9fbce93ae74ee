#pragma once
// A script's input lines on a display, delivered as a user gives them and handled before the line
// answers: the window is framed and placed by the window manager (if one runs) before the first
// line, each line's pointer and keys go through XTest, and the line ends once our windows have
// handled every event it made, at the point it named. Input that no window of ours receives (the
// point lies on another client's window or off the screen, the keyboard is elsewhere) fails the
// line (std::runtime_error).
#include <string>

class XSession;

namespace XScriptInput {

// Waits until the window is shown (framed and placed) and its place known to our windows.
void WaitPlaced(XSession& x, unsigned long window);
// Mouse input at the window's client point (XSession::Mouse's actions), handled.
void Mouse(XSession& x, unsigned long window, const std::string& action, int clientX, int clientY, int count);
// A key down or up (X keysym name), handled.
void Key(XSession& x, const std::string& action, const std::string& keyName);
// Printable text typed, handled.
void Type(XSession& x, const std::string& text);

}  // namespace XScriptInput
