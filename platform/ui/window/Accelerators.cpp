/*
 * Keeps accelerator tables by resource id and matches key messages against them. LoadAccelerators
 * hands out a pointer to the stored table, and TranslateAccelerator searches its entries in order,
 * the first match winning. One mutex guards the map during registration and lookup.
 */
#include "platform/ui/window/Accelerators.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/window/Pointer.h"
#include "platform/ui/window/Window.h"

namespace {

std::mutex g_tablesMutex;

// Tables are never freed: handles stay valid for the process once loaded.
std::map<UINT, std::unique_ptr<AcceleratorTable>>& Tables() {
  static std::map<UINT, std::unique_ptr<AcceleratorTable>> tables;
  return tables;
}

}  // namespace

void RegisterAcceleratorResource(UINT resourceId, std::vector<ACCEL> entries) {
  std::lock_guard<std::mutex> lock(g_tablesMutex);
  std::unique_ptr<AcceleratorTable>& table = Tables()[resourceId];
  // An id registered again keeps its table object and only gets new entries, so handles already
  // handed out stay usable.
  if (!table) table = std::make_unique<AcceleratorTable>();
  table->entries = std::move(entries);
}

HACCEL LoadAccelerators(UINT resourceId) {
  std::lock_guard<std::mutex> lock(g_tablesMutex);
  auto it = Tables().find(resourceId);
  return it == Tables().end() ? nullptr : it->second.get();
}

bool TranslateAccelerator(HWND window, HACCEL table, const Message& message) {
  if (!table || !Window::IsWindow(window)) return false;
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  uint8_t held = 0;
  if (GetKeyState(VK_SHIFT) < 0) held |= FSHIFT;
  if (GetKeyState(VK_CONTROL) < 0) held |= FCONTROL;
  if (GetKeyState(VK_MENU) < 0) held |= FALT;
  const UINT key = static_cast<UINT>(message.wParam);
  for (const ACCEL& a : table->entries) {
    if (!(a.fVirt & FVIRTKEY) || a.key != key) continue;
    // Compared for equality: with Ctrl and Shift held, held is 0x0C, which does not match an entry
    // that asks for FCONTROL (0x08) alone.
    if ((a.fVirt & (FSHIFT | FCONTROL | FALT)) != held) continue;
    window->SendMessage(WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
    return true;
  }
  return false;
}
