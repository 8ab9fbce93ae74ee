#pragma once
// Helpers of the editor tests: a real engine with an empty root, and components that record what
// the editor hands them.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "editor/handle/InstHandle.h"
#include "engine/component/ConnectorIn.h"
#include "engine/component/ConnectorOut.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/synth/Synth.h"
#include "tests/engine/modules/ModuleTestKit.h"

// A float component (one input, one output) that records the mouse records reaching it and its
// size requests, and takes the events of the kinds listed in `takes`.
class ProbeInst : public ValueInst {
 public:
  ProbeInst(CInstCustom* parent, int x = 0, int y = 0) : ValueInst(parent->GetSynth(), parent, x, y) {}
  void OnMouseEvent(CGuiMouseEvent* event) override {
    events.push_back(*event);
    event->handled = takes;
  }
  void SetSize(Gdiplus::SizeF size) override { sizes.push_back(size); }
  bool IsResizable() override { return true; }
  int HitTestGui(Gdiplus::PointF point) override {
    guiPoints.push_back(point);
    return 7;
  }
  bool ContainsPanelPoint(float x, float y) override {
    guiPoints.emplace_back(x, y);
    return true;
  }
  bool IsEditBox() override { return editBox; }
  void RefreshEdit() override { ++edits; }
  std::vector<CGuiMouseEvent> events;
  std::vector<Gdiplus::SizeF> sizes;
  std::vector<Gdiplus::PointF> guiPoints;
  bool takes = false;
  bool editBox = false;
  int edits = 0;
};

// A component with connector lists of the sizes given: Float, except an Int second input and an
// Int first output; of type 240 unless another is given (the Ruby component's 1110, say).
class PinListInst : public CInst {
 public:
  PinListInst(CInstCustom* parent, int inputs, int outputs, int type = 240)
      : CInst(static_cast<uint16_t>(type), parent->GetSynth(), parent, 0, 0) {
    for (CConnectorIn* c : EditInputs()) delete c;
    for (CConnectorOut* c : EditOutputs()) delete c;
    EditInputs().clear();
    EditOutputs().clear();
    for (int k = 0; k < inputs; ++k) {
      EditInputs().push_back(new CConnectorIn(this, k, 0, static_cast<int16_t>(2 * k + 3)));
      EditInputs().back()->SetDataType(k == 1 ? CT_Int : CT_Float);
    }
    for (int k = 0; k < outputs; ++k) {
      EditOutputs().push_back(new CConnectorOut(this, k, 4, static_cast<int16_t>(2 * k + 3)));
      EditOutputs().back()->SetDataType(k == 0 ? CT_Int : CT_Float);
    }
  }
  void SetInputDataType(int i, int type) override { GetInputs()[i]->SetDataType(type); }
  void SetOutputDataType(int i, int type) override { GetOutputs()[i]->SetDataType(type); }
};

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine = std::make_unique<CSynth>();
    root = engine->GetRootModule();
  }
  void TearDown() override { engine.reset(); }
  CInstCustom* Module(CInstCustom* parent, int x = 10, int y = 10) { return AddModule(parent, x, y); }
  ValueInst* Value(CInstCustom* parent, int x = 0, int y = 0) {
    return Add(parent, new ValueInst(parent->GetSynth(), parent, x, y));
  }
  ProbeInst* Probe(CInstCustom* parent, int x = 0, int y = 0) { return Add(parent, new ProbeInst(parent, x, y)); }
  std::unique_ptr<CSynth> engine;
  CInstCustom* root = nullptr;
};
