// Requests from scripts to the GUI: drop-list menus (tree, check mark, greyed items, choosing,
// cancelling), the in-place edit box (styles, change and finish reports, Escape, one at a time),
// message-box results, and the rule that a removed component's pending requests never run.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/window/UiLoop.h"
#include "ruby/component/RubyEditGuiRequests.h"
#include "ruby/component/RubyGuiRequests.h"
#include "tests/ruby/RubyEditTestKit.h"
#include "tests/ruby/RubyRequestsTestKit.h"

using namespace rubyedit;
using namespace rubyrequests;

namespace {

// Every report appends to @log and shows it in the watch table under "log"; input triggers (the
// link made to the View input) call event instead of running the code, and its request, again.
constexpr const char* kReporters = R"RUBY(
def note(*entry)
  (@log ||= []) << entry
  watch('log', @log)
end
def dropListFinished(id, index, text); note(:chosen, id, index, text); end
def dropListCanceled(id); note(:cancelled, id); end
def editChanged(id, text); note(:changed, id, text); end
def editFinished(id, text); note(:finished, id, text); end
def messageBoxFinished(id, name); note(:box, id, name); end
def event(i, v, t); end
)RUBY";

class RubyRequestsTest : public RubyEditTest {
 protected:
  void SetUp() override {
    RubyEditTest::SetUp();
    ASSERT_TRUE(UiLoop::Instance().StartManual(0));
    engine->SetSchematicWindow(&window);
  }
  void TearDown() override {
    engine->SetSchematicWindow(nullptr);
    RubyEditTest::TearDown();
    UiLoop::Instance().Stop();
  }
  // A component with a View input fed by a window-area source, whose code makes the request.
  CInstRubyEdit* MakeWith(const std::string& request) {
    SRecord r;
    r.code = std::string(kReporters) + request;
    r.ins = {{CT_View, "view"}, {CT_String, "s"}};
    CInstRubyEdit* c = Make(r);
    EXPECT_EQ(c->GetErrorText(), "");
    source = Add(root, new CWindowAreaSource(root, &window));
    Connect(root, source, 0, c, 0);
    return c;
  }
  static std::string Log(CInstRubyEdit* c) {
    const auto table = c->GetWatchTable();
    const auto it = table.find("log");
    return it == table.end() ? std::string() : std::string(it->second.GetString());
  }

  CFakeSchematicWindow window;
  CWindowAreaSource* source = nullptr;
};

TEST_F(RubyRequestsTest, DropListMenusAndWhatTheyReport) {
  struct Case {
    const char* request;
    unsigned answer;  // 0: closed without a choice
    const char* tree;
    const char* log;
  };
  const Case cases[] = {
      {"createDropList(0, 7, [2, 3], 'A,B,C')", 64002, "[A#64000 B#64001 C#64002]", R"([[:chosen, 7, 2, "C"]])"},
      {"createDropList('view', 7, [2, 3], 'A,B,C')", 0, "[A#64000 B#64001 C#64002]", "[[:cancelled, 7]]"},
      // The check mark and greyed items are found skipping separators: the separator greys nothing.
      {"createDropList(nil, 1, [2, 3], 'A,-----,B,C', 2, '', [1, 3])", 64000, "[A#64000 - B#64002* C#64003~]",
       R"([[:chosen, 1, 0, "A"]])"},
      // A greyed item cannot be chosen.
      {"createDropList(0, 2, [2, 3], 'A,B', -1, '', 1)", 64001, "[A#64000 B#64001~]", "[[:cancelled, 2]]"},
      {"createDropList(0, 3, [2, 3], 'A,<<,B,C,>>', 1)", 64001, "[A[B#64000 C#64001*]]", R"([[:chosen, 3, 1, "C"]])"},
      {"createDropList(0, 4, [2, 3], DropListItems.new('X,Y'))", 64001, "[X#64000 Y#64001]", R"([[:chosen, 4, 1, "Y"]])"},
  };
  for (const Case& c : cases) {
    CMenuTreeRecorder menus;
    CInstRubyEdit* component = MakeWith(c.request);
    if (c.answer) menus.QueueCommand(c.answer);
    RunGui();
    ASSERT_EQ(menus.trees.size(), 1u) << c.request;
    EXPECT_EQ(menus.trees[0], c.tree) << c.request;
    EXPECT_EQ(Log(component), c.log) << c.request;
  }
  // The point asked for, at scale 1; the menu at the area's corner rounded: (2 * 8 + 3.4, 3 * 8 + 5.6).
  ASSERT_FALSE(source->asked.empty());
  EXPECT_EQ(source->asked.back().X, 2.0f);
  EXPECT_EQ(source->asked.back().Y, 3.0f);
  EXPECT_EQ(source->scales.back(), 1.0f);
  EXPECT_EQ(window.menuPoints.back(), CPoint(19, 30));
}

TEST_F(RubyRequestsTest, RefusedDropListsShowAndReportNothing) {
  CMenuTreeRecorder menus;
  // Fewer than four arguments, an input out of range, a point that is none: refused at once.
  CInstRubyEdit* c = MakeWith("[createDropList(0, 1, [1, 1]), createDropList(5, 1, [1, 1], 'A'), "
                              "createDropList(0, 1, 3, 'A'), createDropList('none', 1, [1, 1], 'A')]");
  EXPECT_EQ(c->GetWatchText(), "[false, false, false, false]");
  // No window area: nothing shown, nothing reported.
  CInstRubyEdit* d = MakeWith("createDropList(0, 1, [1, 1], 'A')");
  source->answer = false;
  RunGui();
  EXPECT_TRUE(menus.trees.empty());
  EXPECT_EQ(Log(d), "");
}

TEST_F(RubyRequestsTest, EditStylesFollowTheFlagsAndPasswordWins) {
  struct Case {
    const char* flags;
    UINT style;
  };
  const Case cases[] = {
      {"", kRubyEditSingleLineStyle}, {", false, false", kRubyEditSingleLineStyle},
      {", true", kRubyEditMultiLineStyle}, {", false, true", kRubyEditPasswordStyle},
      {", true, true", kRubyEditPasswordStyle},
  };
  for (const Case& k : cases) {
    CInstRubyEdit* c = MakeWith(std::string("createEdit(0, 9, [1, 1, 10, 2], 'hello', nil, nil, nil") + k.flags + ")");
    RunGui();
    CEditAutoClose* edit = c->GuiRequests().GetEdit();
    ASSERT_TRUE(edit && edit->GetWindow()) << k.flags;
    EXPECT_EQ(edit->GetStyle(), k.style) << k.flags;
    EXPECT_EQ(edit->GetText(), "hello");
    edit->Finish(false, false);
  }
  EXPECT_EQ(kRubyEditMultiLineStyle, 0x40000044u);
  EXPECT_EQ(kRubyEditPasswordStyle, 0x400000A0u);
  EXPECT_EQ(kRubyEditSingleLineStyle, 0x40000080u);
}

TEST_F(RubyRequestsTest, EditReportsChangesAndEscapeFinishesWithTheTextBefore) {
  CInstRubyEdit* c = MakeWith("createEdit(0, 9, [1, 1, 10, 2], 'hello')");
  RunGui();
  CEditAutoClose* edit = c->GuiRequests().GetEdit();
  ASSERT_TRUE(edit && edit->GetWindow());
  EXPECT_EQ(Log(c), "");  // putting the text in reports nothing
  // The edit's pixels: the area (1, 1, 10, 2) at 8 pixels plus (3.4, 5.6), inset as the edit box does.
  EXPECT_EQ(edit->GetWindow()->GetRect().left, 12);
  EXPECT_EQ(edit->GetWindow()->GetRect().top, 15);
  HeadlessInput::TypeText("x");
  HeadlessInput::KeyPress(0x1B);  // Escape
  EXPECT_EQ(edit->GetWindow(), nullptr);
  // Escape puts the text before back (a change the script hears of) and finishes with it.
  EXPECT_EQ(Log(c), R"([[:changed, 9, "x"], [:changed, 9, "hello"], [:finished, 9, "hello"]])");
}

TEST_F(RubyRequestsTest, OneEditAtATimeAndTheLaterRequestIdCounts) {
  CInstRubyEdit* c = MakeWith("[createEdit(0, 1, [1, 1, 5, 2], 'a'), createEdit(0, 2, [1, 1, 5, 2], 'b'), "
                              "createEdit(0, 3, [1, 1]), createEdit(9, 3, [1, 1, 5, 2])]");
  EXPECT_EQ(c->GetWatchText(), "[true, true, false, false]");
  RunGui();
  CEditAutoClose* edit = c->GuiRequests().GetEdit();
  ASSERT_TRUE(edit && edit->GetWindow());
  EXPECT_EQ(edit->GetText(), "a");
  EXPECT_EQ(c->GuiRequests().GetRequestId(), 2);  // the refused request still took its id
  HeadlessInput::KeyPress(0x0D);  // Return finishes a single-line edit
  EXPECT_EQ(Log(c), R"([[:finished, 2, "a"]])");
}

TEST_F(RubyRequestsTest, MessageBoxResultNamesReachTheScript) {
  struct Case {
    int answer;
    const char* log;
  };
  const Case cases[] = {{IDCANCEL, R"([[:box, 3, "cancel"]])"}, {IDRETRY, R"([[:box, 3, "retry"]])"},
                        {42, R"([[:box, 3, ""]])"}};
  for (const Case& k : cases) {
    MessageBoxRecorder boxes;
    boxes.QueueAnswer(k.answer);
    CInstRubyEdit* c = MakeWith("messageBox(3, 'Sure?', 'Question', 'okcancel')");
    RunGui();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].type, 1u);
    EXPECT_EQ(Log(c), k.log);
  }
}

TEST_F(RubyRequestsTest, ARemovedComponentsRequestsNeverRun) {
  CMenuTreeRecorder menus;
  MessageBoxRecorder boxes;
  CInstRubyEdit* c = MakeWith("createDropList(0, 1, [1, 1], 'A'); createEdit(0, 2, [1, 1, 5, 2]); messageBox('gone')");
  // Taken out of the module the way the editor deletes a component.
  auto& slots = ChildSlots(root);
  slots.erase(std::find(slots.begin(), slots.end(), c));
  c->Shutdown();
  RunGui();
  EXPECT_TRUE(menus.trees.empty());
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(RubyKeyCodes, NumbersWordsArrowsAndTheUsLayout) {
  struct Case {
    int code;
    const char* text;
    int key;
  };
  const Case cases[] = {
      {65, "", 65},        {65, "65", 65},      {0, "", 0},          {-5, "", -5},
      {0, "shift", 16},    {0, "Left Shift", 16}, {0, "ctrl", 17},   {0, "Control", 17},
      {0, "alt", 18},      {0, "space", 32},    {0, "Return", 13},   {0, "enter", 13},
      {0, "up", 38},       {0, "Arrow Down", 40}, {0, "left", 37},   {0, "ARROW RIGHT", 39},
      {0, "upper", 'U'},   {0, "a", 'A'},       {0, "!", '1'},       {0, "\x01", -1 - 256},
  };
  for (const Case& c : cases) EXPECT_EQ(ScriptKeyCode(c.code, c.text), c.key) << c.code << " " << c.text;
}

TEST_F(RubyRequestsTest, IsKeyPressedReadsTheLiveKeyState) {
  CInstRubyEdit* c = MakeWith("");
  HeadlessInput::KeyDown(16);
  HeadlessInput::KeyDown('A');
  EXPECT_EQ(Watch(c, "[isKeyPressed('shift'), isKeyPressed(16), isKeyPressed('16'), isKeyPressed('a'), "
                     "isKeyPressed('ctrl'), isKeyPressed(nil), isKeyPressed(''), isKeyPressed(2.0**40)]"),
            "[true, true, true, true, false, false, false, false]");
  HeadlessInput::KeyUp(16);
  HeadlessInput::KeyUp('A');
  EXPECT_EQ(Watch(c, "isKeyPressed('shift')"), "false");
}

}  // namespace
