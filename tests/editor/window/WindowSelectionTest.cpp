// The selection commands: the action bar's kinds, the panel switches on single selections only,
// components added by key below the selected one, fitting a module to a picture, the exports of a
// single selected module, and nothing at all outside the editing application.
#include "catalogue/PrimitiveFactory.h"
#include "editor/handle/TypeIds.h"
#include "editor/undo/UndoStack.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/dialogs/ModalDialog.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

class CommandRecorder : public IWindowHandler {
 public:
  bool OnMessage(Window&, const Message& message, LRESULT*) override {
    if (message.message == WM_COMMAND) commands.push_back(LOWORD(message.wParam));
    return false;
  }
  std::vector<UINT> commands;
};

class SelectionWindowTest : public WindowTest {
 protected:
  size_t Done() const { return wnd->GetUndoStack().GetDone().size(); }
  void Select(std::initializer_list<CInst*> insts) {
    wnd->GetView().ClearSelection();
    for (CInst* inst : insts) wnd->GetView().SetSelected(CInstHandle(inst), true);
  }
  CInst* Newest(CInstCustom* module) { return module->GetChildAt(module->GetChildCount() - 1); }
};

TEST_F(SelectionWindowTest, ActionBarKinds) {
  CInstCustom* module = Module(root, 10, 10);
  ValueInst* a = Value(root, 30, 10);
  a->SetLabel("A");
  Open();
  // "Set Name" opens the rename and asks for no second repaint.
  Select({a});
  EXPECT_FALSE(wnd->RunSelectionAction(SA_SetName));
  ASSERT_NE(wnd->GetRenameEdit().GetWindow(), nullptr);
  wnd->GetRenameEdit().Finish(false, false);
  // "Toggle Front Panel" and "Enable Property" act on one selected component only.
  Select({module, a});
  EXPECT_TRUE(wnd->RunSelectionAction(SA_ToggleFrontPanel));
  EXPECT_TRUE(wnd->RunSelectionAction(SA_EnableProperty));
  EXPECT_EQ(Done(), 0u);
  Select({module});
  const bool autoPanel = CInstHandle(module).IsAutoFrontPanelOn();
  wnd->RunSelectionAction(SA_ToggleFrontPanel);
  EXPECT_EQ(Done(), 1u);
  EXPECT_NE(CInstHandle(module).IsAutoFrontPanelOn(), autoPanel);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(CInstHandle(module).IsAutoFrontPanelOn(), autoPanel);
  // "Make Module" replaces the selection by one module, "Delete" takes the selection away.
  const int children = root->GetChildCount();
  Select({a});
  EXPECT_TRUE(wnd->RunSelectionAction(SA_MakeModule));
  EXPECT_EQ(root->GetChildCount(), children);
  EXPECT_TRUE(Newest(root)->IsModule());
  EXPECT_TRUE(wnd->Undo());
  Select({a});
  EXPECT_TRUE(wnd->RunSelectionAction(SA_Delete));
  EXPECT_EQ(root->GetChildCount(), children - 1);
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(root->GetChildCount(), children);
  // Delete with nothing selected leaves no empty step.
  wnd->GetView().ClearSelection();
  const size_t before = Done();
  wnd->DeleteSelection();
  EXPECT_EQ(Done(), before);
  // "Move Into Module" shows the single selected module.
  Select({module});
  EXPECT_TRUE(wnd->RunSelectionAction(SA_MoveIntoModule));
  EXPECT_EQ(wnd->GetView().GetShownModule().inst, module);
}

TEST_F(SelectionWindowTest, FocusModeGoesToTheMainWindow) {
  std::unique_ptr<CWinApp> ownApp;
  if (!AfxGetApp()) ownApp = std::make_unique<CWinApp>("schematic test");
  CommandRecorder recorder;
  WindowCreateParams params;
  params.title = "main";
  params.rect = CRect(0, 0, 100, 100);
  Window* main = Window::Create(params, &recorder);
  Open();
  EXPECT_TRUE(wnd->RunSelectionAction(SA_FocusMode));  // no main window: nothing sent
  AfxGetApp()->m_pMainWnd = main;
  EXPECT_TRUE(wnd->RunSelectionAction(SA_FocusMode));
  AfxGetApp()->m_pMainWnd = nullptr;
  main->Destroy();
  EXPECT_EQ(recorder.commands, std::vector<UINT>{17074u});
}

// A component added by key goes one grid unit below the selected one, indented by what that is:
// two units below a module, none below a module input, one below anything else.
TEST_F(SelectionWindowTest, AddedByKeyBelowTheSelection) {
  CInstCustom* sub = Module(root, 40, 40);
  sub->SetZoom(8.0f);
  engine->SetCurrentModule(sub);
  CInstCustom* inner = Module(sub, 10, 10);
  CInst* input = Add(sub, CreatePrimitive(TypeIds::kModuleInput, engine.get(), sub, 30, 10));
  ValueInst* value = Value(sub, 50, 10);
  Open();
  wnd->GetView().ShowModule(CInstHandle(sub));
  for (auto [selected, indent] : {std::pair<CInst*, int>{inner, 2}, {input, 0}, {value, 1}}) {
    ASSERT_NE(selected, nullptr);
    Select({selected});
    const SIntRect r = CInstHandle(selected).GetRect();
    ASSERT_TRUE(wnd->AddComponentByKey(TypeIds::kPlainModule)) << indent;
    CInst* made = Newest(sub);
    EXPECT_EQ(made->GetTypeId(), TypeIds::kPlainModule);
    EXPECT_EQ(int(made->GetX()), r.x + indent);
    // A module is placed two grid units above the point it is given.
    EXPECT_EQ(int(made->GetY()), r.y + r.height + 1 - 2);
    EXPECT_EQ(wnd->GetView().GetSelection().size(), 1u);
    EXPECT_EQ(wnd->GetView().GetSelection().front().inst, made);
  }
  EXPECT_EQ(Done(), 3u);
  // A type the module refuses adds nothing.
  EXPECT_FALSE(wnd->AddComponentByKey(TypeIds::kModuleOutput + 10000));
}

TEST_F(SelectionWindowTest, ExportsRunForASingleSelectedModule) {
  CInstCustom* module = Module(root, 10, 10);
  ValueInst* a = Value(root, 30, 10);
  Open();
  // Each command shows its dialog for the one module (Cancel ends it); other selections show none.
  const std::pair<int, int> commands[] = {{SA_CreateStandalone, 8700}, {SA_CreateVst, 8800}};
  for (const auto& [kind, dialog] : commands) {
    ModalDialogRecorder recorder;
    Select({module});
    EXPECT_TRUE(wnd->RunSelectionAction(kind));
    ASSERT_EQ(recorder.Requests().size(), 1u) << kind;
    EXPECT_EQ(recorder.Requests()[0].resourceId, dialog);
    Select({module, a});
    wnd->RunSelectionAction(kind);
    Select({a});
    wnd->RunSelectionAction(kind);
    EXPECT_EQ(recorder.Requests().size(), 1u) << kind;
  }
}

TEST_F(SelectionWindowTest, ModuleFittedToPicture) {
  ProbeInst* holder = Probe(root);
  Open();
  EXPECT_FALSE(wnd->FitModuleToPicture(CInstHandle(holder), nullptr));
  Gdiplus::Bitmap wide(1024, 256, Gdiplus::PixelFormat32bppARGB), tall(200, 800, Gdiplus::PixelFormat32bppARGB);
  ASSERT_TRUE(wnd->FitModuleToPicture(CInstHandle(holder), &wide));
  ASSERT_TRUE(wnd->FitModuleToPicture(CInstHandle(holder), &tall));
  ASSERT_EQ(holder->sizes.size(), 2u);
  EXPECT_FLOAT_EQ(holder->sizes[0].Width, 70.0f);
  EXPECT_FLOAT_EQ(holder->sizes[0].Height, 18.0f);
  EXPECT_FLOAT_EQ(holder->sizes[1].Width, 16.75f);
  EXPECT_FLOAT_EQ(holder->sizes[1].Height, 45.0f);
}

TEST_F(SelectionWindowTest, NothingOutsideTheEditor) {
  CInstCustom* module = Module(root, 10, 10);
  Open();
  RunModeScope plugin(ERunMode::Vst2Plugin);
  Select({module});
  for (int kind : {SA_Delete, SA_MakeModule, SA_ToggleFrontPanel, SA_EnableProperty, SA_MoveIntoModule})
    wnd->RunSelectionAction(kind);
  EXPECT_FALSE(wnd->AddComponentByKey(TypeIds::kPlainModule));
  EXPECT_EQ(Done(), 0u);
  EXPECT_EQ(root->GetChildCount(), 1);
  EXPECT_EQ(wnd->GetView().GetShownModule().inst, root);
}

}  // namespace
