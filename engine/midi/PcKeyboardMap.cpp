/*
 * Turns a key into a note in two table steps, virtual-key code to scan code and scan code to note,
 * after a range check on the key. No state is kept between calls.
 */
#include "engine/midi/PcKeyboardMap.h"

namespace {

// Scan codes of the digit keys '0'..'9' and the letter keys 'A'..'Z'.
constexpr int kDigitScan[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};
constexpr int kLetterScan[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A..M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N..Z
};

struct ScanNote {
  int scan;
  int note;
};
constexpr ScanNote kNotes[] = {
    {44, 48}, {31, 49}, {45, 50}, {32, 51}, {46, 52}, {47, 53}, {34, 54}, {48, 55}, {35, 56}, {49, 57},
    {36, 58}, {50, 59}, {16, 60}, {3, 61},  {17, 62}, {4, 63},  {18, 64}, {19, 65}, {6, 66},  {20, 67},
    {7, 68},  {21, 69}, {8, 70},  {22, 71}, {23, 72},
};

}  // namespace

// Passing this check does not promise a note: 'A' (0x41) is in range, but its scan code 30 has no
// entry in kNotes.
bool IsPcKeyboardNoteKey(int vk) {
  return (vk >= 0x32 && vk <= 0x33) || (vk >= 0x35 && vk <= 0x4B) || (vk >= 0x4D && vk <= 0x4E) ||
         (vk >= 0x51 && vk <= 0x5A);
}

int PcKeyboardScanCode(int vk) {
  if (vk >= '0' && vk <= '9') return kDigitScan[vk - '0'];
  if (vk >= 'A' && vk <= 'Z') return kLetterScan[vk - 'A'];
  return 0;
}

int PcKeyboardNote(int scanCode) {
  for (const ScanNote& e : kNotes)
    if (e.scan == scanCode) return e.note;
  return -1;
}

// For 'Q' (0x51) the scan code is 0x10, which is 16, giving note 60.
int PcKeyboardNoteOfKey(int vk) {
  if (!IsPcKeyboardNoteKey(vk)) return -1;
  return PcKeyboardNote(PcKeyboardScanCode(vk));
}
