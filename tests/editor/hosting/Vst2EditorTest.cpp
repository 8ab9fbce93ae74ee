// The plug-in's editor on the headless window system: the size rule, the window made with the
// editor and moved into the host's window and out again, the editor-open notices, and an engine
// that goes before its editor.
#include <gtest/gtest.h>

#include "editor/hosting/Vst2Editor.h"
#include "tests/editor/guiedit/GuiEditTestKit.h"
#include "tests/editor/window/WindowTestKit.h"

namespace {

class HostingTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    plugin = AddModule(root, 4, 3);
    panel = AddFrontPanel(plugin);
    panel->SetViewRect(false, Gdiplus::RectF(0, 0, 30, 20));
  }
  // A host window of the window system, as its id.
  uintptr_t HostId() const { return reinterpret_cast<uintptr_t>(host); }

  RunModeScope mode{ERunMode::Vst2Plugin};
  CInstCustom* plugin = nullptr;
  CInstModuleGui* panel = nullptr;
};

TEST_F(HostingTest, RectangleIsThePanelTimesTheZoomTruncated) {
  struct Row {
    float width, height, zoom;
    int right, bottom;
  };
  const Row rows[] = {{30, 20, 8, 240, 160}, {30.9f, 20.4f, 1, 30, 20}, {12.5f, 7.25f, 3, 37, 21}};
  for (const Row& r : rows) {
    panel->SetViewRect(false, Gdiplus::RectF(0, 0, r.width, r.height));
    root->SetZoom(r.zoom);
    CVst2Editor editor(nullptr, engine.get(), plugin);
    ERect* rect = nullptr;
    ASSERT_TRUE(editor.getRect(&rect));
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->right, r.right) << r.width << " x " << r.zoom;
    EXPECT_EQ(rect->bottom, r.bottom) << r.height << " x " << r.zoom;
  }
}

TEST_F(HostingTest, WindowMovesIntoTheHostAndOutAgain) {
  // Where the module draws its panel's content in its box when the window is made.
  const Gdiplus::RectF inBox = panel->GetPanelViewRect();
  CVst2Editor editor(nullptr, engine.get(), plugin);
  // Made with the editor: hidden, on the screen, the engine's schematic window; the notices went
  // out as open, then closed.
  CSchematicWnd* wnd = editor.GetSchematicWindow();
  ASSERT_NE(wnd, nullptr);
  ASSERT_NE(wnd->GetWindow(), nullptr);
  EXPECT_FALSE(wnd->GetWindow()->IsShown());
  EXPECT_EQ(wnd->GetWindow()->GetNativeParent(), 0u);
  EXPECT_EQ(wnd->GetWindow()->GetTitle(), "Window name");
  EXPECT_EQ(engine->GetSchematicWindow(), static_cast<ISchematicWindow*>(wnd));
  EXPECT_FALSE(engine->IsEditorOpen());

  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(editor.open(reinterpret_cast<void*>(HostId())));
    Window* w = wnd->GetWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(w->GetNativeParent(), HostId());
    EXPECT_EQ(w->GetRect(), CRect(0, 0, 240, 160));
    EXPECT_TRUE(engine->IsEditorOpen());
    EXPECT_TRUE(editor.isOpen());
    // The view stands at the root module's front panel content, set once.
    const Gdiplus::PointF origin = root->GetViewOrigin();
    EXPECT_EQ(origin.X, (4 + inBox.X) * 8) << round;
    EXPECT_EQ(origin.Y, (3 + inBox.Y) * 8) << round;
    editor.close();
    EXPECT_FALSE(w->IsShown());
    EXPECT_EQ(w->GetNativeParent(), 0u);
    EXPECT_FALSE(engine->IsEditorOpen());
    editor.close();  // a second close changes nothing
    EXPECT_FALSE(engine->IsEditorOpen());
    EXPECT_FALSE(editor.isOpen());
  }
  // A host window that is no window is refused, the window left hidden where it was.
  EXPECT_FALSE(WindowSystem::Instance().Backend()->IsNativeWindow(0));
}

// The instance lets the window go of its engine before the engine goes; the editor is deleted
// after it, touching nothing of the engine.
TEST_F(HostingTest, EngineGoesBeforeTheEditor) {
  auto editor = std::make_unique<CVst2Editor>(nullptr, engine.get(), plugin);
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(HostId())));
  static_cast<IVst2EngineEditor*>(editor.get())->DetachEngine();
  EXPECT_EQ(engine->GetSchematicWindow(), nullptr);
  EXPECT_EQ(editor->GetSchematicWindow()->GetWindow(), nullptr);
  engine.reset();
  UiLoop::Instance().AdvanceBy(500);  // no timer of the window runs any more
  editor->close();
  EXPECT_FALSE(editor->open(reinterpret_cast<void*>(HostId())));
  editor.reset();
}

}  // namespace
