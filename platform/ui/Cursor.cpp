/*
 * Keeps the process-wide cursor shape, cursor show counter and caret state behind one mutex.
 * Cursor changes are passed on to the window system's backend, while caret functions only update
 * the state that GetCaretState copies out.
 */
#include "platform/ui/Cursor.h"

#include <mutex>

#include "platform/ui/Window.h"

namespace {
std::mutex g_cursorMutex;
CursorId g_cursor = IDC_ARROW;
int g_showCount = 0;
CaretState g_caret;
}  // namespace

CursorId SetCursor(CursorId cursor) {
  CursorId previous;
  {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    previous = g_cursor;
    g_cursor = cursor;
  }
  // Called after the lock is released, so a backend may call GetCursor without deadlocking.
  // Setting the same cursor again reports nothing.
  if (previous != cursor) WindowSystem::Instance().Backend()->OnCursorChanged(cursor);
  return previous;
}

CursorId GetCursor() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  return g_cursor;
}

// Only crossing between 0 and -1 reaches the backend: two hides from 0 report once, at -1, and of
// the two shows that follow only the second reports.
int ShowCursor(bool show) {
  int count;
  {
    std::lock_guard<std::mutex> lock(g_cursorMutex);
    g_showCount += show ? 1 : -1;
    count = g_showCount;
  }
  // The pointer is hidden while the counter is below 0.
  if (show && count == 0) WindowSystem::Instance().Backend()->OnCursorShown(true);
  if (!show && count == -1) WindowSystem::Instance().Backend()->OnCursorShown(false);
  return count;
}

int GetCursorShowCount() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  return g_showCount;
}

bool CreateCaret(void* window, int width, int height) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  // A new caret replaces any old one and starts hidden once, so one ShowCaret makes it visible.
  g_caret = CaretState{window, width, height, 0, 0, 1, true};
  return true;
}

bool DestroyCaret() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  bool existed = g_caret.exists;
  g_caret = CaretState{};
  return existed;
}

bool SetCaretPos(int x, int y) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  if (!g_caret.exists) return false;
  g_caret.x = x;
  g_caret.y = y;
  return true;
}

bool ShowCaret(void* window) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  // A null window matches any owner. Hides add up and each needs its own show; a show beyond them
  // fails, so the count never drops below 0.
  if (!g_caret.exists || (window && window != g_caret.owner) || g_caret.hideCount == 0) return false;
  --g_caret.hideCount;
  return true;
}

bool HideCaret(void* window) {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  if (!g_caret.exists || (window && window != g_caret.owner)) return false;
  ++g_caret.hideCount;
  return true;
}

CaretState GetCaretState() {
  std::lock_guard<std::mutex> lock(g_cursorMutex);
  return g_caret;
}
