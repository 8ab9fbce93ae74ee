#pragma once
// The schematic window's focus grab: a process-wide flag, set by default, under which the window
// takes the keyboard focus back from its toolbox when the mouse passes over it. The exports clear
// it while they write, so nothing moves the focus under their windows.
bool IsSchematicFocusGrabOn();
void SetSchematicFocusGrab(bool on);

// Clears the flag while it lives, then puts back the value it had.
class CSchematicFocusGrabHold {
 public:
  CSchematicFocusGrabHold();
  ~CSchematicFocusGrabHold();
  CSchematicFocusGrabHold(const CSchematicFocusGrabHold&) = delete;
  CSchematicFocusGrabHold& operator=(const CSchematicFocusGrabHold&) = delete;

 private:
  bool m_previous;
};
