// The pointer feedback headless: the cursor of the first rule that matches, the hint sent to the
// main window on every move (the action bar's split at the first line break, the selection's when
// nothing else speaks), the tooltip, the rename hover, and the preview of a Ctrl link drag.
#include "editor/input/PointerFeedback.h"
#include "editor/handle/LinkHandle.h"
#include "editor/view/SchematicView.h"
#include "platform/base/StringTable.h"
#include "plugin/base/AppSettings.h"
#include "tests/editor/input/FeedbackTestKit.h"

namespace {

namespace ec = editorcursor;

class ResizableValue : public ValueInst {
 public:
  ResizableValue(CInstCustom* parent, int x, int y) : ValueInst(parent->GetSynth(), parent, x, y) {}
  bool IsResizable() override { return true; }
};

// A resizable component without connectors, so that its grip lies on no pin.
class ResizableBox : public PinListInst {
 public:
  explicit ResizableBox(CInstCustom* parent) : PinListInst(parent, 0, 0) { MoveBy(Gdiplus::PointF(10, 40)); }
  bool IsResizable() override { return true; }
};

// The first client point of the component's box where the handle's own test finds its resize grip.
CPoint ResizeGrip(CSchematicWnd& wnd, CInst* inst) {
  const float g = wnd.GetView().GetGridSize();
  const Gdiplus::RectF r = CInstHandle(inst).GetScaledRect(g);
  for (float y = r.Y + r.Height - 1.0f; y > r.Y; y -= 1.0f)
    for (float x = r.X + r.Width - 1.0f; x > r.X; x -= 1.0f)
      if (CInstHandle(inst).HitTestResizeHandle(Gdiplus::PointF(x, y), g)) {
        const Gdiplus::PointF c = wnd.GetView().SchematicToClient(Gdiplus::PointF(x, y));
        return CPoint(int(c.X), int(c.Y));
      }
  return CPoint(-1, -1);
}

TEST(SplitActionHintTest, TheFirstLineBreakSplitsTextFromCaption) {
  const struct {
    const char* hint;
    const char* text;
    const char* caption;
  } cases[] = {
      {"", "", ""},
      {"Delete them", "Delete them", ""},
      {"Delete them\nDelete", "Delete them", "Delete"},
      {"first\nsecond\nthird", "first", "second\nthird"},
      {"\nonly caption", "", "only caption"},
  };
  for (const auto& c : cases) {
    CString text = "x", caption = "y";
    SplitActionHint(c.hint, text, caption);
    EXPECT_EQ(text.str(), c.text) << c.hint;
    EXPECT_EQ(caption.str(), c.caption) << c.hint;
  }
}

// One component of each kind of rule, visited in an order where each rule is met once; a rule
// higher in the order wins over the ones below it (Alt over the component, the grip over the body).
TEST_F(FeedbackTest, TheCursorIsTheFirstMatchingRules) {
  ValueInst* v = Value(root, 10, 10);
  auto* r = Add(root, new ResizableValue(root, 40, 10));
  Open();
  Move(CPoint(700, 500));
  EXPECT_EQ(Cursor(), CursorId(IDC_ARROW));
  EXPECT_EQ(LastHint(), std::make_pair(std::string(), std::string()));
  EXPECT_EQ(wnd->GetToolTipText().str(), "");

  // A plain component: the move-with-hand cursor and the component's tooltip over its body.
  Move(Centre(v));
  EXPECT_EQ(Cursor(), CursorId(ec::kMoveHand));
  EXPECT_EQ(::GetCursor(), CursorId(ec::kMoveHand));
  EXPECT_EQ(wnd->GetToolTipText().str(), CInstHandle(v).GetToolTip().str());
  const Gdiplus::RectF body = Body(v);
  EXPECT_FLOAT_EQ(wnd->GetToolTipRect().X, body.X);
  EXPECT_FLOAT_EQ(wnd->GetToolTipRect().Width, body.Width);

  // The resize grip comes before the body.
  const CPoint grip = ResizeGrip(*wnd, r);
  ASSERT_NE(grip.x, -1);
  Move(grip);
  EXPECT_EQ(Cursor(), CursorId(IDC_SIZENWSE));

  // Alt held (not panning) comes before any component.
  HeadlessInput::KeyDown(VK_MENU);
  Move(CPoint(Centre(v).x + 1, Centre(v).y));
  EXPECT_EQ(Cursor(), CursorId(ec::kOpenHand));
  // An Alt press pans: the grabbing hand, over components too.
  HeadlessInput::MouseDown(W(), CPoint(700, 500), HeadlessInput::Button::Left);
  EXPECT_EQ(wnd->GetDragMode(), DragPan);
  Move(CPoint(690, 500), MK_LBUTTON);
  EXPECT_EQ(Cursor(), CursorId(ec::kGrabbing));
  HeadlessInput::MouseUp(W(), CPoint(690, 500), HeadlessInput::Button::Left);
  HeadlessInput::KeyUp(VK_MENU);
  Move(CPoint(700, 501));
  EXPECT_EQ(Cursor(), CursorId(IDC_ARROW));

  // The press on a component drags it: the move cursor while the button is held, and the auto-link hint.
  CAppSettings& settings = CAppSettings::Instance();
  const bool autoLink = settings.m_enableAutoLink;
  settings.m_enableAutoLink = true;
  HeadlessInput::MouseDown(W(), Centre(v), HeadlessInput::Button::Left);
  Move(CPoint(Centre(v).x + 20, Centre(v).y + 20), MK_LBUTTON);
  EXPECT_EQ(wnd->GetDragMode(), DragMove);
  EXPECT_EQ(Cursor(), CursorId(ec::kMove));
  EXPECT_EQ(LastHint().second,
            "Auto link by holding connectors opposite each other. Right-click to create the link immediately");
  HeadlessInput::MouseUp(W(), CPoint(Centre(v).x + 20, Centre(v).y + 20), HeadlessInput::Button::Left);
  settings.m_enableAutoLink = autoLink;
  EXPECT_EQ(wnd->GetDragMode(), DragNone);
}

// The gestures' own cursors: a bend point dragged, the selection resized, a move taken outside
// the window (the barred circle: nothing would be dropped there).
TEST_F(FeedbackTest, GesturesShowTheirOwnCursors) {
  ValueInst* a = Value(root, 4, 4);
  ValueInst* b = Value(root, 40, 20);
  CLink* link = root->LinkChildren(a, 0, b, 0);
  auto* r = Add(root, new ResizableBox(root));
  Open();
  WindowSystem::Instance().SetFocus(W());
  const Gdiplus::PointF from = CInstHandle(a).GetPinPosition(1, 8.0f), to = CInstHandle(b).GetPinPosition(0, 8.0f);
  Gdiplus::PointF nearest, normal;
  CLinkHandle(link).Distance(Gdiplus::PointF((from.X + to.X) / 2, (from.Y + to.Y) / 2), 8.0f, &nearest, &normal);
  const Gdiplus::PointF c = wnd->GetView().SchematicToClient(nearest);
  const CPoint onLink(int(std::lround(c.X)), int(std::lround(c.Y)));
  HeadlessInput::MouseDown(W(), onLink, HeadlessInput::Button::Left);
  ASSERT_EQ(wnd->GetDragMode(), DragBendPoint);
  Move(CPoint(onLink.x + 8, onLink.y + 8), MK_LBUTTON);
  EXPECT_EQ(Cursor(), CursorId(ec::kMoveSquare));
  HeadlessInput::MouseUp(W(), CPoint(onLink.x + 8, onLink.y + 8), HeadlessInput::Button::Left);

  wnd->GetView().ClearSelection(true);
  wnd->GetView().SetSelected(CInstHandle(r), true);
  const CPoint grip = ResizeGrip(*wnd, r);
  HeadlessInput::MouseDown(W(), grip, HeadlessInput::Button::Left);
  ASSERT_EQ(wnd->GetDragMode(), DragResize);
  Move(CPoint(grip.x + 16, grip.y + 16), MK_LBUTTON);
  EXPECT_EQ(Cursor(), CursorId(IDC_SIZENWSE));
  HeadlessInput::MouseUp(W(), CPoint(grip.x + 16, grip.y + 16), HeadlessInput::Button::Left);

  const CPoint body = Centre(a);
  HeadlessInput::MouseDown(W(), body, HeadlessInput::Button::Left);
  Move(CPoint(body.x + 4, body.y), MK_LBUTTON);
  ASSERT_EQ(wnd->GetDragMode(), DragMove);
  Move(CPoint(850, body.y), MK_LBUTTON);
  EXPECT_EQ(Cursor(), CursorId(ec::kNotAllowed));
  HeadlessInput::MouseUp(W(), CPoint(body.x + 4, body.y), HeadlessInput::Button::Left);
}

// Outside the editor only modules get component feedback: a plain component shows the arrow and no tooltip.
TEST_F(FeedbackTest, OutsideTheEditorAPlainComponentShowsTheArrow) {
  ValueInst* v = Value(root, 10, 10);
  RunModeScope mode(ERunMode::Vst2Plugin);
  Open();
  Move(Centre(v));
  EXPECT_EQ(Cursor(), CursorId(IDC_ARROW));
  EXPECT_EQ(wnd->GetToolTipText().str(), "");
}

// A named label shows the rename cursor and hint; an empty one only while Ctrl is held.
TEST_F(FeedbackTest, LabelsOfferTheRenameWhenNamedOrWithCtrl) {
  ValueInst* named = Value(root, 10, 10);
  named->SetLabel("Gain");
  ValueInst* blank = Value(root, 10, 40);
  Open();
  const float g = wnd->GetView().GetGridSize();
  Gdiplus::Bitmap measure(1, 1, Gdiplus::PixelFormat32bppPARGB);
  Gdiplus::Graphics graphics(&measure);
  auto labelCentre = [&](CInst* inst) {
    const Gdiplus::RectF r = wnd->GetView().SchematicRectToClient(CInstHandle(inst).GetLabelRect(&graphics, g));
    return CPoint(int(r.X + r.Width / 2), int(r.Y + r.Height / 2));
  };
  Move(labelCentre(named));
  EXPECT_TRUE(wnd->IsRenameHovered());
  EXPECT_EQ(Cursor(), CursorId(ec::kIBeam));
  EXPECT_EQ(LastHint().second, "Click to set or change the name for the component. You can then tab between name fields");

  Move(labelCentre(blank));
  EXPECT_FALSE(wnd->IsRenameHovered());
  EXPECT_NE(Cursor(), CursorId(ec::kIBeam));
  HeadlessInput::KeyDown(VK_CONTROL);
  Move(CPoint(labelCentre(blank).x + 1, labelCentre(blank).y), MK_CONTROL);
  EXPECT_TRUE(wnd->IsRenameHovered());
  EXPECT_EQ(Cursor(), CursorId(ec::kIBeam));
  HeadlessInput::KeyUp(VK_CONTROL);
  Move(CPoint(700, 500));
  EXPECT_FALSE(wnd->IsRenameHovered());
}

// Over an action-bar button: the arrow, the button's hint split at its first line break (caption
// after it), the action's name as tooltip; "Link Selected" shows its chain of proposed links.
TEST_F(FeedbackTest, ActionBarButtonsHintAndPreviewTheirLinks) {
  ValueInst* a = Value(root, 10, 10);
  ValueInst* b = Value(root, 30, 10);
  Open();
  CSchematicView& view = wnd->GetView();
  view.SetSelected(CInstHandle(a), true);
  view.SetSelected(CInstHandle(b), true);
  const std::vector<SelectionAction> actions = view.GetAvailableActions();
  ASSERT_FALSE(actions.empty());
  int linkIndex = -1;
  for (size_t i = 0; i < actions.size(); ++i) {
    const Gdiplus::RectF button = view.SchematicRectToClient(view.GetActionButtonRect(int(i), nullptr));
    Move(CPoint(int(button.X + button.Width / 2), int(button.Y + button.Height / 2)));
    const int kind = view.GetActionAt(int(i));
    if (kind == SA_LinkSelected) linkIndex = int(i);
    EXPECT_EQ(wnd->GetHoverActionIndex(), int(i));
    EXPECT_EQ(Cursor(), CursorId(IDC_ARROW));
    const std::string hint = LoadResString(unsigned(CSchematicView::GetSelectionActionHintId(kind)));
    const size_t cut = hint.find('\n');
    ASSERT_NE(cut, std::string::npos) << kind;
    EXPECT_EQ(LastHint(), std::make_pair(hint.substr(cut + 1), hint.substr(0, cut))) << kind;
    EXPECT_EQ(wnd->GetToolTipText().str(), CSchematicView::GetSelectionActionName(kind).str());
    EXPECT_FLOAT_EQ(wnd->GetToolTipRect().X, button.X);
    EXPECT_EQ(wnd->GetAutoLinkCandidates().size(), kind == SA_LinkSelected ? view.ProposeChainLinks().size() : 0u);
  }
  EXPECT_NE(linkIndex, -1);
  Move(CPoint(700, 500));
  EXPECT_EQ(wnd->GetHoverActionIndex(), -1);
  EXPECT_TRUE(wnd->GetAutoLinkCandidates().empty());
}

// Without a hint of its own the selection speaks; a hint goes out on every move, also when empty,
// and none without a main window.
TEST_F(FeedbackTest, TheSelectionSuppliesTheHintAndEveryMoveSendsOne) {
  ValueInst* a = Value(root, 10, 10);
  ValueInst* b = Value(root, 30, 10);
  CInstCustom* module = Module(root, 10, 40);
  Open();
  CSchematicView& view = wnd->GetView();
  const size_t before = mainHandler.hints.size();
  Move(CPoint(650, 450));
  Move(CPoint(651, 450));
  EXPECT_EQ(mainHandler.hints.size(), before + 2);
  EXPECT_EQ(LastHint(), std::make_pair(std::string(), std::string()));

  view.SetSelected(CInstHandle(a), true);
  Move(CPoint(700, 500));
  EXPECT_EQ(LastHint(), std::make_pair("Selected Component: " + a->GetTypeName().str(), a->GetTypeHelp().str()));
  view.SetSelected(CInstHandle(b), true);
  Move(CPoint(701, 500));
  EXPECT_EQ(LastHint(), std::make_pair(std::string(), std::string("2 Components Selected")));
  view.ClearSelection(true);
  view.SetSelected(CInstHandle(module), true);
  Move(CPoint(700, 500));
  EXPECT_EQ(LastHint(), std::make_pair(std::string(), std::string("1 Module Selected")));

  AfxGetApp()->m_pMainWnd = nullptr;
  const size_t sent = mainHandler.hints.size();
  Move(CPoint(701, 500));
  EXPECT_EQ(mainHandler.hints.size(), sent);
}

// A link dragged from an output with Ctrl held onto empty space previews the component the release
// would make; Shift makes it a module output; letting go of Ctrl hides the preview.
TEST_F(FeedbackTest, ACtrlLinkDragPreviewsTheComponentItWouldMake) {
  CInstCustom* sub = Module(root, 40, 40);
  sub->SetZoom(8.0f);
  ValueInst* inst = Value(sub, 10, 10);
  engine->SetCurrentModule(sub);
  Open();
  wnd->GetView().ShowModule(CInstHandle(sub));
  WindowSystem::Instance().SetFocus(W());
  const CPoint from = Pin(inst, 1);
  HeadlessInput::MouseDown(W(), from, HeadlessInput::Button::Left);
  ASSERT_EQ(wnd->GetDragMode(), DragLink);
  Move(CPoint(400, 300), MK_LBUTTON);
  EXPECT_EQ(Cursor(), CursorId(ec::kArrow));
  EXPECT_FALSE(wnd->HasLinkDropPreview());
  HeadlessInput::KeyDown(VK_CONTROL);
  HeadlessInput::KeyDown(VK_SHIFT);
  Move(CPoint(401, 300), MK_LBUTTON | MK_CONTROL | MK_SHIFT);
  EXPECT_TRUE(wnd->HasLinkDropPreview());
  EXPECT_EQ(Cursor(), CursorId(ec::kArrowSquare));
  HeadlessInput::KeyUp(VK_CONTROL);
  Move(CPoint(402, 300), MK_LBUTTON | MK_SHIFT);
  EXPECT_FALSE(wnd->HasLinkDropPreview());
  EXPECT_EQ(Cursor(), CursorId(ec::kArrow));
  HeadlessInput::KeyUp(VK_SHIFT);
  HeadlessInput::MouseUp(W(), CPoint(402, 300), HeadlessInput::Button::Left);
  EXPECT_EQ(wnd->GetDragMode(), DragNone);
}

// A file drag keeps the component it last hovered as its target until it enters another one, the
// drag carries no files any more, or a gesture runs: the old target hears that the files left.
TEST_F(FeedbackTest, AFileDragKeepsItsTargetUntilItEntersAnother) {
  ProbeInst* first = Probe(root, 10, 10);
  ProbeInst* second = Probe(root, 40, 10);
  first->takes = second->takes = true;
  Open();
  const float g = wnd->GetView().GetGridSize();
  auto at = [&](CInst* inst) {
    const Gdiplus::RectF r = CInstHandle(inst).GetScaledRect(g);
    return Gdiplus::PointF(r.X + r.Width / 2, r.Y + r.Height / 2);
  };
  auto kinds = [](ProbeInst* p) {
    std::vector<int32_t> k;
    for (const CGuiMouseEvent& e : p->events) k.push_back(e.kind);
    return k;
  };
  const std::vector<CString> files = {"/tmp/a.txt"};
  wnd->UpdateFileDragTarget(&files, at(first));
  EXPECT_EQ(wnd->GetDropHoverHandle().inst, first);
  EXPECT_EQ(kinds(first), std::vector<int32_t>{GMEK_FilesDragOver});
  // Empty space: the target stays.
  wnd->UpdateFileDragTarget(&files, Gdiplus::PointF(700, 500));
  EXPECT_EQ(wnd->GetDropHoverHandle().inst, first);
  // Another component: the first hears the files leave.
  wnd->UpdateFileDragTarget(&files, at(second));
  EXPECT_EQ(wnd->GetDropHoverHandle().inst, second);
  EXPECT_EQ(kinds(first), (std::vector<int32_t>{GMEK_FilesDragOver, GMEK_FilesLeft}));
  // No file list: the target hears the leave and is forgotten.
  wnd->UpdateFileDragTarget(nullptr, at(second));
  EXPECT_TRUE(wnd->GetDropHoverHandle().IsEmpty());
  EXPECT_EQ(kinds(second), (std::vector<int32_t>{GMEK_FilesDragOver, GMEK_FilesLeft}));
}

}  // namespace
