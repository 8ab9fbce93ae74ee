// The edit box on a real engine: kinds and their texts, commits through the expression reader,
// kind switches, the record, the pull rule, MIDI texts, dragging numbers, Boolean clicks with
// their undo notice, the in-place editor and the text conversions of a String box.
#include <cmath>
#include <gtest/gtest.h>

#include "catalogue/PrimitiveFactory.h"
#include "engine/core/EditStateData.h"
#include "engine/core/EngineSettings.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/midi/MidiMessage.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/gdiplus/classes/StringFormat.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/values/ValuesTestKit.h"
#include "values/support/EditNotifications.h"
#include "values/any/InstAllEdit.h"

namespace {

// While an object of this class lives, float texts are shown exactly. Its constructor installs it
// as the engine settings and keeps the settings that were in force, and its destructor puts those
// back, so the scope of the object bounds the effect. Nested objects have to end in reverse order,
// or an outer one would be replaced too early.
class ExactFloats : public IEngineSettings {
 public:
  ExactFloats() : m_previous(SetEngineSettings(this)) {}
  ~ExactFloats() override { SetEngineSettings(m_previous); }
  int32_t GetTriggerLimit() const override { return 1000; }
  bool GetDisplayExactFloats() const override { return true; }
  bool GetSavePositionsAsBytes() const override { return false; }
  float GetLinkCurvature() const override { return 0.5f; }

 private:
  // Not owned: it is held just so that the destructor can hand it back.
  IEngineSettings* m_previous;
};

// The schematic window as the edit box sees it: a headless window that hosts the in-place editor
// and records the notices it is sent.
class NoticeWindow : public ISchematicWindow, public ISchematicControlParent, public IWindowHandler {
 public:
  NoticeWindow() {
    WindowCreateParams p;
    p.rect = CRect(0, 0, 600, 400);
    window = Window::Create(p, this);
  }
  // A test may have destroyed the window before this object ends, so the handle is checked first.
  ~NoticeWindow() override {
    if (Window::IsWindow(window)) window->Destroy();
  }
  ISchematicControlParent* GetControlParent() override { return this; }
  CRect GetClientRect() override { return CRect(0, 0, 600, 400); }
  void RedrawRect(const CRect&) override {}
  UINT TrackPopupMenu(CPoint, const Menu&) override { return 0; }
  Window* GetWnd() override { return window; }
  // The pointer in lParam belongs to the sender, so the two texts are copied into the Notice and
  // can still be compared after the message has returned. The result is false even for a notice
  // that was recorded.
  bool OnMessage(Window&, const Message& m, LRESULT*) override {
    if (m.message == WM_NOTIFY && m.wParam == CInstAllEdit::kEditFinishedNotify) {
      const auto* n = reinterpret_cast<const SEditFinishedNotify*>(m.lParam);
      notices.push_back({n->component, n->startText.str(), n->finalText.str(), n->tab});
    }
    return false;
  }
  struct Notice {
    CInst* component;
    std::string start, final;
    bool tab;
  };
  Window* window = nullptr;
  std::vector<Notice> notices;
};

// The UI loop on a virtual clock for the tests that open windows; stopped however the test ends.
class ManualUiLoop {
 public:
  // The result tells whether this object started the loop. The tests assert it before they open
  // windows, and the destructor stops the loop just when it was this object that started it.
  ManualUiLoop() : started(UiLoop::Instance().StartManual(0)) {}
  ~ManualUiLoop() {
    if (started) UiLoop::Instance().Stop();
  }
  bool started;
};

class AllEditTest : public ValuesTest {
 protected:
  CInstAllEdit* Box(int typeId) { return Make<CInstAllEdit>(typeId); }
  // Types a text as the editor commits it.
  static void Type(CInstAllEdit* box, const char* text) {
    // The state lives on the stack for the length of the call. The undo path differs: there the
    // state is allocated with new and handed over.
    CEditStateData state{CString(text)};
    box->SetStateData(&state);
  }
  CGuiMouseEvent Event(int kind, float x, float y) {
    CGuiMouseEvent e;
    e.kind = kind;
    e.position = Gdiplus::PointF(x, y);
    return e;
  }
};

}  // namespace

// The type id a box is made with and the one it reports can differ: 117, 118 and 119 all answer
// 88. Input 0 and output 0 carry the kind of the box.
TEST_F(AllEditTest, EveryTypeIdMakesItsKindWithTheStartingText) {
  const struct {
    int typeId, savedAs, kind;
    const char* text;
    float width;
  } cases[] = {
      {11, 11, CT_Float, "0", 10}, {29, 29, CT_Int, "0", 10},       {88, 88, CT_String, "", 10},
      {117, 88, CT_String, "", 10}, {118, 88, CT_String, "", 10}, {119, 88, CT_String, "", 10},
      {406, 406, CT_Boolean, "False", 6},
  };
  for (const auto& c : cases) {
    CInstAllEdit* box = Box(c.typeId);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTypeId(), c.savedAs) << c.typeId;
    EXPECT_EQ(box->GetKind(), c.kind) << c.typeId;
    EXPECT_EQ(box->GetText(), c.text) << c.typeId;
    EXPECT_EQ(box->GetWidth(), c.width) << c.typeId;
    EXPECT_EQ(box->GetInput(0)->GetDataType(), c.kind);
    EXPECT_EQ(box->GetOutputAt(0)->GetDataType(), c.kind);
  }
}

TEST_F(AllEditTest, TypedTextsCommitAndFireOncePerChange) {
  // Every row uses a new box. A Float box evaluates expressions and shows six significant digits,
  // an Int box cuts the fraction toward zero and stops at the int32 limits, and a Boolean box
  // turns True for "True" but not for "true". "abc" is no number and gives 0.
  const struct {
    int typeId;
    const char* typed;
    const char* shown;
  } cases[] = {
      {11, "2*pi", "6.28319"},  {11, "abc", "0"},     {11, "1/4", "0.25"},
      {29, "7.9", "7"},         {29, "-7.9", "-7"},   {29, "", "0"},          {29, "abc", "0"},
      {29, "1e20", "2147483647"}, {29, "-1e20", "-2147483648"},
      {406, "true", "False"},   {406, "True", "True"}, {88, "a, b", "a, b"},
  };
  for (const auto& c : cases) {
    CInstAllEdit* box = Box(c.typeId);
    Probe* sink = Watch(box);
    Type(box, c.typed);
    EXPECT_EQ(box->GetText(), c.shown) << c.typed;
    // One firing is expected even where the shown text ends up the same, as with "abc" in a Float
    // box that already showed "0".
    EXPECT_EQ(sink->fired.size(), 1u) << c.typed;
  }
  // Created after the loop, so that the table above still sees six-digit texts. The nearest float
  // to two pi then shows as 6.2831855 instead of 6.28319.
  ExactFloats exact;
  CInstAllEdit* box = Box(11);
  Type(box, "2*pi");
  EXPECT_EQ(box->GetText(), "6.2831855");
  EXPECT_FLOAT_EQ(box->R2L_GetFloat(NewId(), 0), 6.2831855f);
}

// Converting a double outside the int32 range, or a NaN, straight to an integer is undefined in
// C++, so the limits and NaN need results of their own: 3e9 gives INT32_MAX and NaN gives 0.
// Values in range are cut toward zero, which is why -7.9 gives -7 and not -8.
TEST_F(AllEditTest, IntValuesSaturateAndNaNGivesZero) {
  const struct {
    double value;
    int32_t stored;
  } cases[] = {{7.9, 7}, {-7.9, -7}, {3e9, INT32_MAX}, {-3e9, INT32_MIN}, {NAN, 0}, {INFINITY, INT32_MAX}};
  for (const auto& c : cases) EXPECT_EQ(CInstAllEdit::SaturatedInt(c.value), c.stored) << c.value;
}

TEST_F(AllEditTest, KindSwitchReadsTheTextAsTheNewKindWithoutFiring) {
  CInstAllEdit* box = Box(11);
  Type(box, "3.5");
  // Watched after the text is typed, so the sink sees nothing but what the switch itself causes.
  Probe* sink = Watch(box);
  box->SetOutputDataType(0, CT_Int);
  EXPECT_EQ(box->GetText(), "3");
  EXPECT_EQ(box->GetTypeId(), 29);
  EXPECT_TRUE(sink->fired.empty());
  // The kind can be switched from the input side as well. The switch to Int reduced the text to
  // "3", so "3.5" has to be typed again before the String switch can show that a text survives
  // unchanged.
  box->SetInputDataType(0, CT_Float);
  Type(box, "3.5");
  box->SetOutputDataType(0, CT_String);
  EXPECT_EQ(box->R2L_GetString(NewId(), 0), "3.5");
  EXPECT_EQ(box->GetTypeId(), 88);
  box->SetOutputDataType(0, CT_Colour);  // not a kind of the box
  EXPECT_EQ(box->GetKind(), CT_String);
}

TEST_F(AllEditTest, RecordRoundTripsAndDamagedRecordsFail) {
  CInstAllEdit* box = Box(88);
  Type(box, "hello");
  box->SetSize(Gdiplus::SizeF(20, 4));
  const std::vector<uint8_t> bytes = StateBytes(box);
  std::vector<uint8_t> expected;
  // The record begins with the inner width, not the size that was set: 20 - 4 = 16. The 5 further
  // on is the length of "hello", whose characters follow without a terminator.
  PutF32(expected, 16.0f);
  expected.insert(expected.end(), {0, 0, 5, 'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(bytes, expected);
  // Made as 118 but loaded from a record of 88. Both are String boxes that report 88, so saving
  // the copy must give the same bytes again.
  CInstAllEdit* copy = Box(118);
  EXPECT_EQ(LoadStateBytes(copy, bytes), 0u);
  EXPECT_EQ(copy->GetText(), "hello");
  EXPECT_EQ(copy->GetWidth(), 16.0f);
  EXPECT_EQ(StateBytes(copy), bytes);
  ExpectDamagedRecordsFail(88, bytes, {});

  for (int typeId : {11, 29, 406}) {
    CInstAllEdit* b = Box(typeId);
    // The text moves the box off its starting value, so that a load which did nothing could not
    // pass. A Boolean box needs "True" for that.
    Type(b, typeId == 406 ? "True" : "42");
    ExpectRoundTrip(b, typeId);
  }
}

// The outer width is the inner width plus 4, so the starting width of 10 gives 14. A size of 3
// would leave -1, and the inner width stops at 1 instead. The output pin sits at the inner width
// plus 2 with the fraction dropped: 1 gives 3, and 13.7 gives 15.
TEST_F(AllEditTest, SizeAndRectangle) {
  CInstAllEdit* box = Box(29);
  EXPECT_EQ(box->GetRect(1.0f).Width, 14.0f);
  box->SetSize(Gdiplus::SizeF(3, 4));
  EXPECT_EQ(box->GetWidth(), 1.0f);
  EXPECT_EQ(box->GetOutputAt(0)->GetPinX(), 3);
  box->SetSize(Gdiplus::SizeF(17.7f, 4));
  EXPECT_EQ(box->GetOutputAt(0)->GetPinX(), 15);
  EXPECT_FLOAT_EQ(box->GetRect(2.0f).Width, 2 * 17.7f);
  // The label rectangle drops the fraction of 17.7, while GetRect keeps it and multiplies it by
  // the scale.
  EXPECT_EQ(box->GetLabelRect(Gdiplus::PointF(1, 5)).Width, 17.0f);
}

TEST_F(AllEditTest, InputTriggerTakesTheValueAndPassesTheIdOn) {
  CInstAllEdit* box = Box(11);
  Probe* source = FeedFloat(box, 0, 2.5f);
  Probe* sink = Watch(box);
  const TriggerId id = Fire(box, 0);
  EXPECT_EQ(box->GetText(), "2.5");
  ASSERT_EQ(sink->fired.size(), 1u);
  EXPECT_EQ(sink->fired[0].second, id);

  // A request with its own last id, or outside a send over several links, does not pull.
  source->value = 4.0f;
  // The trigger above already pulled once, so the list is emptied before the pulls of the requests
  // are counted.
  source->pulls.clear();
  // This id is the one the box last handled, so it answers with the stored 2.5 although the source
  // now holds 4. The next request has a new id but comes while the send depth is not raised, and
  // is answered from the stored value too.
  EXPECT_EQ(box->R2L_GetFloat(id, 0), 2.5f);
  EXPECT_EQ(box->R2L_GetFloat(NewId(), 0), 2.5f);
  EXPECT_TRUE(source->pulls.empty());
  // With the send depth raised, a new id makes the box pull 4 from its input. The second request
  // with that id gets the stored value, which leaves one pull in the list. The pulled value also
  // replaces the text of the box.
  synth->RaiseSendDepth();
  const TriggerId fresh = NewId();
  EXPECT_EQ(box->R2L_GetFloat(fresh, 0), 4.0f);
  EXPECT_EQ(box->R2L_GetFloat(fresh, 0), 4.0f);  // once per request id
  synth->LowerSendDepth();
  EXPECT_EQ(source->pulls.size(), 1u);
  EXPECT_EQ(box->GetText(), "4");
}

// A message with no text form, here status 0xA0, leaves the earlier text in place, yet its trigger
// is still passed on. That is why two firings are expected for one change of text.
TEST_F(AllEditTest, MidiMessagesBecomeTextAndPassTheTriggerOn) {
  CInstAllEdit* box = Box(88);
  Probe* sink = Watch(box);
  CMidiMessage on(0x90, 1, 60, 100);
  box->L2R_TriggerId2(NewId(), &on, 0);
  EXPECT_EQ(box->GetText(), "NOTEON note=60 vel=100 ch=1");
  CMidiMessage pressure(0xA0, 1, 60, 100);
  box->L2R_TriggerId2(NewId(), &pressure, 0);
  EXPECT_EQ(box->GetText(), "NOTEON note=60 vel=100 ch=1");
  EXPECT_EQ(sink->fired.size(), 2u);
}

// With Ctrl the step is ten to the power of u / 4, cut toward zero: u 9 gives 10^2 = 100 and u -9
// gives 10^-2 = 0.01. An Int box does not go below 1, and the far ends stop at 100000 and
// 0.000001. Without Ctrl, a v of 1 or -1 gives an Int box step 0, and a Float box takes u itself
// when it is positive, or 0.1 for u -10.
TEST_F(AllEditTest, DragStepTable) {
  const struct {
    bool isFloat, ctrl;
    float u, v, step;
  } cases[] = {
      {false, false, 8, -3, 100},  {false, false, 8, 1, 0},       {false, false, 8, -1, 0},
      {false, false, -2, 3, 1},    {false, false, 40, 3, 100000}, {false, true, 9, 3, 100},
      {false, true, -9, 3, 1},     {true, true, -9, 3, 0.01f},    {true, true, 8, 3, 100},
      {true, true, 0, 3, 1},       {true, true, -40, 3, 1e-6f},   {true, false, 2.5f, 3, 2.5f},
      {true, false, 0, 3, 0},      {true, false, -10, 3, 0.1f},   {true, true, 40, 3, 100000},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(CInstAllEdit::DragStep(c.isFloat, c.u, c.v, c.ctrl), c.step)
        << c.isFloat << c.ctrl << " u " << c.u << " v " << c.v;
  // A negative v raises the value: 50 + 3 * 100 = 350. In the other direction the expected result
  // is one above the plain difference, -249 where 50 - 300 is -250.
  EXPECT_EQ(CInstAllEdit::DragIntValue(50, -3, 100), 350);
  EXPECT_EQ(CInstAllEdit::DragIntValue(50, 3, 100), -249);
  EXPECT_EQ(CInstAllEdit::DragIntValue(50, 1, 0), 50);
  // 2147400000 + 300000 lies above the int32 range, so the result stops at the limit instead of
  // wrapping.
  EXPECT_EQ(CInstAllEdit::DragIntValue(2.1474e9f, -3, 100000), INT32_MAX);
  // The fraction of v is dropped before the multiplication: 3 steps of 0.01 give 1.03, not 1.037.
  EXPECT_FLOAT_EQ(CInstAllEdit::DragFloatValue(1.0f, -3.7f, 0.01f), 1.03f);
}

TEST_F(AllEditTest, DraggingAnIntBoxMovesItsValue) {
  ManualUiLoop loop;
  ASSERT_TRUE(loop.started);
  CInstAllEdit* box = Box(29);
  Type(box, "50");
  Probe* sink = Watch(box);
  const float x = box->GetX(), y = box->GetY();
  // This position is the origin of the drag. u and v are the later x and y minus it, so the event
  // at x + 18, y - 2 gives u 8 and v -3.
  CGuiMouseEvent down = Event(GMEK_LeftDown, x + 10.0f, y + 1.0f);  // in the drag area
  box->OnMouseEvent(&down);
  ASSERT_TRUE(box->IsDragging());
  CGuiMouseEvent up = Event(GMEK_CapturedMove, x + 18.0f, y - 2.0f);  // u 8, v -3
  box->OnMouseEvent(&up);
  EXPECT_EQ(box->GetText(), "350");
  CGuiMouseEvent small = Event(GMEK_CapturedMove, x + 18.0f, y + 2.0f);  // v 1
  box->OnMouseEvent(&small);
  // Back at 50 and not at 350, because each move is worked out from the value at the mouse down
  // and not from the previous move. The closing event applies its position in the same way, which
  // makes three firings.
  EXPECT_EQ(box->GetText(), "50");
  CGuiMouseEvent end = Event(GMEK_CaptureEnd, x + 18.0f, y + 4.0f);  // v 3
  box->OnMouseEvent(&end);
  EXPECT_FALSE(box->IsDragging());
  EXPECT_EQ(box->GetText(), "-249");
  EXPECT_EQ(sink->fired.size(), 3u);

  // Ctrl held: u 8 gives step 100 by quarters (10 to the 2).
  HeadlessInput::KeyDown(0x11);
  // A second mouse down takes the current -249 as the new start. With u 4 the step is 10, so v -3
  // leads to -249 + 30 = -219.
  box->OnMouseEvent(&down);
  CGuiMouseEvent ctrlMove = Event(GMEK_CapturedMove, x + 14.0f, y - 2.0f);  // u 4, v -3
  box->OnMouseEvent(&ctrlMove);
  // The key state is shared by whatever uses the headless input, so the key is released before the
  // drag result is checked.
  HeadlessInput::KeyUp(0x11);
  EXPECT_EQ(box->GetText(), "-219");  // step 10
}

TEST_F(AllEditTest, BooleanClickTogglesFiresAndSendsOneUndoNotice) {
  ManualUiLoop loop;
  ASSERT_TRUE(loop.started);
  {
    NoticeWindow window;
    ASSERT_NE(window.window, nullptr);
    synth->SetSchematicWindow(&window);
    CInstAllEdit* box = Box(406);
    Probe* sink = Watch(box);
    CGuiMouseEvent click = Event(GMEK_LeftDown, 21, 21);
    box->OnMouseEvent(&click);
    EXPECT_EQ(box->GetText(), "True");
    EXPECT_TRUE(box->R2L_GetBoolean(NewId(), 0));
    EXPECT_EQ(sink->fired.size(), 1u);
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].component, box);
    EXPECT_EQ(window.notices[0].start, "False");
    EXPECT_EQ(window.notices[0].final, "True");
    // The window is a local of this block, so the engine must let go of it before the block ends.
    // The block in turn ends before the loop object stops the loop.
    synth->SetSchematicWindow(nullptr);
  }
}

TEST_F(AllEditTest, InPlaceEditorCommitsWhileTypingAndNotifiesOnceAtTheEnd) {
  ManualUiLoop loop;
  ASSERT_TRUE(loop.started);
  {
    NoticeWindow window;
    synth->SetSchematicWindow(&window);
    CInstAllEdit* box = Box(11);
    Probe* sink = Watch(box);
    // The position within the box selects the action: 3 units from its left edge opens the editor,
    // whereas 10 units starts a drag.
    CGuiMouseEvent click = Event(GMEK_LeftDown, box->GetX() + 3.0f, box->GetY() + 1.0f);  // text area
    box->OnMouseEvent(&click);
    ASSERT_NE(box->GetInPlaceEdit(), nullptr);
    ASSERT_NE(box->GetInPlaceEdit()->GetWindow(), nullptr);
    EXPECT_EQ(box->GetInPlaceEdit()->GetText(), "0");
    EXPECT_TRUE(sink->fired.empty());  // opening fires nothing
    // The characters replace the "0" the editor opened with, since the final text is "1+1" and not
    // "01+1". The box commits after each character, and the last commit evaluates the sum to 2.
    HeadlessInput::TypeText("1+1");
    EXPECT_EQ(box->GetText(), "2");
    EXPECT_EQ(sink->fired.size(), 3u);  // one per change
    HeadlessInput::KeyPress(0x0D);      // Enter
    // The editor object outlives its window, so the box still returns it and the window is what
    // shows that editing has ended.
    EXPECT_EQ(box->GetInPlaceEdit()->GetWindow(), nullptr);
    ASSERT_EQ(window.notices.size(), 1u);
    EXPECT_EQ(window.notices[0].start, "0");
    // The notice carries the text as typed, while the box itself shows the evaluated "2".
    EXPECT_EQ(window.notices[0].final, "1+1");
    synth->SetSchematicWindow(nullptr);
  }
}

// No window is set here that could keep undo states, so a recorded state takes effect immediately
// and fires once. Both ways in are covered, the box's own method and the engine's. The text goes
// through the expression reader here too, so "6*7" becomes 42.
TEST_F(AllEditTest, UndoRecordsApplyAtOnceWithoutAWindowThatKeepsUndo) {
  CInstAllEdit* box = Box(29);
  Probe* sink = Watch(box);
  box->RecordStateForUndo(new CEditStateData(CString("6*7")));
  EXPECT_EQ(box->GetText(), "42");
  synth->RecordStateForUndo(box, new CEditStateData(CString("5")));
  EXPECT_EQ(box->GetText(), "5");
  EXPECT_EQ(sink->fired.size(), 2u);
}

TEST_F(AllEditTest, StringBoxAnswersDrawingValuesAndArraysFromItsText) {
  CInstAllEdit* box = Box(88);
  Type(box, "1, 2.5, x");
  // An item that is no number keeps its place as 0, so the float, int and string arrays have the
  // same length for the same text.
  EXPECT_EQ(*box->R2L_GetFloatArray(NewId(), 0), (FloatArray{1, 2.5f, 0}));
  EXPECT_EQ(*box->R2L_GetIntArray(NewId(), 0), (IntArray{1, 2, 0}));
  EXPECT_EQ(*box->R2L_GetStringArray(NewId(), 0), (StringArray{"1", "2.5", "x"}));
  Type(box, "1\r\n2");
  EXPECT_EQ(*box->R2L_GetFloatArray(NewId(), 0), (FloatArray{1, 2}));
  Type(box, "");
  // An empty text gives a null pointer and not an empty array, so callers have to check before
  // they read through it.
  EXPECT_EQ(box->R2L_GetFloatArray(NewId(), 0), nullptr);
  EXPECT_EQ(box->R2L_GetStringArray(NewId(), 0), nullptr);

  Type(box, "10,20");
  // With a single comma the first number becomes X and the rest of the text becomes Height. Y and
  // Width lie between them and get 0.
  const AreaValue* area = box->R2L_GetArea(NewId(), 0);
  EXPECT_EQ(area->X, 10.0f);
  EXPECT_EQ(area->Height, 20.0f);
  Type(box, "(128:255:0:0)");
  // Alpha comes first in the list: 128 is 0x80, followed by 255 for red.
  EXPECT_EQ(*box->R2L_GetColor(NewId(), 0), 0x80FF0000u);
  Type(box, "blue, 2, dot");
  Gdiplus::Pen* pen = box->R2L_GetPen(NewId(), 8.0f, 0);
  // The width item is multiplied by the scale of the request: 2 * 8 = 16. Without an item the
  // factor is 0.2, which gives the 1.6 below.
  EXPECT_FLOAT_EQ(pen->GetWidth(), 16.0f);
  EXPECT_EQ(pen->GetDashStyle(), Gdiplus::DashStyleDot);
  Type(box, "");
  pen = box->R2L_GetPen(NewId(), 8.0f, 0);
  Gdiplus::Color colour;
  pen->GetColor(&colour);
  EXPECT_EQ(colour.GetValue(), 0xFF0000FFu);  // the last colour
  EXPECT_FLOAT_EQ(pen->GetWidth(), 1.6f);
  Type(box, "nowrap, center, bottom");
  Gdiplus::StringFormat* format = box->R2L_GetStringFormat(NewId(), 0);
  EXPECT_EQ(format->GetFormatFlags(), 4096);
  EXPECT_EQ(format->GetAlignment(), Gdiplus::StringAlignmentCenter);
}
