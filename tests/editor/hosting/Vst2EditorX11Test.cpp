// The plug-in's editor as a real X window under a private Xvfb, inside a host window of its own,
// with a second X client moving the pointer through XTest: a host window that is gone is refused;
// when the pointer leaves the window, the panel's chain gets a move at the pointer, outside the
// panel, once per visit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/hosting/Vst2Editor.h"
#include "editor/window/SchematicWnd.h"
#include "engine/core/RunMode.h"
#include "platform/ui/window/UiLoop.h"
#include "platform/ui/backends/X11Backend.h"
#include "tests/editor/guiedit/GuiEditTestKit.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

namespace {

// A component under the panel that records the mouse events reaching it.
class HostedPointerProbe : public CInst {
 public:
  explicit HostedPointerProbe(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {
    auto* in = new CConnectorIn(this, 0, 0, 2);
    in->SetDataType(CT_View);
    Inputs().push_back(in);
  }
  void L2R_TriggerId3(TriggerId, CGuiMouseEvent* event, int) override {
    kinds.push_back(event->kind);
    positions.push_back(event->position);
  }
  std::vector<int32_t> kinds;
  std::vector<Gdiplus::PointF> positions;
};

std::string HostedPointerClient(const std::string& display, std::vector<std::string> args) {
  std::vector<std::string> argv = {"/usr/bin/python3", twtest::FixturePath("plugin/x11_pointer.py"), display};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  EXPECT_EQ(twtest::RunCommand(argv, &out), 0) << out;
  return out;
}

TEST(HostedEditorX11Test, RefusesAGoneHostWindowAndOnLeavingSendsThePanelAMoveAtThePointer) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  twtest::UseTestFonts();
  const ERunMode savedMode = RunMode;
  SetRunMode(ERunMode::Vst2Plugin);
  std::unique_ptr<X11WindowBackend> x11 = X11WindowBackend::Open(server.display().c_str());
  ASSERT_TRUE(x11);
  UiLoop& loop = UiLoop::Instance();
  ASSERT_TRUE(loop.StartManual(0));
  x11->Attach();
  auto pump = [&] {
    for (int i = 0; i < 5; ++i) {
      x11->Sync();
      x11->ProcessEvents();
      loop.RunPending();
    }
  };
  {
    auto engine = std::make_unique<CSynth>();
    CInstCustom* root = engine->GetRootModule();
    root->SetZoom(8.0f);
    CInstCustom* plugin = AddModule(root, 10, 10);
    CInstModuleGui* panel = AddFrontPanel(plugin);
    panel->SetViewRect(false, Gdiplus::RectF(0.0f, 0.0f, 48.0f, 36.0f));
    panel->SetDefaultMouseMoves(true);
    auto* probe = Add(plugin, new HostedPointerProbe(plugin));
    plugin->LinkConnectors(panel->GetOutputAt(0), probe->GetInputAt(0));

    // The host's editor window: a top-level window of 500 x 400 at the screen's corner.
    IWindowHandler hostHandler;
    WindowCreateParams params;
    params.title = "host";
    params.rect = CRect(0, 0, 500, 400);
    Window* host = Window::Create(params, &hostHandler);
    ASSERT_NE(host, nullptr);
    pump();
    auto editor = std::make_unique<CVst2Editor>(nullptr, engine.get(), plugin);
    // A host window that has gone, or an id that never was a window: open answers false and the
    // window stays hidden below the root; the process's X connection lives on.
    Window* gone = Window::Create(params, &hostHandler);
    ASSERT_NE(gone, nullptr);
    const unsigned long goneId = x11->NativeWindow(gone);
    gone->Destroy();
    pump();
    for (const uintptr_t bad : {static_cast<uintptr_t>(goneId), uintptr_t{123456789}}) {
      EXPECT_FALSE(editor->open(reinterpret_cast<void*>(bad))) << bad;
      EXPECT_FALSE(editor->GetSchematicWindow()->GetWindow()->IsShown());
      EXPECT_EQ(editor->GetSchematicWindow()->GetWindow()->GetNativeParent(), 0u);
      EXPECT_FALSE(engine->IsEditorOpen());
    }
    ASSERT_TRUE(editor->open(reinterpret_cast<void*>(static_cast<uintptr_t>(x11->NativeWindow(host)))));
    pump();
    Window* window = editor->GetSchematicWindow()->GetWindow();
    ASSERT_NE(window, nullptr);

    const std::string geometry = HostedPointerClient(server.display(), {"geometry", std::to_string(x11->NativeWindow(window))});
    ASSERT_EQ(geometry, "0,0 384x288\n");  // at the host window's corner
    const CPoint origin = window->ClientToScreen(CPoint(0, 0));
    const std::string inside[] = {std::to_string(origin.x + 40), std::to_string(origin.y + 24)};
    const std::string outside[] = {std::to_string(origin.x + 384 + 100), std::to_string(origin.y + 288 + 100)};
    ASSERT_LT(origin.x + 384 + 100, 640);
    ASSERT_LT(origin.y + 288 + 100, 480);

    for (int visit = 0; visit < 2; ++visit) {
      SCOPED_TRACE(visit);
      probe->kinds.clear();
      probe->positions.clear();
      HostedPointerClient(server.display(), {"move", inside[0], inside[1]});
      pump();
      ASSERT_EQ(probe->kinds, std::vector<int32_t>{GMEK_Move});
      EXPECT_FLOAT_EQ(probe->positions[0].X, 5.0f);
      EXPECT_FLOAT_EQ(probe->positions[0].Y, 3.0f);

      HostedPointerClient(server.display(), {"move", outside[0], outside[1]});
      pump();
      ASSERT_EQ(probe->kinds, std::vector<int32_t>({GMEK_Move, GMEK_Move}));
      // The pointer where it left for, (484, 388) client pixels, in the panel's grid units.
      EXPECT_FLOAT_EQ(probe->positions[1].X, 60.5f);
      EXPECT_FLOAT_EQ(probe->positions[1].Y, 48.5f);
    }
    // Moving on outside the window sends nothing more.
    HostedPointerClient(server.display(), {"move", "630", "470"});
    pump();
    EXPECT_EQ(probe->kinds.size(), 2u);
    editor->close();
    editor.reset();
    host->Destroy();
    engine.reset();
  }
  pump();
  x11->Detach();
  loop.Stop();
  SetRunMode(savedMode);
}

}  // namespace
