// Attaching a toolbox to schematic windows, from either side.
#include "editor/toolbox/Toolbox.h"
#include "tests/editor/window/WindowTestKit.h"

class ToolboxAttachTest : public WindowTest {};

TEST_F(ToolboxAttachTest, AttachAndDetachFromEitherSideEndMutual) {
  Open();
  CSchematicWnd other;
  auto toolbox = std::make_unique<CToolbox>();

  wnd->SetToolbox(toolbox.get());
  EXPECT_EQ(toolbox->GetSchematicWnd(), wnd.get());
  EXPECT_EQ(wnd->GetToolbox(), toolbox.get());

  // Moving the toolbox to another window leaves the first with none.
  toolbox->SetSchematicWnd(&other);
  EXPECT_EQ(wnd->GetToolbox(), nullptr);
  EXPECT_EQ(other.GetToolbox(), toolbox.get());

  // A second toolbox attached from the window's side: the first forgets the window.
  CToolbox second;
  other.SetToolbox(&second);
  EXPECT_EQ(toolbox->GetSchematicWnd(), nullptr);
  EXPECT_EQ(second.GetSchematicWnd(), &other);

  // A window destroyed first leaves its toolbox with none; a toolbox destroyed first likewise.
  wnd->SetToolbox(toolbox.get());
  wnd.reset();
  EXPECT_EQ(toolbox->GetSchematicWnd(), nullptr);
  toolbox.reset();
  EXPECT_EQ(second.GetSchematicWnd(), &other);
  {
    CToolbox third;
    third.SetSchematicWnd(&other);
    EXPECT_EQ(second.GetSchematicWnd(), nullptr);
  }
  EXPECT_EQ(other.GetToolbox(), nullptr);
}

TEST_F(ToolboxAttachTest, CreatesItsChildWindowsAndIsAliveUntilDestroyed) {
  auto toolbox = std::make_unique<CToolbox>();
  ASSERT_TRUE(toolbox->Create(host, CRect(0, 0, 300, 500)));
  EXPECT_EQ(toolbox->GetWindow()->GetChildren().size(), 4u);
  const CToolbox* raw = toolbox.get();
  EXPECT_TRUE(CToolbox::IsAlive(raw));
  toolbox.reset();
  EXPECT_FALSE(CToolbox::IsAlive(raw));
}
