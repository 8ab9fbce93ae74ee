/*
 * Holds the process-wide cursor, its display counter, the registered cursor pictures and the
 * caret, all under one mutex. Setters change the state under the lock and then, with the lock
 * released, tell the window system's back end or invalidate the owner window. Caret functions
 * share one path, which compares the state before and after to decide whether to repaint.
 */
#include "platform/ui/window/Cursor.h"

#include <map>
#include <mutex>

#include "platform/ui/window/Window.h"

namespace {
std::mutex g_cursorMutex;
CursorId g_cursor = IDC_ARROW;
int g_showCount = 0;
CaretState g_caret;
std::map<CursorId, CursorPicture> g_cursorPictures;
}  // namespace

void RegisterCursorResource(CursorId id, CursorPicture picture) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  g_cursorPictures[id] = std::move(picture);
}

bool FindCursorResource(CursorId id, CursorPicture* picture) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  auto it = g_cursorPictures.find(id);
  if (it == g_cursorPictures.end()) return false;
  // The pointer may be null when the caller only asks whether the id is registered.
  if (picture) *picture = it->second;
  return true;
}

CursorId SetCursor(CursorId cursor) {
  CursorId previous;
  {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    previous = g_cursor;
    g_cursor = cursor;
  }
  // Called after the lock is released, because the mutex is not recursive and the back end may ask
  // for the cursor again.
  if (previous != cursor) WindowSystem::Instance().Backend()->OnCursorChanged(cursor);
  return previous;
}

CursorId GetCursor() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  return g_cursor;
}

int ShowCursor(bool show) {
  int count;
  {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    g_showCount += show ? 1 : -1;
    count = g_showCount;
  }
  // The pointer is hidden while the counter is below 0.
  if (show && count == 0) WindowSystem::Instance().Backend()->OnCursorShown(true);
  // Only the step across the boundary is reported: 0 to -1 hides and -1 to 0 shows, while -1 to -2
  // just changes the counter.
  if (!show && count == -1) WindowSystem::Instance().Backend()->OnCursorShown(false);
  return count;
}

int GetCursorShowCount() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  return g_showCount;
}

namespace {

// Repaints where a shown caret lies (its window is the owner, when that is a live window).
void InvalidateCaretArea(const CaretState& caret) {
  // A hidden or absent caret covers no pixels, so there is nothing to repaint.
  if (!caret.exists || caret.hideCount != 0) return;
  Window* window = static_cast<Window*>(caret.owner);
  if (!Window::IsWindow(window)) return;
  CRect area(caret.x, caret.y, caret.x + caret.width, caret.y + caret.height);
  window->Invalidate(&area);
}

// Runs a change of the caret under the lock, then repaints where it was and where it is.
template <typename Change>
bool ChangeCaret(Change change) {
  CaretState before, after;
  bool result;
  {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    before = g_caret;
    result = change(g_caret);
    after = g_caret;
  }
  // A change that alters nothing, such as SetCaretPos to the present position, causes no repaint.
  // A move invalidates both places: the old one to remove the inverted pixels, the new one to draw
  // them.
  if (before.exists != after.exists || before.hideCount != after.hideCount || before.x != after.x ||
      before.y != after.y || before.width != after.width || before.height != after.height || before.owner != after.owner) {
    InvalidateCaretArea(before);
    InvalidateCaretArea(after);
  }
  return result;
}

}  // namespace

bool CreateCaret(void* window, int width, int height) {
  return ChangeCaret([&](CaretState& caret) {
    // Replaces whatever caret exists, whoever owns it. The hide count starts at 1, so one
    // ShowCaret makes it visible.
    caret = CaretState{window, width, height, 0, 0, 1, true};
    return true;
  });
}

bool DestroyCaret() {
  return ChangeCaret([](CaretState& caret) {
    bool existed = caret.exists;
    caret = CaretState{};
    return existed;
  });
}

bool SetCaretPos(int x, int y) {
  return ChangeCaret([&](CaretState& caret) {
    if (!caret.exists) return false;
    caret.x = x;
    caret.y = y;
    return true;
  });
}

bool ShowCaret(void* window) {
  return ChangeCaret([&](CaretState& caret) {
    // A null window stands for any owner. The count stops at 0, so extra ShowCaret calls fail and
    // cannot be saved up against a later HideCaret.
    if (!caret.exists || (window && window != caret.owner) || caret.hideCount == 0) return false;
    --caret.hideCount;
    return true;
  });
}

bool HideCaret(void* window) {
  return ChangeCaret([&](CaretState& caret) {
    if (!caret.exists || (window && window != caret.owner)) return false;
    // Hides nest: two calls on a visible caret need two ShowCaret calls to undo.
    ++caret.hideCount;
    return true;
  });
}

CaretState GetCaretState() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  return g_caret;
}
