#pragma once
// Accelerator tables in the platform's shape: keys with their modifiers mapped to command ids,
// registered as resources by id. A key a table takes becomes WM_COMMAND to the window (the high
// word of wParam 1, as the platform marks commands from accelerators) and the key message is
// consumed: it types nothing.
#include <cstdint>
#include <vector>

#include "platform/ui/window/WindowMessages.h"

enum : uint8_t { FVIRTKEY = 0x01, FSHIFT = 0x04, FCONTROL = 0x08, FALT = 0x10 };

struct ACCEL {
  uint8_t fVirt;  // FVIRTKEY with any of FSHIFT, FCONTROL and FALT
  uint16_t key;   // virtual key
  uint16_t cmd;   // command id
};

struct AcceleratorTable {
  std::vector<ACCEL> entries;
};
using HACCEL = const AcceleratorTable*;

// Registers (or replaces) the table of a resource id; tables live for the process.
void RegisterAcceleratorResource(UINT resourceId, std::vector<ACCEL> entries);
// The table of a resource id, or null when none is registered.
HACCEL LoadAccelerators(UINT resourceId);
// Offers a key message to the table: a WM_KEYDOWN or WM_SYSKEYDOWN whose key and held modifiers
// (Shift, Ctrl, Alt, exactly) match an entry sends its command to the window and answers true.
bool TranslateAccelerator(HWND window, HACCEL table, const Message& message);
