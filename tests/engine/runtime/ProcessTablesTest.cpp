// The start-up order of the process tables and its reverse at shut-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/window/Application.h"
#include "platform/ui/window/UiLoop.h"
#include "engine/runtime/CentralTicker.h"
#include "engine/runtime/ProcessTables.h"

namespace {

TEST(ProcessTablesTest, BuildsInOrderAndTearsDownInReverse) {
  std::vector<std::string> log;
  // The hooks are set in an order that differs from the start-up order expected below, so the log
  // proves that the tables and not the registration decide it.
  for (ProcessTableItem item : {ProcessTableItem::WorkerEventQueue, ProcessTableItem::EmbeddedDllMap, ProcessTableItem::SchematicTheme,
                           ProcessTableItem::UiTheme, ProcessTableItem::MessageHook, ProcessTableItem::KeyboardHook}) {
    std::string name = ProcessTableItemName(item);
    // The name is captured by value because the hooks run long after the loop variable is gone.
    // The log is captured by reference, so the hooks must be cleared before this test returns.
    SetProcessTableHook(item, [&log, name] { log.push_back("+" + name); }, [&log, name] { log.push_back("-" + name); });
  }
  bool appDuringTheme = false;
  bool tickersDuringHooks = false;
  // This hook sets flags and writes no log entry, which is why the log holds six names and not
  // seven. It has no tear-down half.
  SetProcessTableHook(
      ProcessTableItem::ToolboxShortcutMap,
      [&] {
        // Item 3: the 10 ms ticker (item 1) and the application object are there, 25 and 40 not yet.
        tickersDuringHooks = IWindowsTicker10::CentralExists() && !IWindowsTicker25::CentralExists();
        appDuringTheme = AfxGetApp() != nullptr;
      },
      nullptr);

  ASSERT_EQ(AfxGetApp(), nullptr);
  InitProcessTables();
  EXPECT_TRUE(ProcessTablesReady());
  EXPECT_EQ(log, (std::vector<std::string>{"+embedded-DLL map", "+message hook", "+keyboard hook", "+schematic theme",
                                           "+ui theme", "+worker-event queue"}));
  EXPECT_TRUE(tickersDuringHooks);
  EXPECT_TRUE(appDuringTheme);
  EXPECT_TRUE(IWindowsTicker25::CentralExists());
  EXPECT_TRUE(IWindowsTicker40::CentralExists());
  // Items without a hook in this test, such as the tickers, count as built too.
  EXPECT_EQ(BuiltProcessTableItems().size(), static_cast<size_t>(ProcessTableItem::Count));

  InitProcessTables();  // a second start-up does nothing
  EXPECT_EQ(log.size(), 6u);

  log.clear();
  ShutdownProcessTables();
  EXPECT_EQ(log, (std::vector<std::string>{"-worker-event queue", "-ui theme", "-schematic theme", "-keyboard hook",
                                           "-message hook", "-embedded-DLL map"}));
  EXPECT_FALSE(ProcessTablesReady());
  EXPECT_EQ(AfxGetApp(), nullptr);
  EXPECT_FALSE(IWindowsTicker10::CentralExists());
  EXPECT_FALSE(IWindowsTicker25::CentralExists());
  ClearProcessTableHooks();
}

TEST(ProcessTablesTest, ShutdownStopsRunningTickerTimers) {
  UiLoop::Instance().StartManual(0);
  InitProcessTables();
  struct T : IWindowsTicker10 {
    void OnTick() override { ++n; }
    int n = 0;
  } ticker;
  IWindowsTicker10::Central().Subscribe(&ticker);
  // Ticks of the 10 ms ticker fall due at 10 and 20 ms, hence two.
  UiLoop::Instance().AdvanceBy(20);
  EXPECT_EQ(ticker.n, 2);
  ShutdownProcessTables();
  // The ticker never unsubscribes: the shut-down itself has to remove the loop's timer. Had it
  // survived, the 50 ms below would add five ticks.
  EXPECT_EQ(UiLoop::Instance().TimerCount(), 0u);
  UiLoop::Instance().AdvanceBy(50);
  EXPECT_EQ(ticker.n, 2);
  UiLoop::Instance().Stop();
}

}  // namespace
