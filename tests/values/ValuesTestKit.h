#pragma once
// Helpers of the value primitive tests: a fixture with an engine stand-in and a root module in
// which components are made through the factory, source probes that feed inputs, and a sink probe
// that records which outputs fire, in order, with which ids.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "catalogue/PrimitiveFactory.h"
#include "catalogue/Symbols303To1199.h"
#include "engine/links/ConnectorIn.h"
#include "engine/links/ConnectorOut.h"
#include "engine/modules/InstCustom.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "tests/engine/modules/FakeEngine.h"
#include "tests/engine/modules/ModuleTestKit.h"
#include "values/ValuePrimitives.h"

// A component whose connectors the test adds. As a source it answers the values set here (a
// missing array while hasArray is false) and records the ids it is pulled with; as a sink it
// records every trigger reaching its inputs. Linking to it triggers nothing.
class Probe : public CInst {
 public:
  explicit Probe(CInstCustom* parent) : CInst(0, parent->GetSynth(), parent, 0, 0) {}

  CConnectorIn* AddIn(int type) {
    auto* in = new CConnectorIn(this, GetInputCount(), 0, static_cast<int16_t>(2 * GetInputCount() + 1));
    in->SetDataType(type);
    Inputs().push_back(in);
    return in;
  }
  CConnectorOut* AddOut(int type) {
    auto* out = new CConnectorOut(this, GetOutputCount(), 4, static_cast<int16_t>(2 * GetOutputCount() + 1));
    out->SetDataType(type);
    Outputs().push_back(out);
    return out;
  }

  bool TriggerOnLinkChange(int) override { return false; }
  void L2R_TriggerId(TriggerId id, int i) override { fired.push_back({i, id}); }
  float R2L_GetFloat(TriggerId id, int) override { return Pulled(id), value; }
  int32_t R2L_GetInt(TriggerId id, int) override { return Pulled(id), number; }
  bool R2L_GetBoolean(TriggerId id, int) override { return Pulled(id), flag; }
  FloatArray* R2L_GetFloatArray(TriggerId id, int) override {
    Pulled(id);
    return hasArray ? &floats : nullptr;
  }

  // Indices of the inputs that received triggers, in order.
  std::vector<int> FiredInputs() const {
    std::vector<int> inputs;
    for (const auto& f : fired) inputs.push_back(f.first);
    return inputs;
  }

  float value = 0.0f;
  int32_t number = 0;
  bool flag = false;
  FloatArray floats;
  bool hasArray = true;
  std::vector<TriggerId> pulls;
  std::vector<std::pair<int, TriggerId>> fired;  // (input index, id)

 private:
  void Pulled(TriggerId id) { pulls.push_back(id); }
};

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUpperPrimitiveSymbols();
    RegisterValuePrimitives();
    root = new CInstCustom(0, engine.AsSynth(), nullptr, 10, 10);
    engine.root = root;
  }
  void TearDown() override {
    delete root;
    engine.root = nullptr;
  }

  // A component of the type made by the factory inside the root module.
  template <typename T>
  T* Make(int typeId) {
    CInst* inst = CreatePrimitive(typeId, engine.AsSynth(), root, 20, 20);
    auto* typed = dynamic_cast<T*>(inst);
    EXPECT_NE(typed, nullptr) << "type " << typeId;
    if (!typed) {
      delete inst;
      return nullptr;
    }
    return Add(root, typed);
  }

  // A new source probe with one output of the type, its answer set, linked to input i of the
  // component (as the editor links, so the link-change rule applies).
  template <typename Setup>
  Probe* Feed(CInst* target, int i, int type, Setup&& setup) {
    Probe* probe = Add(root, new Probe(root));
    CConnectorOut* out = probe->AddOut(type);
    setup(*probe);
    Connect(root, out, target->GetInput(i));
    return probe;
  }
  Probe* Feed(CInst* target, int i, int type) {
    return Feed(target, i, type, [](Probe&) {});
  }
  Probe* FeedFloat(CInst* target, int i, float v) {
    return Feed(target, i, CT_Float, [v](Probe& p) { p.value = v; });
  }
  Probe* FeedInt(CInst* target, int i, int32_t v) {
    return Feed(target, i, CT_Int, [v](Probe& p) { p.number = v; });
  }
  Probe* FeedBool(CInst* target, int i, bool v) {
    return Feed(target, i, CT_Boolean, [v](Probe& p) { p.flag = v; });
  }
  Probe* FeedArray(CInst* target, int i, FloatArray v) {
    return Feed(target, i, CT_FloatArray, [&v](Probe& p) { p.floats = std::move(v); });
  }

  // A sink probe with one input per output of the component, output k linked to input k.
  Probe* Watch(CInst* source) {
    Probe* sink = Add(root, new Probe(root));
    for (int k = 0; k < source->GetOutputCount(); ++k) {
      CConnectorOut* out = source->GetOutputAt(static_cast<int16_t>(k));
      Connect(root, out, sink->AddIn(out->GetDataType()));
    }
    return sink;
  }

  // Triggers input i of the component as a link would, with a fresh id; answers the id.
  TriggerId Fire(CInst* inst, int i) {
    const TriggerId id = engine.NextTriggerId();
    inst->L2R_TriggerId(id, i);
    return id;
  }

  static FloatArray Pull(CInst* inst, int o) {
    const FloatArray* a = inst->R2L_GetFloatArray(0, o);
    return a ? *a : FloatArray{-12345.0f};
  }

  FakeEngine engine;
  CInstCustom* root = nullptr;
};

// Little-endian bytes of i32 and f32 values, written by hand.
inline void PutI32(std::vector<uint8_t>& out, int32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
}
