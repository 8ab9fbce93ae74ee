#pragma once
// Helpers for the mouse input tests: a probe that records which outputs of a component fired, in
// order, and events sent through the front panel as the panel window sends them.
#include <string>
#include <vector>

#include "tests/views/ViewsTestKit.h"

class MouseInputTest : public ViewsTest {
 public:
  // A probe whose input k is linked to output outputs[k] of the component; its triggers record k.
  ViewProbe* Watch(CInst* inst, std::vector<int> outputs) {
    ViewProbe* probe = NewProbe();
    for (int o : outputs) {
      CConnectorOut* out = inst->GetOutputAt(static_cast<int16_t>(o));
      Connect(out, probe->AddIn(out->GetDataType()));
    }
    watched = outputs;
    return probe;
  }
  // The outputs (by number) that fired, in order.
  std::vector<int> Fired(const ViewProbe* probe) const {
    std::vector<int> result;
    for (const auto& t : probe->triggers) result.push_back(watched[t.first]);
    return result;
  }
  // Sends one event down the panel's chain; answers the event as the components left it.
  CGuiMouseEvent Send(int kind, float x, float y, float wheel = 0.0f, std::vector<CString> files = {}) {
    CGuiMouseEvent event;
    event.kind = kind;
    event.position = Gdiplus::PointF(x, y);
    event.wheel = wheel;
    event.droppedFiles = std::move(files);
    panel->L2R_TriggerId3(NewId(), &event, 0);
    return event;
  }
  // A left-button release as the panel window delivers it: capture end, left-up, then the engine.
  void Release(float x, float y) {
    Send(GMEK_CaptureEnd, x, y);
    Send(GMEK_LeftUp, x, y);
    synth->OnLButtonUp();
  }

  std::vector<int> watched;
};
