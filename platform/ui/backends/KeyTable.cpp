/*
 * Translates keys both ways: keysyms to virtual keys, and characters to and from a key with its
 * modifiers. One table of symbol keys serves all three functions, so a new row takes effect in
 * each direction. Letters, function keys and keypad digits are computed from their contiguous
 * ranges instead. KeyOfCharacter gets its key through VirtualKeyFromKeySym and works out only
 * Shift itself.
 */
#include "platform/ui/backends/KeyTable.h"

#include <X11/keysym.h>

namespace {

// The US keyboard's symbol keys: the unshifted symbol, the shifted one and the key.
struct SymbolKey {
  unsigned long plain, shifted;
  UINT key;
};
constexpr SymbolKey kSymbolKeys[] = {
    {XK_1, XK_exclam, '1'},          {XK_2, XK_at, '2'},
    {XK_3, XK_numbersign, '3'},      {XK_4, XK_dollar, '4'},
    {XK_5, XK_percent, '5'},         {XK_6, XK_asciicircum, '6'},
    {XK_7, XK_ampersand, '7'},       {XK_8, XK_asterisk, '8'},
    {XK_9, XK_parenleft, '9'},       {XK_0, XK_parenright, '0'},
    {XK_minus, XK_underscore, VK_OEM_MINUS},     {XK_equal, XK_plus, VK_OEM_PLUS},
    {XK_bracketleft, XK_braceleft, VK_OEM_4},    {XK_bracketright, XK_braceright, VK_OEM_6},
    {XK_backslash, XK_bar, VK_OEM_5},            {XK_semicolon, XK_colon, VK_OEM_1},
    {XK_apostrophe, XK_quotedbl, VK_OEM_7},      {XK_grave, XK_asciitilde, VK_OEM_3},
    {XK_comma, XK_less, VK_OEM_COMMA},           {XK_period, XK_greater, VK_OEM_PERIOD},
    {XK_slash, XK_question, VK_OEM_2},           {XK_space, XK_space, VK_SPACE},
    {XK_Tab, XK_ISO_Left_Tab, VK_TAB},
};

}  // namespace

UINT VirtualKeyFromKeySym(unsigned long sym) {
  // Both cases give the capital's code, so Shift is lost here: 'a' and 'A' both become 0x41.
  if (sym >= XK_a && sym <= XK_z) return static_cast<UINT>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<UINT>('A' + (sym - XK_A));
  if (sym >= XK_F1 && sym <= XK_F24) return static_cast<UINT>(VK_F1 + (sym - XK_F1));
  if (sym >= XK_KP_0 && sym <= XK_KP_9) return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
  for (const SymbolKey& k : kSymbolKeys)
    if (sym == k.plain || sym == k.shifted) return k.key;
  switch (sym) {
    case XK_BackSpace: return VK_BACK;
    case XK_Return: case XK_KP_Enter: return VK_RETURN;
    case XK_Shift_L: case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L: case XK_Control_R: return VK_CONTROL;
    // Unlike Shift and Ctrl, the two Alt keys keep their sides apart.
    case XK_Alt_L: return VK_LMENU;
    case XK_Alt_R: return VK_RMENU;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_Escape: return VK_ESCAPE;
    case XK_Prior: case XK_KP_Prior: return VK_PRIOR;
    case XK_Next: case XK_KP_Next: return VK_NEXT;
    case XK_End: case XK_KP_End: return VK_END;
    case XK_Home: case XK_KP_Home: return VK_HOME;
    case XK_Left: case XK_KP_Left: return VK_LEFT;
    case XK_Up: case XK_KP_Up: return VK_UP;
    case XK_Right: case XK_KP_Right: return VK_RIGHT;
    case XK_Down: case XK_KP_Down: return VK_DOWN;
    case XK_Insert: case XK_KP_Insert: return VK_INSERT;
    case XK_Delete: case XK_KP_Delete: return VK_DELETE;
    default: return 0;
  }
}

CharacterKey KeyOfCharacter(char character) {
  const unsigned char c = static_cast<unsigned char>(character);
  if (c < 0x20 || c > 0x7E) return {};
  // Latin-1 keysyms are the characters' codes.
  const UINT key = VirtualKeyFromKeySym(c);
  if (!key) return {};
  bool shift = c >= 'A' && c <= 'Z';
  // Space has the same symbol in both columns, so the second test keeps it unshifted; '!' matches
  // the shifted column of the 1 key and gives {'1', true}.
  for (const SymbolKey& k : kSymbolKeys)
    if (c == k.shifted && k.shifted != k.plain) shift = true;
  return {key, shift};
}

std::string CharactersOfKey(UINT key, bool shift, bool ctrl) {
  if (key >= 'A' && key <= 'Z') {
    // Ctrl wins over Shift: C gives 'C' - 'A' + 1 = 3 either way.
    if (ctrl) return std::string(1, static_cast<char>(key - 'A' + 1));
    return std::string(1, static_cast<char>(shift ? key : key - 'A' + 'a'));
  }
  // Tab must be handled before the table: its shifted keysym, 0xFE20, would be cut to the low byte
  // 0x20 and type a space.
  if (key == VK_TAB) return shift ? std::string() : std::string("\t");
  // Ctrl is ignored from here on, so Ctrl+1 still types 1.
  for (const SymbolKey& k : kSymbolKeys)
    if (k.key == key) return std::string(1, static_cast<char>(shift ? k.shifted : k.plain));
  switch (key) {
    case VK_BACK: return "\b";
    case VK_RETURN: return "\r";
    case VK_ESCAPE: return "\x1b";
    case VK_DELETE: return "\x7f";
    // Keypad digits and operators end here too, so they type nothing.
    default: return std::string();
  }
}
