// The schematic window's calls into its toolbox: items dropped as one undoable step with primitives
// becoming recent, "Add to Toolbox", the selection's kinds shown and hidden, the system modules, and
// the focus taken back from the toolbox when the mouse passes over the schematic.
#include <filesystem>

#include "catalogue/PrimitiveFactory.h"
#include "catalogue/PrimitiveSymbol.h"
#include "editor/view/SchematicFocusGrab.h"
#include "editor/view/SchematicView.h"
#include "plugin/base/Folders.h"
#include "tests/editor/toolbox/ToolboxTestKit.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;

namespace {
int PlainType() {
  for (int id = 2; id < kPrimitiveTypeSlots; ++id) {
    CPrimitiveSymbol* s = GetPrimitiveSymbol(id);
    if (s && (s->m_flags & PSF_ListedInToolbox) && (s->m_flags & PSF_Flag4) == 0 && !s->m_inputs.empty() &&
        std::unique_ptr<CInst>(CreateDetachedPrimitive(id)))
      return id;
  }
  return 0;
}
}  // namespace

class ToolboxWindowSideTest : public ToolboxTest {
 protected:
  void SetUp() override {
    ToolboxTest::SetUp();
    Open();
    wnd->SetToolbox(toolbox.get());
  }
  size_t Children() const { return root->GetContents()->GetChildren().size(); }
};

TEST_F(ToolboxWindowSideTest, DroppedItemsAreOneStepAndPrimitivesBecomeRecent) {
  const int type = PlainType();
  CGOToolboxItem* primitive = AddPrimitiveItem(type);
  CGOToolboxItem* module = AddModuleItem("Dropped Module");
  const size_t before = Children();
  const size_t steps = wnd->GetUndoStack().GetDone().size();
  ASSERT_TRUE(wnd->DropToolboxItems({primitive, module}, Gdiplus::PointF(100, 52)));
  EXPECT_EQ(Children(), before + 2);
  EXPECT_EQ(wnd->GetUndoStack().GetDone().size(), steps + 1);
  EXPECT_EQ(wnd->GetView().GetSelection().size(), 2u);
  ASSERT_EQ(toolbox->GetRecentItems().size(), 1u);
  EXPECT_EQ(toolbox->GetRecentItems()[0], primitive);
  // Undo takes both away again.
  EXPECT_TRUE(wnd->Undo());
  EXPECT_EQ(Children(), before);
  // Nothing to place: no step.
  EXPECT_FALSE(wnd->DropToolboxItems({}, Gdiplus::PointF(0, 0)));
}

TEST_F(ToolboxWindowSideTest, AddToToolboxTakesTheSelectedModules) {
  CInstCustom* m = Module(root);
  m->SetLabel("Chosen");
  wnd->GetView().SetSelected(CInstHandle(m), true);
  EXPECT_TRUE(wnd->RunSelectionAction(SA_AddToToolbox));
  ASSERT_EQ(toolbox->GetCatalogue().size(), 1u);
  EXPECT_EQ(toolbox->GetCatalogue()[0]->GetName(), CString("Chosen"));
  EXPECT_TRUE(fs::is_regular_file(toolbox->GetCatalogue()[0]->GetModule()->GetPath().str()));
}

TEST_F(ToolboxWindowSideTest, MouseOverTheSchematicTakesTheFocusFromTheToolboxWhileTheGrabIsOn) {
  WindowSystem& system = WindowSystem::Instance();
  Window* box = toolbox->GetWindow();
  ASSERT_NE(box, nullptr);
  const auto moveOver = [&](int x) {
    HeadlessInput::MouseMove(W(), CPoint(x, 300), 0);
    UiLoop::Instance().RunPending();
  };
  system.SetFocus(box);
  {
    // An export writing: the grab is off, the toolbox keeps the focus.
    CSchematicFocusGrabHold writing;
    moveOver(400);
    EXPECT_EQ(system.GetFocus(), box);
  }
  EXPECT_TRUE(IsSchematicFocusGrabOn());
  moveOver(410);
  EXPECT_EQ(system.GetFocus(), W());
  // Outside the editor the toolbox keeps it too.
  system.SetFocus(box);
  {
    RunModeScope plugin(ERunMode::Vst2Plugin);
    moveOver(420);
    EXPECT_EQ(system.GetFocus(), box);
  }
  // The focus elsewhere (no window) is not the toolbox's: it stays.
  system.SetFocus(nullptr);
  moveOver(430);
  EXPECT_EQ(system.GetFocus(), nullptr);
}

TEST_F(ToolboxWindowSideTest, MatchShowsTheSelectionsKindsThenHidesThem) {
  const int type = PlainType();
  CInst* a = Add(root, CreatePrimitive(type, engine.get(), root, 0, 0));
  CInst* b = Add(root, CreatePrimitive(type, engine.get(), root, 20, 0));
  AddModuleItem("catalogue");
  wnd->GetView().SetSelected(CInstHandle(a), true);
  wnd->GetView().SetSelected(CInstHandle(b), true);
  // The selection shows in the toolbox once the loop runs: an item for each selected component.
  EXPECT_TRUE(toolbox->GetSelectionItems().empty());
  UiLoop::Instance().RunPending();
  EXPECT_EQ(toolbox->GetSelectionItems().size(), 2u);
  EXPECT_EQ(toolbox->GetList()->GetItems().size(), 2u);
  // Ctrl+Shift+T shows one item for each kind instead.
  wnd->MatchToolboxToSelection();
  ASSERT_EQ(toolbox->GetSelectionItems().size(), 1u);  // one kind
  EXPECT_EQ(toolbox->GetSelectionItems()[0]->GetTypeId(), type);
  EXPECT_EQ(toolbox->GetList()->GetItems().size(), 1u);
  wnd->MatchToolboxToSelection();
  EXPECT_TRUE(toolbox->GetSelectionItems().empty());
  EXPECT_EQ(Shown(), "catalogue");
  // A new selection shows again; an empty selection gives the catalogue back.
  wnd->GetView().ClearSelection();
  wnd->GetView().SetSelected(CInstHandle(a), true);
  UiLoop::Instance().RunPending();
  EXPECT_EQ(toolbox->GetSelectionItems().size(), 1u);
  wnd->GetView().ClearSelection();
  UiLoop::Instance().RunPending();
  EXPECT_TRUE(toolbox->GetSelectionItems().empty());
  EXPECT_EQ(Shown(), "catalogue");
}

TEST_F(ToolboxWindowSideTest, SystemModulesComeFromTheToolbox) {
  EXPECT_TRUE(wnd->CreateComponentAt(Gdiplus::PointF(80, 80), -6, nullptr).IsEmpty());
  const std::string app = twtest::MakeTempSubdir("ToolboxSystemApp");
  SetApplicationFolder(app.c_str());
  fs::create_directories(app + "/Modules/System");
  {
    CModule made("Mono Readout", Module(root));
    ASSERT_TRUE(made.SaveAs((app + "/Modules/System/Mono Readout.dav").c_str()));
  }
  auto* module = new CModule();
  ASSERT_TRUE(module->Load((app + "/Modules/System/Mono Readout.dav").c_str()));
  toolbox->AppendCatalogueItem(new CGOToolboxItem(toolbox.get(), module));
  const CInstHandle h = wnd->CreateComponentAt(Gdiplus::PointF(80, 80), -6, nullptr);
  SetApplicationFolder("");
  ASSERT_FALSE(h.IsEmpty());
  EXPECT_TRUE(h.IsModule());
  EXPECT_TRUE(wnd->CreateComponentAt(Gdiplus::PointF(80, 80), -9, nullptr).IsEmpty());  // not in the toolbox
}
