/*
 * Answers questions about pointer position, work area and keys, mostly by asking the window
 * system. A work area set for headless runs is kept here under its own mutex and replaces the back
 * end's until it is cleared. Dialog placement builds on that same work area, and character-to-key
 * mapping is a fixed table that needs no window system.
 */
#include "platform/ui/window/Pointer.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "platform/ui/window/Window.h"

namespace {
std::mutex g_workAreaMutex;
std::optional<CRect> g_headlessWorkArea;
}  // namespace

bool GetCursorPos(CPoint* point) {
  if (!point) return false;
  *point = WindowSystem::Instance().GetCursorPos();
  return true;
}

bool SetCursorPos(int x, int y) {
  WindowSystem::Instance().SetCursorPos(CPoint(x, y));
  return true;
}

CRect GetMonitorWorkArea(const Window* window) {
  {
    std::lock_guard<std::mutex> lock(g_workAreaMutex);
    if (g_headlessWorkArea) return *g_headlessWorkArea;
  }
  return WindowSystem::Instance().Backend()->GetWorkArea(window);
}

CPoint CentredInWorkArea(const Window* owner, CSize size) {
  const CRect area = GetMonitorWorkArea(owner);
  // Without an owner the dialog is centred in the work area itself.
  const CRect over = owner ? const_cast<Window*>(owner)->GetTopLevel()->GetWindowRect() : area;
  // With an area of 0 to 1920, an owner at 1800 that is 200 wide and a dialog 400 wide, centring
  // gives 1700 and the right edge limits it to 1520. The left limit is applied last, so a dialog
  // wider than the area starts at its left edge.
  const int x = std::max(area.left, std::min(over.left + (over.Width() - size.cx) / 2, area.right - size.cx));
  const int y = std::max(area.top, std::min(over.top + (over.Height() - size.cy) / 2, area.bottom - size.cy));
  return CPoint(x, y);
}

void SetHeadlessWorkArea(const CRect& area) {
  std::lock_guard<std::mutex> lock(g_workAreaMutex);
  g_headlessWorkArea = area;
}

void ClearHeadlessWorkArea() {
  std::lock_guard<std::mutex> lock(g_workAreaMutex);
  g_headlessWorkArea.reset();
}

int16_t GetKeyState(int virtualKey) {
  if (virtualKey <= 0 || virtualKey > 255) return 0;
  // -32768 has just the high bit set, which callers test as a negative result.
  return WindowSystem::Instance().IsKeyDown(static_cast<UINT>(virtualKey)) ? static_cast<int16_t>(-32768) : 0;
}

int16_t VkKeyScanA(char character) {
  constexpr int16_t kShift = 0x100;
  const unsigned char c = static_cast<unsigned char>(character);
  // Letter keys carry the code of the capital, so 'a' gives 0x41 and 'A' gives 0x141 with the
  // Shift bit.
  if (c >= 'a' && c <= 'z') return static_cast<int16_t>(c - 'a' + 'A');
  if (c >= 'A' && c <= 'Z') return static_cast<int16_t>(kShift | c);
  if (c >= '0' && c <= '9') return static_cast<int16_t>(c);
  // The US layout's other printable characters: key and whether Shift types it.
  struct Row {
    char ch;
    int16_t key;
  };
  static const Row kRows[] = {
      {' ', 0x20},          {'\t', 0x09},         {'\r', 0x0D},         {'\b', 0x08},         {'\x1b', 0x1B},
      {')', kShift | '0'},  {'!', kShift | '1'},  {'@', kShift | '2'},  {'#', kShift | '3'},  {'$', kShift | '4'},
      {'%', kShift | '5'},  {'^', kShift | '6'},  {'&', kShift | '7'},  {'*', kShift | '8'},  {'(', kShift | '9'},
      {';', 0xBA},          {':', kShift | 0xBA}, {'=', 0xBB},          {'+', kShift | 0xBB}, {',', 0xBC},
      {'<', kShift | 0xBC}, {'-', 0xBD},          {'_', kShift | 0xBD}, {'.', 0xBE},          {'>', kShift | 0xBE},
      {'/', 0xBF},          {'?', kShift | 0xBF}, {'`', 0xC0},          {'~', kShift | 0xC0}, {'[', 0xDB},
      {'{', kShift | 0xDB}, {'\\', 0xDC},         {'|', kShift | 0xDC}, {']', 0xDD},          {'}', kShift | 0xDD},
      {'\'', 0xDE},         {'"', kShift | 0xDE},
  };
  for (const Row& row : kRows)
    if (row.ch == character) return row.key;
  // Both bytes of -1 are 0xFF, so callers must test for it before splitting the result into key
  // and shift state.
  return -1;
}
