#pragma once
// The computer keyboard played as a two-octave piano: which virtual-key codes take part, the
// scan code of a key (PC set 1, as the keyboard driver reports it for a US layout), and the note
// of a scan code. The bottom letter row with the home row above it gives notes 48 to 59, the top
// letter row with the digit row above it notes 60 to 72.

// True for the codes 0x32-0x33, 0x35-0x4B, 0x4D-0x4E and 0x51-0x5A.
bool IsPcKeyboardNoteKey(int virtualKey);
// Scan code of a digit or letter key; 0 for other keys.
int PcKeyboardScanCode(int virtualKey);
// Note of a scan code; -1 when the scan code plays no note.
int PcKeyboardNote(int scanCode);
// The note of a virtual-key code through its scan code; -1 when the key plays none.
int PcKeyboardNoteOfKey(int virtualKey);
