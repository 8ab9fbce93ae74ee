#pragma once
// The one key translation of every input road (the X server's keys, scripted input): an X keysym
// to the platform's virtual key, and a printable character to the key and Shift state that type it
// on a US keyboard. A key's virtual key is that of its unshifted symbol; the shifted symbols of
// the US keyboard (exclam, ISO_Left_Tab ...) name the same keys.
#include <string>

#include "platform/ui/window/WindowMessages.h"

// The virtual key of a keysym (letters, digits, punctuation, F1-F24, the editing, navigation and
// keypad keys, Shift, Ctrl, Alt); 0 for keys it has none for.
UINT VirtualKeyFromKeySym(unsigned long keysym);

struct CharacterKey {
  UINT virtualKey = 0;  // 0: no key types the character
  bool shift = false;   // typed with Shift held
};
// The key typing a printable ASCII character (0x20 to 0x7E).
CharacterKey KeyOfCharacter(char character);
// What a key types on a US keyboard, as the X server looks it up: its character with or without
// Shift, Ctrl+letter's control character, Backspace, Tab, Return, Escape and Delete's; empty for
// the others.
std::string CharactersOfKey(UINT virtualKey, bool shift, bool ctrl);
