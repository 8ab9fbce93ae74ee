/*
 * Lets a wireless test build a small module tree and link its senders and receivers on demand.
 * AddOut and AddIn place labelled, typed primitives in a module, UpdateAll hands the engine's list
 * of outputs to UpdateAllWirelessReceivers, and Receivers then shows which inputs an output ended
 * up with. SetUp has to run first, since it registers the primitives and makes the root.
 */
#pragma once
// Helpers of the wireless tests: an engine stand-in that keeps the wireless-output list, a fixture
// that registers the symbols and factories, and builders of wireless primitives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "catalogue/Symbols303To1199.h"
#include "engine/InstWirelessIn.h"
#include "engine/InstWirelessOut.h"
#include "engine/ModulePrimitives.h"
#include "engine/ModuleWireless.h"
#include "engine/WirelessEngine.h"
#include "engine/WirelessPrimitives.h"
#include "tests/engine/modules/ModuleTestKit.h"

class WirelessFakeEngine : public FakeEngine, public IWirelessEngine {
 public:
  void AddWirelessOutput(CInstWirelessOut* output) override {
    // An output added twice is kept once, at its first position, so UpdateAll passes it on a
    // single time.
    if (std::find(outputs.begin(), outputs.end(), output) == outputs.end()) outputs.push_back(output);
  }
  void RemoveWirelessOutput(CInstWirelessOut* output) override {
    outputs.erase(std::remove(outputs.begin(), outputs.end(), output), outputs.end());
  }
  // Plain pointers in order of first addition; the list does not own them.
  std::vector<CInstWirelessOut*> outputs;
};

class WirelessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUpperPrimitiveSymbols();
    RegisterModulePrimitives();
    RegisterWirelessPrimitives();
    root = new CInstCustom(0, engine.AsSynth(), nullptr, 10, 10);
    engine.root = root;
  }
  void TearDown() override {
    // The engine is a fixture member, so it still exists while the tree is deleted and calls from
    // destructors can reach it.
    delete root;
    engine.root = nullptr;
  }

  CInstWirelessOut* AddOut(CInstCustom* module, const char* label, int type = CT_Float, int typeId = 401, int x = 0,
                           int y = 0) {
    auto* out = Add(module, new CInstWirelessOut(typeId, module->GetSynth(), module, x, y));
    out->SetLabel(label);
    out->SetInputDataType(0, type);
    return out;
  }
  CInstWirelessIn* AddIn(CInstCustom* module, const char* label, int type = CT_Float, int x = 0, int y = 0) {
    auto* in = Add(module, new CInstWirelessIn(402, module->GetSynth(), module, x, y));
    in->SetLabel(label);
    in->SetOutputDataType(0, type);
    return in;
  }
  void UpdateAll() { UpdateAllWirelessReceivers(engine.outputs); }

  WirelessFakeEngine engine;
  CInstCustom* root = nullptr;
};

inline std::vector<CInstWirelessIn*> Receivers(CInstWirelessOut* out) { return out->GetReceivers(); }
