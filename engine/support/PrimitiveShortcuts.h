#pragma once
// Keyboard letters of the most used component types: the schematic window places a component of
// the type when its letter is pressed, and the toolbox shows the letter on the type's entry.
#include <cstdint>

// The type's upper-case letter; 0 when the type has none.
char GetPrimitiveShortcutKey(int typeId);
// The type whose letter is the low byte of a virtual-key code (letter keys have the codes of the
// upper-case letters); -1 when none.
int GetPrimitiveForShortcutKey(int keyCode);
