/*
 * Tests the timed events that do window work, run from the engine's GUI heap rather than from the
 * code that posts them. Each test builds an event, hands it to RunOnGuiHeap and looks at what it
 * reached: the script work recorder, a component's trigger count, the cursor counter or a panel's
 * size. The recorder replaces the process's script GUI work while it lives, so no real window
 * opens. The window stub counts full repaints, which shows when a change leads to a redraw.
 */
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/Symbols303To1199.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "engine/panels/ModulePrimitives.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/synth/GuiEvents.h"
#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Font.h"
#include "platform/ui/window/Cursor.h"
#include "tests/engine/modules/ModuleTestKit.h"
#include "tests/engine/synth/EngineTestSupport.h"

namespace {

// Turns each request into one line of text, so a test can compare order and arguments in a single
// check. The previous handler returns when this is destroyed.
class RecordingScriptWork : public IScriptGuiWork {
 public:
  RecordingScriptWork() { m_previous = SetScriptGuiWork(this); }
  ~RecordingScriptWork() override { SetScriptGuiWork(m_previous); }
  void ShowMessageBox(CInst* script, int32_t handle, const CString& text, const CString& caption, int32_t style) override {
    calls.push_back("box " + std::string(text) + "/" + std::string(caption) + " " + std::to_string(handle) + " " +
                    std::to_string(style));
    last = script;
  }
  void ShowDropList(CInst*, int32_t viewInput, int32_t, float, float, const CString& items, int32_t selected,
                    const std::vector<int32_t>& indices, const CString&) override {
    calls.push_back("list " + std::string(items) + " " + std::to_string(viewInput) + " " + std::to_string(selected) +
                    " " + std::to_string(indices.size()));
  }
  void ShowEdit(CInst*, int32_t, int32_t, const int32_t rect[4], const CString& text, Gdiplus::Font* font,
                Gdiplus::ARGB, Gdiplus::ARGB, uint8_t, uint8_t) override {
    // Only the third rectangle value and whether a font came along are noted; the font itself is
    // not kept.
    calls.push_back("edit " + std::string(text) + " " + std::to_string(rect[2]) + (font ? " font" : " no font"));
  }
  void SetOutValue(CInst*, int outputIndex, int32_t word0, int32_t word1) override {
    calls.push_back("out " + std::to_string(outputIndex) + " " + std::to_string(word0) + " " + std::to_string(word1));
  }
  void RefreshEditor(CInst*) override { calls.push_back("refresh"); }
  std::vector<std::string> calls;
  CInst* last = nullptr;

 private:
  IScriptGuiWork* m_previous;
};

// A component with two Trigger outputs and a Trigger input that counts its triggers.
class TriggerNode : public ValueInst {
 public:
  // The pins already exist when the base is built; this only gives them all one type, so that the
  // same node can link to Trigger or View pins.
  TriggerNode(CInstCustom* parent, int type = CT_Trigger) : ValueInst(nullptr, parent, 0, 0) {
    for (CConnectorIn* in : GetInputs()) in->SetDataType(type);
    for (CConnectorOut* out : GetOutputs()) out->SetDataType(type);
  }
};

class WindowStub : public ISchematicWindow {
 public:
  ISchematicControlParent* GetControlParent() override { return nullptr; }
  CRect GetClientRect() override { return CRect(0, 0, 100, 100); }
  void RedrawRect(const CRect&) override {}
  // Only whole-view repaints are counted; RedrawRect leaves no mark.
  void RepaintView() override { ++views; }
  int views = 0;
};

class GuiEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = CTimedEventQueue::DefaultOptions();
    CTimedEventQueue::DefaultOptions() = ManualOptions(&clock);
    RegisterUpperPrimitiveSymbols();
    RegisterModulePrimitives();
    engine = std::make_unique<CSynth>();
    root = engine->GetRootModule();
    // The window is a member of the fixture and the engine is destroyed in TearDown, so the
    // pointer stays valid for the engine's whole life.
    engine->SetSchematicWindow(&window);
  }
  void TearDown() override {
    engine.reset();
    CTimedEventQueue::DefaultOptions() = m_saved;
  }
  // Posts to the GUI heap at the event time and runs the heap the way the window's 10 ms timer does.
  void RunOnGuiHeap(CTimedEventBase* event) {
    // Replaces any time given to the constructor, such as the 0.0 in the tests below. The event is
    // then due only once the event clock has moved on, which the block does; the caller must not
    // use or delete the event after posting it.
    event->SetTime(engine->GetEventTime());
    engine->PostGuiEvent(event);
    CHostBlocks(*engine).Run(64);  // an audio block moves the event clock past it
    engine->GetTimedEventQueue()->RunGuiEvents();
  }

  CVirtualClock clock;
  WindowStub window;
  std::unique_ptr<CSynth> engine;
  CInstCustom* root = nullptr;

 private:
  CTimedEventQueue::Options m_saved;
};

TEST_F(GuiEventsTest, ScriptWindowWorkRunsOnTheGuiHeapOnlyWithItsComponent) {
  RecordingScriptWork work;
  auto* script = Add(root, new TriggerNode(root));

  auto* box = new CTimedEventMessageBox;
  box->text = "Hello";
  box->caption = "Title";
  box->handle = 7;
  box->script = script;
  EXPECT_EQ(box->GetTypeCode(), 1);
  RunOnGuiHeap(box);

  // The selected index is left alone and arrives as -1; the three indices are noted by their
  // count, which gives "list a,b 2 -1 3".
  auto* list = new CTimedEventCreateDropList;
  list->items = "a,b";
  list->viewInput = 2;
  list->indices = {0, 1, 4};
  list->script = script;
  RunOnGuiHeap(list);

  auto* edit = new CTimedEventCreateEdit;
  edit->text = "value";
  edit->rect[2] = 40;
  edit->SetFont(new Gdiplus::Font(u"Arial", 10.0f));
  edit->script = script;
  RunOnGuiHeap(edit);

  auto* orphan = new CTimedEventCreateEdit;  // its component is gone: nothing shows
  orphan->SetFont(new Gdiplus::Font(u"Arial", 10.0f));
  RunOnGuiHeap(orphan);

  { CTimedEventCreateEdit neverRun;  // deletes its font when it goes
    neverRun.SetFont(new Gdiplus::Font(u"Arial", 10.0f)); }

  RunOnGuiHeap(new CTimedEventRefreshRubyEditor(script));
  // Without a component it does nothing, so the list below holds one "refresh" and not two.
  RunOnGuiHeap(new CTimedEventRefreshRubyEditor(nullptr));

  // The box's style was never set and shows as 0. The edit whose component is missing leaves no
  // entry at all.
  EXPECT_EQ(work.calls, std::vector<std::string>({"box Hello/Title 7 0", "list a,b 2 -1 3", "edit value 40 font", "refresh"}));
  EXPECT_EQ(work.last, script);
}

TEST_F(GuiEventsTest, TriggerEventsFireTheirOutputOrInputOrTarget) {
  RecordingScriptWork work;
  auto* script = Add(root, new TriggerNode(root));
  auto* downstream = Add(root, new TriggerNode(root));
  Connect(root, script->GetOutputAt(0), downstream->GetInputAt(0));
  // Linking sends a trigger of its own, which must not be counted below.
  downstream->triggers = 0;

  auto* fromOutput = new CTimedEventTrigger;
  // With an output as its source, the event both hands over the two words for that output and
  // triggers what is linked to it.
  fromOutput->SetSource(script->GetOutputAt(0));
  fromOutput->word0 = 5;
  fromOutput->word1 = 6;
  RunOnGuiHeap(fromOutput);
  EXPECT_EQ(work.calls, std::vector<std::string>({"out 0 5 6"}));
  EXPECT_EQ(downstream->triggers, 1);

  auto* toInput = new CTimedEventTrigger;
  // With an input set instead, the trigger goes straight to that input and no link is followed, so
  // the count rises from 1 to 2.
  toInput->input = downstream->GetInputAt(0);
  RunOnGuiHeap(toInput);
  EXPECT_EQ(downstream->triggers, 2);

  RunOnGuiHeap(new CTimedEventTrigger);  // nothing set: nothing happens
  EXPECT_EQ(downstream->triggers, 2);
}

TEST_F(GuiEventsTest, ShowCursorCountsEachEvent) {
  // ShowCursor returns the counter after the change, so showing once and taking 1 off gives the
  // value from before the call.
  const int base = ShowCursor(true) - 1;
  ShowCursor(false);  // the counter is back at base
  RunOnGuiHeap(new CTimedEventShowCursor(0.0, false));
  RunOnGuiHeap(new CTimedEventShowCursor(0.0, false));
  // Two hides leave the counter at base - 2, so the first show returns base - 1 and the second
  // base, which also restores it for other tests.
  EXPECT_EQ(ShowCursor(true), base - 1);
  EXPECT_EQ(ShowCursor(true), base);
}

TEST_F(GuiEventsTest, ViewSizeAndShowInParentReachThePanel) {
  CInstCustom* module = AddModule(root);
  auto* panel = Add(module, new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), module, 2, 2));
  auto* script = Add(module, new TriggerNode(module, CT_View));
  // The events below are given only the script's input; the panel is found through this link.
  Connect(module, panel->GetOutputAt(0), script->GetInputAt(0));
  const Gdiplus::RectF before = panel->GetViewRect();

  // The module is shown inside the current module: resized and redrawn.
  RunOnGuiHeap(new CTimedEventSetViewSize(0.0, script->GetInputAt(0), 1, 30.0f, 12.0f));
  Gdiplus::RectF after = panel->GetViewRect();
  // Only the size changes; the panel keeps its place.
  EXPECT_FLOAT_EQ(after.X, before.X);
  EXPECT_FLOAT_EQ(after.Y, before.Y);
  EXPECT_FLOAT_EQ(after.Width, 30.0f);
  EXPECT_FLOAT_EQ(after.Height, 12.0f);
  EXPECT_EQ(window.views, 1);  // the same heap run flushed the queued redraw

  // Not on screen: resized without a redraw.
  engine->SetCurrentModule(module);
  RunOnGuiHeap(new CTimedEventSetViewSize(0.0, script->GetInputAt(0), 2, 20.0f, 10.0f));
  EXPECT_FLOAT_EQ(panel->GetViewRect().Width, 20.0f);
  EXPECT_EQ(window.views, 1);

  // The panel's module is again inside the current one, so the next change is visible and the
  // repaint count goes from 1 to 2.
  engine->SetCurrentModule(root);
  RunOnGuiHeap(new CTimedEventSetShowInParent(0.0, script->GetInputAt(0), 3, false));
  EXPECT_FALSE(panel->IsShownInParent());
  // Hiding the panel in its parent does not touch the size set before.
  EXPECT_FLOAT_EQ(panel->GetViewRect().Width, 20.0f);
  EXPECT_EQ(window.views, 2);

  RunOnGuiHeap(new CTimedEventSetViewSize(0.0, nullptr, 4, 1.0f, 1.0f));  // no connector: nothing
  EXPECT_FLOAT_EQ(panel->GetViewRect().Width, 20.0f);
}

}  // namespace
