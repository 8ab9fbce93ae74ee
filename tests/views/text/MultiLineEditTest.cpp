// The multi-line edit on a real engine: its record at every file version (checked counts), sizes,
// text from the input and from MIDI, the repaint deferred while MIDI arrives, typed pulls, the
// in-place editor with its 99001 notice, undo states, and the painter's first line and lines below.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/EngineHooks.h"
#include "engine/midi/MidiMessage.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "engine/moduletypes/SchematicWindow.h"
#include "engine/synth/InstTicker.h"
#include "platform/gdiplus/classes/Pen.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/views/ViewsTestKit.h"
#include "views/text/InstMultiLineEdit.h"

namespace {

// Writes the low byte first, so 5 becomes 05 00 00 00. The cast to unsigned keeps the shift well
// defined for negative values.
void PutI32(std::vector<uint8_t>& out, int32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}
// Copies the bits instead of converting the value, so the record holds the float itself: 10.0f has
// the bits 0x41200000 and goes out as 00 00 20 41.
void PutF32(std::vector<uint8_t>& out, float v) {
  int32_t bits = 0;
  std::memcpy(&bits, &v, 4);
  PutI32(out, bits);
}
// One length byte, then the characters without a terminator: "hi" becomes 02 68 69. Keep texts
// shorter than 255 characters, as a single byte holds the whole length.
void PutText(std::vector<uint8_t>& out, const char* text) {
  out.push_back(static_cast<uint8_t>(std::strlen(text)));
  out.insert(out.end(), text, text + std::strlen(text));
}

std::vector<uint8_t> Saved(CInst* inst) {
  CMemFile file;
  {
    // The archive lives in an inner scope and is closed there, so everything it buffered has
    // reached the file before the bytes are taken.
    CArchive ar(&file, CArchive::store);
    ar.SetFileVersion(161);
    inst->SaveState(ar);
    ar.Close();
  }
  return file.Bytes();
}

// Loads a record; false when the archive refused it.
bool LoadRecord(CInst* inst, const std::vector<uint8_t>& bytes, int version) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  ar.SetFileVersion(version);
  // Only these two exception types count as a refusal. Anything else leaves the helper and fails
  // the test that called it.
  try {
    inst->LoadState(ar, version);
  } catch (const CArchiveException&) {
    return false;
  } catch (const CTextException&) {
    return false;
  }
  return true;
}

// Plays the schematic window, the parent of the in-place control and the handler of a real
// headless window at once. Repaint requests and the last edit notice are kept for the tests to
// inspect. The synth holds a plain pointer to it, so a test must set that back to null before the
// object goes out of scope.
class NoticeWindow : public ISchematicWindow, public ISchematicControlParent, public IWindowHandler {
 public:
  NoticeWindow() {
    WindowCreateParams p;
    p.rect = CRect(0, 0, 600, 400);
    window = Window::Create(p, static_cast<IWindowHandler*>(this));
  }
  ~NoticeWindow() override {
    if (Window::IsWindow(window)) window->Destroy();
  }
  ISchematicControlParent* GetControlParent() override { return this; }
  CRect GetClientRect() override { return CRect(0, 0, 600, 400); }
  void RedrawRect(const CRect&) override {}
  void RepaintInstance(CInst* inst) override { repaints.push_back(inst); }
  UINT TrackPopupMenu(CPoint, const Menu&) override { return 0; }
  Window* GetWnd() override { return window; }
  // Answers only the code edit notice and leaves every other message unhandled. Both states are
  // taken over here: the unique pointers delete them, also when a later notice replaces them, so
  // the sender must not delete them again.
  bool OnMessage(Window&, const Message& m, LRESULT* result) override {
    if (m.message != WM_NOTIFY || m.wParam != kCodeEditNotify) return false;
    const auto* n = reinterpret_cast<const SCodeEditNotify*>(m.lParam);
    before.reset(n->before);
    after.reset(n->after);
    component = n->component;
    *result = 1;
    return true;
  }
  Window* window = nullptr;
  std::vector<CInst*> repaints;
  std::unique_ptr<CMultiLineStateData> before, after;
  CInst* component = nullptr;
};

class MultiLineEditTest : public ViewsTest {
 protected:
  CInstMultiLineEdit* Edit(int typeId = CInstMultiLineEdit::kTypeId) { return Make<CInstMultiLineEdit>(typeId); }
  // Links a new probe below the text output, so that every firing of the edit shows up as one
  // entry in the probe's triggers, together with its id.
  ViewProbe* Sink(CInst* edit) {
    ViewProbe* sink = NewProbe();
    Connect(edit->GetOutputAt(0), sink->AddIn(CT_String));
    return sink;
  }
};

}  // namespace

// Builds records byte by byte, loads them at a given file version and compares what is saved
// again, so a change in the layout or in the version limits shows up here.
TEST_F(MultiLineEditTest, RecordsOfEveryVersionLoadAndSaveAs236) {
  // Type 25: the bare text, default size, saved again in full.
  CInstMultiLineEdit* old = Edit(CInstMultiLineEdit::kRetiredTypeId);
  EXPECT_EQ(old->GetTypeId(), 236);
  std::vector<uint8_t> bare;
  PutText(bare, "hi");
  ASSERT_TRUE(LoadRecord(old, bare, 161));
  EXPECT_EQ(old->GetState().text, "hi");
  EXPECT_EQ(old->GetWidth(), 10.0f);
  EXPECT_EQ(old->GetHeight(), 14.0f);
  std::vector<uint8_t> full;
  PutF32(full, 10.0f);
  PutF32(full, 14.0f);
  PutText(full, "hi");
  PutI32(full, 0);
  EXPECT_EQ(Saved(old), full);

  // Flag words (144 to 152): word i for line i, zeros skipped; before 144 none.
  std::vector<uint8_t> words;
  PutF32(words, 0.5f);
  PutF32(words, 1.0f);
  PutText(words, "a");
  PutI32(words, 3);
  for (int32_t w : {0, 5, 0}) PutI32(words, w);
  CInstMultiLineEdit* mid = Edit();
  ASSERT_TRUE(LoadRecord(mid, words, 150));
  EXPECT_EQ(mid->GetState().lineFlags, (std::map<int32_t, int32_t>{{1, 5}}));
  EXPECT_EQ(mid->GetWidth(), 1.0f);   // stored 0.5
  EXPECT_EQ(mid->GetHeight(), 2.0f);  // stored 1
  // The current form stores a count and then pairs of line number and flags. The sizes are the
  // ones in force after loading, 1 and 2, not the 0.5 and 1 that were read.
  std::vector<uint8_t> pairs;
  PutF32(pairs, 1.0f);
  PutF32(pairs, 2.0f);
  PutText(pairs, "a");
  PutI32(pairs, 1);
  PutI32(pairs, 1);
  PutI32(pairs, 5);
  EXPECT_EQ(Saved(mid), pairs);
  CInstMultiLineEdit* current = Edit();
  ASSERT_TRUE(LoadRecord(current, pairs, 161));
  EXPECT_EQ(Saved(current), pairs);
  CInstMultiLineEdit* older = Edit();
  // Ten bytes are the two floats (8), the length byte and the "a", so the record ends just before
  // the count.
  std::vector<uint8_t> noFlags(words.begin(), words.begin() + 10);
  EXPECT_TRUE(LoadRecord(older, noFlags, 143));
  EXPECT_TRUE(older->GetState().lineFlags.empty());

  // Counts beyond the bytes left are refused before anything is read.
  for (int version : {150, 161}) {
    // The same ten bytes with a huge count and no entries behind it.
    std::vector<uint8_t> bad(pairs.begin(), pairs.begin() + 10);
    PutI32(bad, 0x7FFFFFFF);
    EXPECT_FALSE(LoadRecord(Edit(), bad, version)) << version;
  }
  // Cuts the 22-byte record at every length from 0 to 21. Each cut must be refused, wherever it
  // falls.
  for (size_t n = 0; n < pairs.size(); ++n)
    EXPECT_FALSE(LoadRecord(Edit(), std::vector<uint8_t>(pairs.begin(), pairs.begin() + static_cast<long>(n)), 161)) << n;
}

// The requested 20 by 10 is reduced to 16 by 8, and the checks below build on that size.
TEST_F(MultiLineEditTest, SizeLimitsAndGeometry) {
  CInstMultiLineEdit* edit = Edit();
  edit->SetSize(Gdiplus::SizeF(20, 10));
  EXPECT_EQ(edit->GetWidth(), 16.0f);
  EXPECT_EQ(edit->GetHeight(), 8.0f);
  EXPECT_EQ(edit->GetOutputAt(0)->GetPinX(), 18);
  // At scale 2 the rectangle is 40 by 20 pixels, or 20 by 10 units: it reaches beyond the 16 by 8
  // field, starting one unit left of and above the position.
  EXPECT_TRUE(RectIs(edit->GetRect(2.0f), (edit->GetX() - 1) * 2.0f, (edit->GetY() - 1) * 2.0f, 40, 20));
  // The field starts one unit to the right of the origin and is 16 wide, so x = 1 hits while x =
  // 17 is already outside.
  EXPECT_EQ(edit->HitTestGui(Gdiplus::PointF(1, 0)), 1);
  EXPECT_EQ(edit->HitTestGui(Gdiplus::PointF(17, 0)), 0);
  EXPECT_EQ(edit->HitTestGui(Gdiplus::PointF(0.9f, 1)), 0);
  // Left is (3 + 1) * 8 - 2.5 = 29.5, rounded to 30; right is 29.5 + 16 * 8 = 157.5, rounded to
  // 158. The offset is therefore in pixels, not in units.
  EXPECT_EQ(edit->EditRectPixels(Gdiplus::PointF(3, 4), 8.0f, Gdiplus::PointF(2.5f, 0)), CRect(30, 32, 158, 96));
}

TEST_F(MultiLineEditTest, InputTextFiresOnlyWhenItChanges) {
  CInstMultiLineEdit* edit = Edit();
  ViewProbe* sink = Sink(edit);
  ViewProbe* source = FeedString(edit, 0, "abc");  // the new link triggers the input
  EXPECT_EQ(edit->GetState().text, "abc");
  EXPECT_EQ(sink->triggers.size(), 1u);
  edit->L2R_TriggerId(NewId(), 0);
  EXPECT_EQ(sink->triggers.size(), 1u);
  // Changing the source alone does nothing. The edit pulls the new text on the next trigger and
  // passes that trigger's id on to its output.
  source->text = "x";
  const TriggerId id = NewId();
  edit->L2R_TriggerId(id, 0);
  ASSERT_EQ(sink->triggers.size(), 2u);
  EXPECT_EQ(sink->triggers[1].second, id);
}

TEST_F(MultiLineEditTest, MidiTextAndTheRepaintDeferredDuringMidiInput) {
  NoticeWindow window;
  synth->SetSchematicWindow(&window);
  synth->SetCurrentModule(module);
  CInstMultiLineEdit* edit = Edit();
  ViewProbe* sink = Sink(edit);
  CMidiMessage on(0x90, 1, 60, 100);
  {
    CMidiInputActiveScope midi;
    edit->L2R_TriggerId2(NewId(), &on, 0);
    CMidiMessage change(0xC0, 2, 5, 0);
    edit->L2R_TriggerId2(NewId(), &change, 0);
  }
  // The text describes the later of the two messages. Both fired the output at once; only the
  // repaint waited for the idle task.
  EXPECT_EQ(edit->GetState().text, "PROGCHG data1=5 data2=0 ch=2");
  EXPECT_EQ(sink->triggers.size(), 2u);
  EXPECT_TRUE(window.repaints.empty());
  EXPECT_TRUE(edit->IsIdleTaskQueued());  // queued once
  synth->RunIdleTasks();
  EXPECT_EQ(window.repaints, std::vector<CInst*>{edit});
  EXPECT_FALSE(edit->IsIdleTaskQueued());
  // This message kind leaves the output silent, so the count stays at 2.
  CMidiMessage pressure(0xA0, 1, 60, 10);
  edit->L2R_TriggerId2(NewId(), &pressure, 0);
  EXPECT_EQ(sink->triggers.size(), 2u);
  // Outside MIDI input the repaint is at once; a removed component withdraws its queued task.
  CMidiMessage off(0x80, 1, 60, 0);
  edit->L2R_TriggerId2(NewId(), &off, 0);
  EXPECT_EQ(window.repaints.size(), 2u);
  {
    CMidiInputActiveScope midi;
    edit->L2R_TriggerId2(NewId(), &on, 0);
  }
  edit->OnRemove();
  EXPECT_FALSE(edit->IsIdleTaskQueued());
  synth->RunIdleTasks();
  EXPECT_EQ(window.repaints.size(), 2u);
  // The window is a local object, so the synth has to let go of it before it is destroyed.
  synth->SetSchematicWindow(nullptr);
}

TEST_F(MultiLineEditTest, PullsReadTheTextByKind) {
  CInstMultiLineEdit* edit = Edit();
  auto text = [&](const char* t) { edit->SetText(t, NewId()); };
  const struct {
    const char* text;
    bool value;
  } bools[] = {{"yes", true}, {"On", true}, {"t", true}, {"TRUE", true}, {"yes ", false}, {"1", false}, {"", false}};
  // Upper and lower case are treated alike, but the word must match exactly: a trailing space is
  // enough to make it false.
  for (const auto& b : bools) {
    text(b.text);
    EXPECT_EQ(edit->R2L_GetBoolean(NewId(), 0), b.value) << b.text;
  }
  text("10, 20, 30, 40");
  EXPECT_TRUE(RectIs(*edit->R2L_GetArea(NewId(), 0), 10, 20, 30, 40));
  // A single number lands in the height, the last of the four values, and the others stay 0.
  text("5");
  EXPECT_TRUE(RectIs(*edit->R2L_GetArea(NewId(), 0), 0, 0, 0, 5));
  // A line break separates numbers just as a comma does. Empty text gives null rather than an
  // empty array.
  text("1,2\r\n3");
  ASSERT_NE(edit->R2L_GetIntArray(NewId(), 0), nullptr);
  EXPECT_EQ(*edit->R2L_GetIntArray(NewId(), 0), (IntArray{1, 2, 3}));
  text("");
  EXPECT_EQ(edit->R2L_GetIntArray(NewId(), 0), nullptr);
  text("RED, 2, DASH");
  Gdiplus::Pen* pen = edit->R2L_GetPen(NewId(), 8.0f, 0);
  // Pen widths and font sizes are scaled by the zoom passed in: 2 * 8 = 16 here, and 3 * 8 = 24
  // for the font below.
  EXPECT_FLOAT_EQ(pen->GetWidth(), 16.0f);
  EXPECT_EQ(pen->GetDashStyle(), Gdiplus::DashStyleDash);
  // The leading space keeps the name from being recognised, and the result is opaque white.
  text(" RED");
  EXPECT_EQ(*edit->R2L_GetColor(NewId(), 0), 0xFFFFFFFFu);
  text("Liberation Sans, 3, bold italic");
  Gdiplus::Font* font = edit->R2L_GetFont(NewId(), 8.0f, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_FLOAT_EQ(font->GetSize(), 24.0f);
  // Bold (1) and italic (2) combined.
  EXPECT_EQ(font->GetStyle(), 3);
}

TEST_F(MultiLineEditTest, InPlaceEditorTypesThroughAndSendsBothStatesOnClosing) {
  ASSERT_TRUE(UiLoop::Instance().StartManual(0));
  {
    NoticeWindow window;
    synth->SetSchematicWindow(&window);
    CInstMultiLineEdit* edit = Edit();
    FeedString(edit, 0, "from input");
    // Makes the text differ from what the input delivers, so the trigger sent while the editor is
    // open would visibly overwrite it if it were not held back.
    edit->SetText("one", NewId());
    ViewProbe* sink = Sink(edit);
    CGuiMouseEvent press;
    press.kind = GMEK_LeftDown;
    press.position = Gdiplus::PointF(edit->GetX() + 2.0f, edit->GetY() + 1.0f);
    edit->OnMouseEvent(&press);
    Window* editor = edit->GetWindowedEditor().GetWindow();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetParent(), window.window);
    EXPECT_EQ(editor->GetDlgCtrlID(), 3u);
    sink->triggers.clear();
    // Moves the caret behind "one", so the typed characters are appended.
    HeadlessInput::KeyPress(0x23);  // End
    HeadlessInput::TypeText("!!");
    EXPECT_EQ(sink->triggers.size(), 2u);  // every keystroke
    edit->L2R_TriggerId(NewId(), 0);       // input text waits while the editor is open
    EXPECT_EQ(edit->GetState().text, "one!!");
    WindowSystem::Instance().SetFocus(window.window);  // losing the focus closes it
    EXPECT_EQ(edit->GetWindowedEditor().GetWindow(), nullptr);
    ASSERT_NE(window.before, nullptr);
    EXPECT_EQ(window.component, edit);
    EXPECT_EQ(window.before->text, "one");
    EXPECT_EQ(window.after->text, "one!!");

    // Undo through the state record fires and reloads the painter.
    sink->triggers.clear();
    // The record stays owned by the window; the edit is only handed a pointer to it.
    edit->SetStateData(window.before.get());
    EXPECT_EQ(edit->GetState().text, "one");
    EXPECT_EQ(sink->triggers.size(), 1u);
    synth->SetSchematicWindow(nullptr);
  }
  UiLoop::Instance().Stop();
}

TEST_F(MultiLineEditTest, PainterKnowsWhetherLinesLieBelow) {
  CInstMultiLineEdit* edit = Edit();
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* bitmap = drawing.NewBitmap("multi", 200, 200);
  Gdiplus::Graphics g(bitmap);
  CMultiLineStateData state;
  state.text = "1\r\n2\r\n3\r\n4";
  CMultiLineEditor& painter = edit->GetPainter();
  painter.RestoreState(state);
  // 48 / 16 gives room for three of the four lines, so one lies below. With 64 pixels all four
  // fit.
  painter.DrawWithoutWindow(g, CRect(0, 0, 100, 48), 8.0f);  // three lines of 16 pixels
  EXPECT_TRUE(painter.HasLinesBelow());
  painter.DrawWithoutWindow(g, CRect(0, 0, 100, 64), 8.0f);
  EXPECT_FALSE(painter.HasLinesBelow());
  // Starting at the second line leaves three to draw, which fill the 48 pixels exactly.
  state.topLine = 1;
  painter.RestoreState(state);
  painter.DrawWithoutWindow(g, CRect(0, 0, 100, 48), 8.0f);
  EXPECT_FALSE(painter.HasLinesBelow());
  EXPECT_EQ(edit->GetEditorColour(25), 0xFFFF0000u);
}
