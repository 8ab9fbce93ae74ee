#pragma once
// The notice a component sends its schematic window when a code edit ends (WM_NOTIFY 99001): the
// component and copies of the states before and after, from which the window makes one undo step.
#include <cstdint>

#include "codeedit/text/MultiLineStateData.h"
#include "platform/ui/window/WindowMessages.h"

class CInst;
class Window;

enum : unsigned { kCodeEditNotify = 99001 };

struct SCodeEditNotify {
  NMHDR header{};
  CInst* component = nullptr;
  uint8_t flag = 1;  // 1 from an editor, 0 from a change made for the user (snippets)
  // Owned by the record until a receiver takes them by answering non-zero.
  CMultiLineStateData* before = nullptr;
  CMultiLineStateData* after = nullptr;
};

// Sends the notice to window with copies of both states, from the control `from` (its window and
// id); the copies are freed here unless the window answered that it took them.
void SendCodeEditNotify(Window* window, Window* from, unsigned controlId, CInst* component, uint8_t flag,
                        const CMultiLineStateData& before, const CMultiLineStateData& after);
