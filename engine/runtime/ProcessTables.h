#pragma once
// The process-wide objects the library builds when it is loaded, in their fixed order, and their
// destruction in the reverse order when it is unloaded. Items whose owners exist are built here;
// the others are hooks that their subsystems fill in.
#include <functional>
#include <vector>

class CWinApp;

enum class ProcessTableItem {
  // 1
  EmbeddedDllMap, ApplicationObject, CentralTicker10, OwnPath,
  // 2
  FallbackBitmapPool, PlaybackInfoListenerLists, PlaybackInfoFloatCopies, WindowTimerList, HostTexts,
  HostInformationList, AudioLock,
  // 3
  ToolboxShortcutMap, CentralTickers25And40,
  // 4
  MessageHook, KeyboardHook,
  // 5
  SchematicTheme, TooltipWindowClass, UiTheme,
  // 6
  ClassLibraryObjects,
  // 7
  AsioDriverList, WaveTableNames, StreamCodeConstantNames, GrammarWorkingState, DeviceNameLists,
  StateMachineStates, WiimoteList, PopupListWindowClass, WorkerEventQueue, GsmIoControllerList, IoBoardList,
  ZigBeeStatusText,
  Count
};

const char* ProcessTableItemName(ProcessTableItem item);

// Work of a subsystem for one item: run after the item's own construction here (if any) at start-up,
// and before its destruction at shut-down.
void SetProcessTableHook(ProcessTableItem item, std::function<void()> init, std::function<void()> shutdown);
void ClearProcessTableHooks();

// Makes the application object (default: a plain CWinApp without a name).
void SetApplicationFactory(std::function<CWinApp*()> factory);

// Builds every item in order; a second call does nothing. A hook that throws stops the start-up
// there; the items built so far stay built and ShutdownProcessTables takes them down.
void InitProcessTables();
// Destroys the built items in the reverse order.
void ShutdownProcessTables();
bool ProcessTablesReady();
// The items built so far, in order.
std::vector<ProcessTableItem> BuiltProcessTableItems();
