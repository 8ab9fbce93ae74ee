/*
 * Sends copies of the states before and after a code edit to a window, which takes ownership of
 * both by answering non-zero.
 */
#include "codeedit/editor/CodeEditNotify.h"

#include <memory>

#include "platform/ui/window/Window.h"

void SendCodeEditNotify(Window* window, Window* from, unsigned controlId, CInst* component, uint8_t flag,
                        const CMultiLineStateData& before, const CMultiLineStateData& after) {
  if (!Window::IsWindow(window)) return;
  auto first = std::make_unique<CMultiLineStateData>(before);
  auto last = std::make_unique<CMultiLineStateData>(after);
  SCodeEditNotify record;
  record.header = NMHDR{from, controlId, 0};
  record.component = component;
  record.flag = flag;
  record.before = first.get();
  record.after = last.get();
  if (window->SendMessage(WM_NOTIFY, kCodeEditNotify, reinterpret_cast<LPARAM>(&record))) {
    // Both copies now belong to the receiver; without the release they would be freed here too.
    first.release();
    last.release();
  }
}
