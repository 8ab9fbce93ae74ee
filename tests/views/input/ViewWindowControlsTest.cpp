// Window controls through a recording application host: zoom levels and factors, the trigger
// input rule, full screen and quit; nothing without a host in the plug-in. The superseded panel
// types: offsets from their Float inputs and the view size on their outputs.
#include <tuple>

#include "engine/support/AppHost.h"
#include "tests/views/MouseInputTestKit.h"
#include "views/input/InstWindowControls.h"

namespace {

class RecordingAppHost : public IAppHost {
 public:
  void SetZoom(float factor) override { calls.push_back("zoom " + std::to_string(factor)); }
  void ToggleFullScreen() override { calls.push_back("full screen"); }
  void Quit() override { calls.push_back("quit"); }
  std::vector<std::string> calls;
};

TEST_F(MouseInputTest, WindowControlsReachTheApplicationHost) {
  RecordingAppHost host;
  auto* zoom = Make<CInstExeZoom>(557);
  ViewProbe* level = FeedInt(zoom, ExeZoomPins::In::kLevel, 3);
  zoom->L2R_TriggerId(NewId(), ExeZoomPins::In::kTrigger);  // no host yet: nothing
  synth->SetAppHost(&host);
  // (level, factor)
  for (auto [lvl, factor] : {std::pair{0, 0.25f}, {3, 1.0f}, {6, 2.0f}, {7, 0.0f}, {-1, 0.0f}}) {
    host.calls.clear();
    level->number = lvl;
    zoom->L2R_TriggerId(NewId(), ExeZoomPins::In::kLevel);  // the level input alone does nothing
    EXPECT_TRUE(host.calls.empty());
    zoom->L2R_TriggerId(NewId(), ExeZoomPins::In::kTrigger);
    EXPECT_EQ(host.calls, std::vector<std::string>({"zoom " + std::to_string(factor)})) << lvl;
  }
  host.calls.clear();
  Make(485)->L2R_TriggerId(NewId(), 0);
  Make(558)->L2R_TriggerId(NewId(), 0);
  CInst* focus = Make(1067);
  focus->L2R_TriggerId(NewId(), 0);  // focus mode off: nothing, and no host call either
  EXPECT_EQ(host.calls, std::vector<std::string>({"full screen", "quit"}));
  EXPECT_FALSE(focus->TriggerOnLinkChange(0));
  synth->SetAppHost(nullptr);
}

TEST_F(MouseInputTest, SupersededPanelsMoveByTheirOffsetsAndReportTheirViewSize) {
  for (int type : {16, 400}) {
    auto* old = Make<CInstModuleGuiSupersed>(type);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->IsPropertiesPanel(), type == 400);
    EXPECT_EQ(old->GetInputCount(), type == 16 ? 5 : 4);
    EXPECT_TRUE(PointIs(old->GetAreaPos(), 0.0f, 0.0f)) << type;
    EXPECT_GT(old->GetPanelViewRect().Width, 0.0f);
    EXPECT_FLOAT_EQ(old->R2L_GetFloat(NewId(), PanelSupersedPins::Out::kViewWidth), old->GetPanelViewRect().Width);
    EXPECT_FLOAT_EQ(old->R2L_GetFloat(NewId(), PanelSupersedPins::Out::kViewHeight), old->GetPanelViewRect().Height);
    ViewProbe* x = FeedFloat(old, PanelSupersedPins::In::kOffsetX, 3.5f);
    ViewProbe* y = FeedFloat(old, PanelSupersedPins::In::kOffsetY, -2.0f);
    x->GetOutputAt(0)->Trigger(NewId());
    y->GetOutputAt(0)->Trigger(NewId());
    EXPECT_TRUE(PointIs(old->GetAreaPos(), 3.5f, -2.0f)) << type;
  }
  auto* front = Make<CInstModuleGuiSupersed>(16);
  EXPECT_TRUE(front->HasFrame());
  FeedBool(front, PanelSupersedPins::In::kFirstBoolean, true);  // frameless
  EXPECT_FALSE(front->HasFrame());
  FeedBool(front, PanelSupersedPins::In::kSecondBoolean, true);  // mouse moves
  EXPECT_TRUE(front->PassesMouseMoves());
}

}  // namespace
