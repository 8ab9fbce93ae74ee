/*
 * Builds the process-wide items in the order of the enum and takes them down backwards. For an
 * item, BuildOwn makes what belongs to this library, then the hook installed for it runs; shutdown
 * reverses both steps. g_built records how far start-up came, so a start-up cut short by a
 * throwing hook can still be undone. One mutex guards the state and stays held while hooks run, so
 * a hook must not call back into the functions here that lock it.
 */
#include "engine/runtime/ProcessTables.h"

#include <array>
#include <memory>
#include <mutex>

#include "platform/mfc/Locks.h"
#include "platform/ui/window/Application.h"
#include "engine/runtime/CentralTicker.h"
#include "platform/ui/window/ProcessHooks.h"
#include "platform/ui/window/WindowsTimer.h"

namespace {

struct Hook {
  std::function<void()> init;
  std::function<void()> shutdown;
};

constexpr size_t kCount = static_cast<size_t>(ProcessTableItem::Count);

std::mutex g_mutex;
std::array<Hook, kCount> g_hooks;
std::vector<ProcessTableItem> g_built;
bool g_ready = false;
std::function<CWinApp*()> g_appFactory;
std::unique_ptr<CWinApp> g_app;

// Indexed by the enum's value, so a new item needs its name at the same position; a name left out
// at the end would be a null pointer.
const char* const kNames[kCount] = {
    "embedded-DLL map", "application object", "10 ms central ticker", "own path",
    "fallback bitmap pool", "playback-information listener lists", "playback-information single-precision copies",
    "window-timer list", "host texts", "host-information list", "audio lock",
    "toolbox shortcut map", "25 ms and 40 ms central tickers",
    "message hook", "keyboard hook",
    "schematic theme", "tooltip window class", "ui theme",
    "class library objects",
    "ASIO driver list", "wave-table names", "stream-code constant names", "grammar working state",
    "device-name lists", "state-machine states", "Wiimote list", "popup-list window class", "worker-event queue",
    "GSM/IO controller list", "I/O board list", "ZigBee status text",
};

// What this library builds itself for an item.
void BuildOwn(ProcessTableItem item) {
  switch (item) {
    case ProcessTableItem::ApplicationObject:
      // An application object that already exists is kept and g_app stays empty, so DestroyOwn
      // will not delete an object that was not made here.
      if (!AfxGetApp()) g_app.reset(g_appFactory ? g_appFactory() : new CWinApp());
      break;
    case ProcessTableItem::CentralTicker10:
      IWindowsTicker10::CreateCentral();
      break;
    case ProcessTableItem::WindowTimerList:
      ResetWindowsTimerList();
      break;
    case ProcessTableItem::AudioLock:
      GlobalAudioLock();
      break;
    case ProcessTableItem::CentralTickers25And40:
      IWindowsTicker25::CreateCentral();
      IWindowsTicker40::CreateCentral();
      break;
    case ProcessTableItem::MessageHook:
      InstallProcessHooks(true, false);
      break;
    case ProcessTableItem::KeyboardHook:
      InstallProcessHooks(false, true);
      break;
    default:
      break;
  }
}

void DestroyOwn(ProcessTableItem item) {
  switch (item) {
    case ProcessTableItem::ApplicationObject:
      g_app.reset();
      break;
    case ProcessTableItem::CentralTicker10:
      IWindowsTicker10::DestroyCentral();
      break;
    case ProcessTableItem::WindowTimerList:
      ResetWindowsTimerList();
      break;
    case ProcessTableItem::CentralTickers25And40:
      IWindowsTicker40::DestroyCentral();
      IWindowsTicker25::DestroyCentral();
      break;
    case ProcessTableItem::MessageHook:
      RemoveProcessHooks(true, false);
      break;
    case ProcessTableItem::KeyboardHook:
      RemoveProcessHooks(false, true);
      break;
    default:
      break;  // the audio lock lives as long as the process
  }
}

}  // namespace

const char* ProcessTableItemName(ProcessTableItem item) {
  size_t i = static_cast<size_t>(item);
  return i < kCount ? kNames[i] : "?";
}

void SetProcessTableHook(ProcessTableItem item, std::function<void()> init, std::function<void()> shutdown) {
  std::lock_guard<std::mutex> lock(g_mutex);
  size_t i = static_cast<size_t>(item);
  // A later hook for the same item replaces the earlier one; an item out of range is ignored.
  if (i < kCount) g_hooks[i] = Hook{std::move(init), std::move(shutdown)};
}

void ClearProcessTableHooks() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_hooks = {};
}

void SetApplicationFactory(std::function<CWinApp*()> factory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_appFactory = std::move(factory);
}

void InitProcessTables() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // After an interrupted start-up g_ready is false but g_built is not empty; a new start then
  // needs ShutdownProcessTables first, or items would be built twice.
  if (g_ready || !g_built.empty()) return;
  for (size_t i = 0; i < kCount; ++i) {
    ProcessTableItem item = static_cast<ProcessTableItem>(i);
    BuildOwn(item);
    // Recorded before its hook runs: if the hook throws, shutdown still destroys this item and
    // runs its shutdown hook, which must therefore cope with a half-done start.
    g_built.push_back(item);
    if (g_hooks[i].init) g_hooks[i].init();
  }
  g_ready = true;
}

void ShutdownProcessTables() {
  std::lock_guard<std::mutex> lock(g_mutex);
  while (!g_built.empty()) {
    ProcessTableItem item = g_built.back();
    g_built.pop_back();
    const Hook& hook = g_hooks[static_cast<size_t>(item)];
    // The subsystem goes first, since its work may rest on the object that DestroyOwn removes.
    if (hook.shutdown) hook.shutdown();
    DestroyOwn(item);
  }
  g_ready = false;
}

bool ProcessTablesReady() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_ready;
}

std::vector<ProcessTableItem> BuiltProcessTableItems() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_built;
}
