// The panel edit box on a real engine: opening the edit control over its window area with the
// style of its form, the notification rules while typing and at the end, the text input read once
// per request, presses and drawing (the chain stops while editing or without an area; a password
// draws one circle per character).
#include <gtest/gtest.h>

#include "engine/moduletypes/SchematicControlArea.h"
#include "engine/moduletypes/SchematicControlParent.h"
#include "platform/ui/backends/HeadlessInput.h"
#include "platform/ui/window/UiLoop.h"
#include "tests/views/ViewsTestKit.h"
#include "views/text/InstEditBox.h"

namespace {

namespace EditBoxIn = GuiEditPins::In;
namespace EditBoxOut = GuiEditPins::Out;

// Stands above the edit box in place of the panel and answers its window area: the pixels of the
// area in a headless window that hosts the control.
class WindowProbe : public ViewProbe, public ISchematicControlParent, public IWindowHandler {
 public:
  explicit WindowProbe(CInstCustom* parent) : ViewProbe(parent), m_area(this) {
    WindowCreateParams p;
    p.rect = CRect(0, 0, 400, 300);
    window = Window::Create(p, static_cast<IWindowHandler*>(this));
    m_area.SetParent(this);
    m_area.SetRect(Gdiplus::RectF(10.2f, 20.7f, 100.0f, 30.0f));
    m_area.SetScale(1.0f);
  }
  ~WindowProbe() override {
    if (Window::IsWindow(window)) window->Destroy();
  }
  CWndArea* R2L_GetWndArea(TriggerId, Gdiplus::RectF* rect, float, int) override {
    asked.push_back(*rect);
    return answer ? &m_area : nullptr;
  }
  UINT TrackPopupMenu(CPoint, const Menu&) override { return 0; }
  Window* GetWnd() override { return window; }

  Window* window = nullptr;
  bool answer = true;
  std::vector<Gdiplus::RectF> asked;

 private:
  CSchematicControlArea m_area;
};

class EditBoxTest : public ViewsTest {
 protected:
  void SetUp() override { ASSERT_TRUE(UiLoop::Instance().StartManual(0)); }
  void TearDown() override {
    edit = nullptr;
    UiLoop::Instance().Stop();
  }
  // An edit box with a window probe above, an area, the send-on-finish, multi-line and password
  // inputs, and a recorder below its outputs.
  void Build(bool sendOnFinish, bool multiLine = false, bool password = false) {
    edit = Make<CInstGuiEdit>(CInstGuiEdit::kTypeId);
    above = new WindowProbe(module);
    module->GetContents()->AddChild(above);
    Connect(above->AddOut(), edit->GetInput(0));
    area = FeedArea(edit, EditBoxIn::kArea, Gdiplus::RectF(2, 3, 10, 2));
    FeedBool(edit, EditBoxIn::kSendOnFinish, sendOnFinish);
    FeedBool(edit, EditBoxIn::kMultiLine, multiLine);
    FeedBool(edit, EditBoxIn::kPassword, password);
    below = NewProbe();
    for (int k = 0; k < edit->GetOutputCount(); ++k) Connect(edit->GetOutputAt(k), below->AddIn(k == 0 ? CT_View : k == 1 ? CT_String : CT_Boolean));
  }
  std::vector<int> Fired() {
    std::vector<int> inputs;
    for (const auto& t : below->triggers) inputs.push_back(t.first);
    below->triggers.clear();
    return inputs;
  }
  void Open() { edit->L2R_TriggerId(NewId(), EditBoxIn::kStartEdit); }

  CInstGuiEdit* edit = nullptr;
  WindowProbe* above = nullptr;
  ViewProbe* area = nullptr;
  ViewProbe* below = nullptr;
};

}  // namespace

TEST_F(EditBoxTest, OpensWithTheStyleOfItsFormOverTheWindowArea) {
  const struct {
    bool multiLine, password;
    UINT style;
  } cases[] = {
      {false, false, 0x50000080}, {true, false, 0x50000044}, {false, true, 0x500000A0}, {true, true, 0x500000A0}};
  for (const auto& c : cases) {
    Build(false, c.multiLine, c.password);
    Open();
    Window* control = edit->GetEdit().GetWindow();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(edit->GetEdit().GetStyle(), c.style);
    EXPECT_EQ(control->GetParent(), above->window);
    EXPECT_EQ(control->GetDlgCtrlID(), 4u);
    EXPECT_EQ(control->GetRect(), CRect(11, 22, 109, 50));  // (10.2 + 1.5), (20.7 + 1.5), x + w - 0.5 ...
    EXPECT_TRUE(RectIs(above->asked.back(), 2, 3, 10, 2));
    EXPECT_TRUE(edit->R2L_GetBoolean(NewId(), EditBoxOut::kEditing));
    EXPECT_EQ(Fired(), std::vector<int>{EditBoxOut::kEditing});
    Open();  // already open: nothing
    EXPECT_TRUE(Fired().empty());
    edit->GetEdit().Finish(false, false);
    EXPECT_FALSE(edit->R2L_GetBoolean(NewId(), EditBoxOut::kEditing));
    EXPECT_EQ(Fired(), std::vector<int>{EditBoxOut::kEditing});
  }
}

TEST_F(EditBoxTest, TextLeavesAtEveryChangeOrOnceAtTheEnd) {
  Build(false);
  Open();
  EXPECT_EQ(Fired(), std::vector<int>{EditBoxOut::kEditing});  // the text put in at opening fires nothing
  HeadlessInput::TypeText("ab");
  EXPECT_EQ(Fired(), (std::vector<int>{EditBoxOut::kText, EditBoxOut::kText}));
  EXPECT_EQ(edit->R2L_GetString(NewId(), EditBoxOut::kText), "ab");
  EXPECT_EQ(edit->R2L_GetString(NewId(), EditBoxOut::kEditing), "");
  HeadlessInput::KeyPress(0x0D);
  EXPECT_EQ(Fired(), std::vector<int>{EditBoxOut::kEditing});

  Build(true);
  Open();
  Fired();
  HeadlessInput::TypeText("xyz");
  EXPECT_TRUE(Fired().empty());
  HeadlessInput::KeyPress(0x0D);
  EXPECT_EQ(Fired(), (std::vector<int>{EditBoxOut::kText, EditBoxOut::kEditing}));
  EXPECT_EQ(edit->GetText(), "xyz");
  // Also when nothing changed.
  Open();
  Fired();
  HeadlessInput::KeyPress(0x1B);  // Escape
  EXPECT_EQ(Fired(), (std::vector<int>{EditBoxOut::kText, EditBoxOut::kEditing}));
}

TEST_F(EditBoxTest, NoWindowAreaOpensNothingButThePressIsStillTaken) {
  Build(false);
  above->answer = false;
  CGuiMouseEvent press;
  press.kind = GMEK_LeftDown;
  press.position = Gdiplus::PointF(5, 4);
  edit->L2R_TriggerId3(NewId(), &press, 0);
  EXPECT_TRUE(press.handled);
  EXPECT_EQ(above->captures, 1);
  EXPECT_EQ(edit->GetEdit().GetWindow(), nullptr);
  EXPECT_TRUE(below->mousePositions.empty());
  // Outside the area (right edge excluded) the press goes on down the chain.
  CGuiMouseEvent outside;
  outside.kind = GMEK_LeftDown;
  outside.position = Gdiplus::PointF(12, 4);
  edit->L2R_TriggerId3(NewId(), &outside, 0);
  EXPECT_FALSE(outside.handled);
  EXPECT_EQ(below->mousePositions.size(), 1u);
}

TEST_F(EditBoxTest, TextInputIsReadOncePerRequest) {
  Build(false);
  ViewProbe* text = FeedString(edit, EditBoxIn::kText, "hello");
  FeedString(edit, EditBoxIn::kText, " world");  // a second link into the same input
  text->pulls.clear();
  const TriggerId id = NewId();
  edit->L2R_TriggerId(id, EditBoxIn::kText);
  edit->L2R_TriggerId(id, EditBoxIn::kText);
  EXPECT_EQ(text->pulls.size(), 1u);
  EXPECT_EQ(edit->GetText(), "hello world");
  EXPECT_TRUE(Fired().empty());
}

TEST_F(EditBoxTest, DrawingStopsTheChainWhileEditingAndWithoutAnArea) {
  Build(false);
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* bitmap = drawing.NewBitmap("edit", 320, 240);
  Gdiplus::Graphics g(bitmap);
  edit->L2R_TriggerId4(NewId(), &g, 0, 0, 8, 0, nullptr);
  EXPECT_EQ(below->draws.size(), 1u);
  Open();
  edit->L2R_TriggerId4(NewId(), &g, 0, 0, 8, 0, nullptr);
  EXPECT_EQ(below->draws.size(), 1u);
  edit->GetEdit().Finish(false, false);
  area->hasArea = false;
  edit->L2R_TriggerId4(NewId(), &g, 0, 0, 8, 0, nullptr);
  EXPECT_EQ(below->draws.size(), 1u);
}

TEST_F(EditBoxTest, PasswordDrawsOneCircleForEachCharacter) {
  twtest::DrawingCase drawing;
  auto render = [&](const char* text, bool password) {
    Build(false, false, password);
    FeedString(edit, EditBoxIn::kText, text);
    edit->L2R_TriggerId(NewId(), EditBoxIn::kText);
    Gdiplus::Bitmap* bitmap = drawing.NewBitmap(std::string("pw-") + text + (password ? "-p" : ""), 320, 60);
    Gdiplus::Graphics g(bitmap);
    edit->L2R_TriggerId4(NewId(), &g, 0, 0, 8, 0, nullptr);
    return bitmap;
  };
  // Dark columns of the drawn text, counted as runs along the middle of the field.
  auto runs = [](Gdiplus::Bitmap* b) {
    int count = 0;
    bool inRun = false;
    for (int x = 0; x < static_cast<int>(b->GetWidth()); ++x) {
      bool dark = false;
      for (int y = 24; y < 40; ++y) {
        Gdiplus::Color c;
        b->GetPixel(x, y, &c);
        if (c.GetAlpha() > 0 && c.GetR() < 128) dark = true;
      }
      if (dark && !inRun) ++count;
      inRun = dark;
    }
    return count;
  };
  EXPECT_EQ(runs(render("abcd", true)), 4);
  EXPECT_EQ(runs(render("ab", true)), 2);
}
