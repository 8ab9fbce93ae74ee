#include "platform/ui/DragDrop.h"

// Stand-in until the drag loop is built: no targets, every drag ends at once.
void RegisterDropTarget(Window* window, IDropTarget* target) { (void)window, (void)target; }

DROPEFFECT DoDragDrop(const DragData& data, DROPEFFECT allowed) {
  (void)data, (void)allowed;
  return DROPEFFECT_NONE;
}
