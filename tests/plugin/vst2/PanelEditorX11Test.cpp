// The front-panel editor as a real X window under a private Xvfb, with a second X client moving
// the pointer through XTest: when the pointer leaves the window, the panel's chain gets a move at
// the pointer and then a move far outside every item, once per visit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/component/ConnectorIn.h"
#include "engine/modules/InstCustom.h"
#include "engine/modules/SchematicContents.h"
#include "engine/modules/InstModuleGui.h"
#include "engine/synth/Synth.h"
#include "platform/ui/UiLoop.h"
#include "platform/ui/X11Backend.h"
#include "plugin/vst2/PanelEditor.h"
#include "tests/support/DrawingTestSupport.h"
#include "tests/support/PrivateXServer.h"
#include "tests/support/TestSupport.h"

namespace {

// A component under the panel that records the mouse events reaching it.
class PointerProbe : public CInst {
 public:
  explicit PointerProbe(CInstCustom* parent) : CInst(0, nullptr, parent, 0, 0) {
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

std::string PointerClient(const std::string& display, std::vector<std::string> args) {
  std::vector<std::string> argv = {"/usr/bin/python3", twtest::FixturePath("plugin/x11_pointer.py"), display};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out;
  EXPECT_EQ(twtest::RunCommand(argv, &out), 0) << out;
  return out;
}

TEST(PanelEditorX11Test, LeavingTheWindowSendsTheLeaveMoves) {
  twtest::PrivateXServer server(640, 480);
  if (server.display().empty()) GTEST_SKIP() << "no Xvfb";
  twtest::UseTestFonts();  // the editor paints the panel, as later tests in this process do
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
    engine->GetRootModule()->SetZoom(8.0f);
    CInstCustom* root = engine->GetRootModule();
    auto* module = new CInstCustom(1, engine.get(), root, 10, 10);
    root->GetContents()->AddChild(module);
    auto* panel = new CInstModuleGui(CInstModuleGui::kFrontPanelTypeId, engine.get(), module, 2, 2);
    module->GetContents()->AddChild(panel);
    panel->SetViewRect(false, Gdiplus::RectF(0.0f, 0.0f, 48.0f, 36.0f));
    panel->SetDefaultMouseMoves(true);
    auto* probe = new PointerProbe(module);
    module->GetContents()->AddChild(probe);
    module->LinkConnectors(panel->GetOutputAt(0), probe->GetInputAt(0));
    auto editor = std::make_unique<CPanelEditor>(nullptr, engine.get(), module);
    ASSERT_TRUE(editor->open(nullptr));
    pump();

    const std::string geometry =
        PointerClient(server.display(), {"geometry", std::to_string(x11->NativeWindow(editor->GetWindow()))});
    ASSERT_NE(geometry.find(" 384x288"), std::string::npos) << geometry;
    const int x = std::stoi(geometry), y = std::stoi(geometry.substr(geometry.find(',') + 1));
    const std::string inside[] = {std::to_string(x + 40), std::to_string(y + 24)};
    const std::string outside[] = {std::to_string(x + 384 + 100), std::to_string(y + 288 + 100)};
    ASSERT_LT(x + 384 + 100, 640);
    ASSERT_LT(y + 288 + 100, 480);

    for (int visit = 0; visit < 2; ++visit) {
      SCOPED_TRACE(visit);
      probe->kinds.clear();
      probe->positions.clear();
      PointerClient(server.display(), {"move", inside[0], inside[1]});
      pump();
      ASSERT_EQ(probe->kinds, std::vector<int32_t>{GMEK_Move});
      EXPECT_FLOAT_EQ(probe->positions[0].X, 5.0f);
      EXPECT_FLOAT_EQ(probe->positions[0].Y, 3.0f);

      PointerClient(server.display(), {"move", outside[0], outside[1]});
      pump();
      ASSERT_EQ(probe->kinds, std::vector<int32_t>({GMEK_Move, GMEK_Move, GMEK_Move}));
      // The pointer where it left for (484, 388) client pixels, then far outside.
      EXPECT_FLOAT_EQ(probe->positions[1].X, 60.5f);
      EXPECT_FLOAT_EQ(probe->positions[1].Y, 48.5f);
      EXPECT_FLOAT_EQ(probe->positions[2].X, -999.0f / 8.0f);
      EXPECT_FLOAT_EQ(probe->positions[2].Y, -999.0f / 8.0f);
    }
    // Moving on outside the window sends nothing more.
    PointerClient(server.display(), {"move", "630", "470"});
    pump();
    EXPECT_EQ(probe->kinds.size(), 3u);
    editor->close();
    editor.reset();
    engine.reset();
  }
  pump();
  x11->Detach();
  loop.Stop();
}

}  // namespace
