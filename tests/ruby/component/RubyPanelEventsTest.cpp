// The Ruby component on a front panel, through real links: a fake panel feeds its View input and
// answers the view area; a fake component behind its View output sees what is passed on. Drawing
// goes into a bitmap; mouse events, hit queries, dropped files and view-size notices reach the
// script's methods as the panel routes them; the script's view requests reach the panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/synth/Synth.h"
#include "platform/gdiplus/classes/Gdiplus.h"
#include "ruby/component/RubyPanelEvents.h"
#include "tests/ruby/RubyEditTestKit.h"
#include "tests/support/DrawingTestSupport.h"

namespace rubypanel_test {

using rubytest::EvalInspect;

// The panel side: answers the view area and counts what the script asks of the view.
class CFakePanel : public CTestInst {
 public:
  using CTestInst::CTestInst;
  Gdiplus::RectF* R2L_GetViewArea(TriggerId, int) override { return hasArea ? &area : nullptr; }
  void R2L_RedrawView(TriggerId, int) override { ++redraws; }
  void R2L_RedrawViewArea(TriggerId, Gdiplus::RectF* a, int) override { redrawArea = *a; }
  void R2L_CaptureMouse(TriggerId, CLink*, int) override { ++captures; }
  int32_t R2L_ReleaseMouse(TriggerId, int) override {
    ++releases;
    return 0;
  }
  Gdiplus::RectF area{3.0f, 4.0f, 24.0f, 16.0f};
  bool hasArea = true;
  int redraws = 0, captures = 0, releases = 0;
  Gdiplus::RectF redrawArea;
};

// A view component behind the Ruby component's View output.
class CBehind : public CTestInst {
 public:
  using CTestInst::CTestInst;
  void L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) override {
    seen.push_back(event->kind);
    if (event->kind == handleKind) event->handled = true;
  }
  CMousePositionInfo* L2R_GetMousePositionInfo(TriggerId, Gdiplus::PointF, int) override {
    return answerHit ? AsPositionInfo(&hit) : nullptr;
  }
  void L2R_TriggerId4(int32_t, Gdiplus::Graphics*, float, float, float, int, const Gdiplus::RectF*) override {
    ++draws;
  }
  std::vector<int> seen;
  int handleKind = -1;
  bool answerHit = false;
  GuiHitInfo hit{7, "behind"};
  int draws = 0;
};

class RubyPanel : public rubyedit::RubyEditTest {
 protected:
  static void SetUpTestSuite() { rubytest::StartRuby(); }

  // A component with View input "panel" fed by the fake panel and a View output to the fake
  // behind it; the script logs its calls into $log.
  CInstRubyEdit* MakeOnPanel(const std::string& code) {
    rubyedit::SRecord record;
    record.code = "$log = []\n" + code;
    record.ins = {{CT_View, "panel"}};
    record.outs = {{CT_View, ""}, {CT_Colour, "colour"}};
    CInstRubyEdit* c = Make(record);
    panel = Add(root, new CFakePanel(root));
    panel->AddOut(CT_View);
    Connect(root, panel, 0, c, 0);
    behind = Add(root, new CBehind(root));
    behind->AddIn(CT_View);
    Connect(root, c, 0, behind, 0);
    return c;
  }
  static bool Mouse(CInstRubyEdit* c, int kind, float x, float y, float wheel = 0.0f) {
    CGuiMouseEvent event;
    event.kind = kind;
    event.position = Gdiplus::PointF(x, y);
    event.wheel = wheel;
    c->L2R_TriggerId3(c->NewTriggerId(), &event, 0);
    return event.handled;
  }
  static std::string Log() { return EvalInspect("$log"); }

  CFakePanel* panel = nullptr;
  CBehind* behind = nullptr;
};

TEST_F(RubyPanel, DrawIsTranslatedAndTheGraphicsRestored) {
  CInstRubyEdit* c = MakeOnPanel(
      "def draw(i, v); $log << [i.name, v.gridStep, v.width, v.height]; $kept = v\n"
      "  v.drawRectangle(Brush.new(Color.new(255, 0, 0)), [2, 2, 1, 1]); end");
  twtest::DrawingCase drawing;
  Gdiplus::Bitmap* bitmap = drawing.NewBitmap("translated", 40, 40);
  Gdiplus::Graphics g(bitmap);
  g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  g.SetClip(Gdiplus::RectF(0, 0, 30, 30));
  // Origin (8, 8) at scale 8: the rectangle at grid (2, 2) lands on pixels 8..16.
  c->L2R_TriggerId4(1, &g, 8.0f, 8.0f, 8.0f, 0, nullptr);
  EXPECT_EQ(Log(), "[[\"panel\", 8.0, 24.0, 16.0]]");
  Gdiplus::Color pixel;
  bitmap->GetPixel(12, 12, &pixel);
  EXPECT_EQ(pixel.GetValue(), 0xFFFF0000u);
  bitmap->GetPixel(20, 20, &pixel);
  EXPECT_EQ(pixel.GetValue(), 0xFFFFFFFFu);
  // The graphics is as before, the View behind the output was served, and a kept View is cut.
  Gdiplus::Matrix m;
  g.GetTransform(&m);
  EXPECT_TRUE(m.IsIdentity());
  Gdiplus::RectF clip;
  g.GetClipBounds(&clip);
  EXPECT_EQ(clip.Width, 30.0f);
  EXPECT_EQ(g.GetSmoothingMode(), Gdiplus::SmoothingModeAntiAlias);
  EXPECT_EQ(behind->draws, 1);
  EXPECT_EQ(EvalInspect("$kept.drawRectangle(Brush.new(Color.new(0, 0, 255)), [0, 0, 3, 3]); $kept.gridStep"), "8.0");
  bitmap->GetPixel(12, 12, &pixel);
  EXPECT_EQ(pixel.GetValue(), 0xFFFF0000u);
}

TEST_F(RubyPanel, DrawArityAndMissingArea) {
  CInstRubyEdit* c = MakeOnPanel("def draw(v); $log << [v.width, v.height, v.gridStep]; end");
  panel->hasArea = false;
  twtest::DrawingCase drawing;
  Gdiplus::Graphics g(drawing.NewBitmap("arity", 8, 8));
  c->L2R_TriggerId4(1, &g, 0.0f, 0.0f, 16.0f, 0, nullptr);
  EXPECT_EQ(Log(), "[[0.0, 0.0, 16.0]]");
  // A draw without parameters gets two arguments and fails with the method part.
  CInstRubyEdit* d = MakeOnPanel("def draw; end");
  d->L2R_TriggerId4(1, &g, 0.0f, 0.0f, 8.0f, 0, nullptr);
  EXPECT_NE(d->GetErrorText().Find("(in method 'draw')"), -1) << d->GetErrorText().GetString();
}

TEST_F(RubyPanel, MouseTableAndPositionGate) {
  struct Case {
    const char* name;
    std::string code;
    int handleBehind;
    std::vector<int> kinds;
    const char* log;
  };
  const std::string all =
      "def mouseLDown(i, x, y); $log << [:down, x, y]; true; end\n"
      "def mouseLUpCaptured(i, x, y); $log << [:upc]; end\n"
      "def mouseMoveCaptured(i, x, y); $log << [:movec]; end\n"
      "def mouseWheel(i, x, y, w); $log << [:wheel, w]; 1; end\n"
      "def mouseRDouble(i, x, y); $log << [:rdouble]; end\n";
  const std::vector<Case> cases = {
      // Without isInMousePoint only the captured kinds arrive.
      {"no hit test", all, -1, {GMEK_LeftDown, GMEK_CapturedMove, GMEK_CaptureEnd, GMEK_Wheel},
       "[[:movec], [:upc]]"},
      {"hit test says no", all + "def isInMousePoint(i, x, y); 0; end", -1, {GMEK_LeftDown, GMEK_RightDoubleClick},
       "[]"},
      {"hit test says yes", all + "def isInMousePoint(i, x, y); x < 5; end", -1,
       {GMEK_LeftDown, GMEK_Wheel, GMEK_RightDoubleClick}, "[[:down, 2.5, 1.0], [:wheel, -2.0], [:rdouble]]"},
      // The component behind the output takes the press first.
      {"handled behind", all + "def isInMousePoint(i, x, y); true; end", GMEK_LeftDown,
       {GMEK_LeftDown, GMEK_Wheel}, "[[:wheel, -2.0]]"},
  };
  for (const Case& k : cases) {
    CInstRubyEdit* c = MakeOnPanel(k.code);
    behind->handleKind = k.handleBehind;
    std::vector<int> handled;
    for (int kind : k.kinds)
      if (Mouse(c, kind, 2.5f, 1.0f, -2.0f)) handled.push_back(kind);
    EXPECT_EQ(Log(), k.log) << k.name;
    // Every kind is passed on first; the connector gives captured kinds only to links holding the capture.
    std::vector<int> passed;
    for (int kind : k.kinds)
      if (kind != GMEK_CapturedMove && kind != GMEK_CaptureEnd) passed.push_back(kind);
    EXPECT_EQ(behind->seen, passed) << k.name;
    if (std::string(k.name) == "hit test says yes") {
      EXPECT_EQ(handled, (std::vector<int>{GMEK_LeftDown, GMEK_Wheel}));
    }
  }
}

TEST_F(RubyPanel, CursorAndTooltip) {
  struct Case {
    const char* answer;
    int cursor;
  };
  for (const Case& k : std::vector<Case>{{"'HandOpen'", 10}, {"10", 10}, {"'hidden'", 14}, {"'NULL'", 14},
                                         {"'nonsense'", 0}, {"2.5", 0}, {"'crosshair'", 12}}) {
    CInstRubyEdit* c = MakeOnPanel(std::string("def isInMousePoint(i, x, y); $log << i.name; true; end\n") +
                                   "def mouseCursor(i, x, y); " + k.answer + "; end\n"
                                   "def mouseTooltip(i, x, y); \"at #{x}\"; end");
    CMousePositionInfo* info = c->L2R_GetMousePositionInfo(c->NewTriggerId(), Gdiplus::PointF(1.5f, 2.0f), 0);
    ASSERT_NE(info, nullptr) << k.answer;
    EXPECT_EQ(AsHitInfo(info)->cursor, k.cursor) << k.answer;
    EXPECT_STREQ(AsHitInfo(info)->tooltip.GetString(), "at 1.5");
  }
  // A hit from behind the output wins before the script is asked.
  CInstRubyEdit* c = MakeOnPanel("def isInMousePoint(i, x, y); $log << :asked; true; end");
  behind->answerHit = true;
  CMousePositionInfo* info = c->L2R_GetMousePositionInfo(c->NewTriggerId(), Gdiplus::PointF(1, 1), 0);
  EXPECT_EQ(AsHitInfo(info)->cursor, 7);
  EXPECT_EQ(Log(), "[]");
  behind->answerHit = false;
  CInstRubyEdit* none = MakeOnPanel("def isInMousePoint(i, x, y); false; end");
  EXPECT_EQ(none->L2R_GetMousePositionInfo(none->NewTriggerId(), Gdiplus::PointF(1, 1), 0), nullptr);
}

TEST_F(RubyPanel, DraggedFiles) {
  CInstRubyEdit* c = MakeOnPanel(
      "def mouseDragOver(i, x, y, f); $log << [:over, x, f]; x < 10; end\n"
      "def mouseDragLeave(i, x, y, f); $log << [:leave, x]; end\n"
      "def mouseDrop(i, x, y, f); $log << [:drop, x, f]; true; end");
  auto files = [&](int kind, float x) {
    CGuiMouseEvent event;
    event.kind = kind;
    event.position = Gdiplus::PointF(x, 1.0f);
    event.droppedFiles = {"/tmp/a.wav", "b c.txt"};
    c->L2R_TriggerId3(c->NewTriggerId(), &event, 0);
    return event.handled;
  };
  EXPECT_TRUE(files(GMEK_FilesDragOver, 2.0f));
  EXPECT_TRUE(c->PanelEvents().IsDragOverActive());
  // Outside the area (24 wide) while active: the leave method, then inactive.
  EXPECT_FALSE(files(GMEK_FilesDragOver, 30.0f));
  EXPECT_FALSE(c->PanelEvents().IsDragOverActive());
  // Refused inside: not active.
  EXPECT_FALSE(files(GMEK_FilesDragOver, 12.0f));
  EXPECT_FALSE(c->PanelEvents().IsDragOverActive());
  // A drop outside is not delivered; a leave is, inside or not.
  EXPECT_FALSE(files(GMEK_FilesDropped, 25.0f));
  EXPECT_TRUE(files(GMEK_FilesDropped, 3.0f));
  files(GMEK_FilesLeft, 99.0f);
  EXPECT_EQ(Log(),
            "[[:over, 2.0, [\"/tmp/a.wav\", \"b c.txt\"]], [:leave, 30.0], [:over, 12.0, [\"/tmp/a.wav\", \"b c.txt\"]], "
            "[:drop, 3.0, [\"/tmp/a.wav\", \"b c.txt\"]], [:leave, 99.0]]");
}

TEST_F(RubyPanel, ViewSizeEnterLeaveAndPassOn) {
  CInstRubyEdit* c = MakeOnPanel(
      "def viewSize(i, x, y, w, h); $log << [:size, i.name, x, y, w, h]; end\n"
      "def mouseEnter(i); $log << :enter; end\n"
      "def mouseLeave(i); $log << :leave; end\n"
      "def mouseMove(i, x, y); $log << :move; end");
  c->L2R_ViewAreaChanged(c->NewTriggerId(), 0);
  Mouse(c, GMEK_Move, 1.0f, 1.0f);
  Mouse(c, GMEK_Move, 2.0f, 1.0f);
  Mouse(c, GMEK_Move, 50.0f, 1.0f);
  EXPECT_EQ(Log(), "[[:size, \"panel\", 3.0, 4.0, 24.0, 16.0], :enter, :leave]");
  EXPECT_EQ(behind->seen, (std::vector<int>{GMEK_Move, GMEK_Move, GMEK_Move}));
}

TEST_F(RubyPanel, ColourOutputPull) {
  struct Case {
    const char* value;
    bool answers;
    uint32_t argb;
  };
  for (const Case& k : std::vector<Case>{{"Color.new(1, 2, 3, 4)", true, 0x01020304u},
                                         {"Pen.new(Color.new(255, 0, 0), 1)", false, 0},
                                         {"Class.new(Color).new(9)", false, 0},
                                         {"nil", false, 0}}) {
    CInstRubyEdit* c = MakeOnPanel("");
    c->SetCodeText(std::string("@outs[1] = ") + k.value);
    const ARGBValue* argb = c->R2L_GetColor(c->NewTriggerId(), 1);
    EXPECT_EQ(argb != nullptr, k.answers) << k.value;
    if (argb) {
      EXPECT_EQ(*argb, k.argb);
    }
    // Only a Colour output answers.
    EXPECT_EQ(c->R2L_GetColor(c->NewTriggerId(), 0), nullptr);
  }
}

TEST_F(RubyPanel, ScriptViewRequests) {
  CInstRubyEdit* c = MakeOnPanel("");
  EXPECT_EQ(Watch(c, "[getViewSize, getViewPos('panel'), getViewSize(3)]"), "[[24.0, 16.0], [3.0, 4.0], nil]");
  const int before = panel->redraws;
  Watch(c, "redraw; redraw(nil, [1, 2, 3, 4]); redraw(5)");
  EXPECT_EQ(panel->redraws, before + 2);  // the code change's own invalidate, then redraw
  EXPECT_EQ(panel->redrawArea.Width, 3.0f);
  Watch(c, "captureMouse");
  EXPECT_EQ(panel->captures, 1);
  EXPECT_EQ(engine->GetCaptureHolder(), c);
  EXPECT_EQ(engine->GetMouseUpWaiters().size(), 1u);
  Watch(c, "releaseMouse(0)");
  EXPECT_EQ(panel->releases, 1);
  EXPECT_EQ(engine->GetCaptureHolder(), nullptr);
  EXPECT_TRUE(engine->GetMouseUpWaiters().empty());
  panel->hasArea = false;
  EXPECT_EQ(Watch(c, "getViewSize"), "");
}

}  // namespace rubypanel_test
