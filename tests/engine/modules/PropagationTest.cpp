// Values and triggers across module boundaries, nested three deep.
#include <gtest/gtest.h>

#include "tests/engine/modules/ModuleTestKit.h"

namespace {

// root: source -> M1 in 0 -> M2 in 0 -> M3 in 0 -> sink (inside M3); sink's output -> M3 out 0 ->
// M2 out 0 -> M1 out 0 -> root reader.
struct NestedSchematic {
  FakeEngine engine;
  CInstCustom root{0, engine.AsSynth(), nullptr, 0, 0};
  ValueInst* source = nullptr;
  ValueInst* sink = nullptr;
  ValueInst* reader = nullptr;
  CInstCustom* modules[3] = {};

  NestedSchematic() {
    engine.root = &root;
    source = Add(&root, new ValueInst(engine.AsSynth(), &root));
    reader = Add(&root, new ValueInst(engine.AsSynth(), &root, 60, 0));
    CInstCustom* outer = &root;
    CConnectorOut* feed = source->GetOutputAt(0);
    std::vector<CInstAllOut*> outs;
    for (int level = 0; level < 3; ++level) {
      CInstCustom* module = AddModule(outer);
      CInstAllIn* in = AddInput(module);
      CInstAllOut* out = AddOutput(module);
      Connect(outer, feed, module->GetInput(0));
      feed = in->GetOutputAt(0);
      modules[level] = module;
      outs.push_back(out);
      outer = module;
    }
    sink = Add(outer, new ValueInst(engine.AsSynth(), outer, 10, 0));
    Connect(outer, feed, sink->GetInput(0));
    // Back out: sink -> out boundary of M3, then each module's output to the next boundary out.
    Connect(modules[2], sink->GetOutputAt(0), outs[2]->GetInput(0));
    Connect(modules[1], modules[2]->GetOutputAt(0), outs[1]->GetInput(0));
    Connect(modules[0], modules[1]->GetOutputAt(0), outs[0]->GetInput(0));
    Connect(&root, modules[0]->GetOutputAt(0), reader->GetInput(0));
    // Linking fired the inputs once; count from here.
    sink->triggers = 0;
    reader->triggers = 0;
  }
};

TEST(ModulePropagation, ValuePulledThroughThreeModulesArrivesUnchanged) {
  NestedSchematic s;
  s.source->value = 3.25f;
  EXPECT_FLOAT_EQ(s.sink->GetInput(0)->GetFloat(s.engine.NextTriggerId()), 3.25f);
  s.sink->value = -17.5f;
  EXPECT_FLOAT_EQ(s.reader->GetInput(0)->GetFloat(s.engine.NextTriggerId()), -17.5f);
}

TEST(ModulePropagation, TriggerAtRootReachesThreeLevelsDownExactlyOnce) {
  NestedSchematic s;
  const TriggerId id = s.engine.NextTriggerId();
  s.source->GetOutputAt(0)->Trigger(id);
  EXPECT_EQ(s.sink->triggers, 1);
  EXPECT_EQ(s.sink->lastTrigger, id);
  // And from the sink back out to the root.
  s.sink->GetOutputAt(0)->Trigger(s.engine.NextTriggerId());
  EXPECT_EQ(s.reader->triggers, 1);
}

TEST(ModulePropagation, BoundaryTypesFollowWhatIsLinked) {
  NestedSchematic s;
  // Template boundaries took the Float of the components linked to them.
  for (CInstCustom* module : s.modules) {
    EXPECT_EQ(module->GetInput(0)->GetDataType(), CT_Float);
    EXPECT_EQ(module->InputBoundaries()[0]->GetOutputAt(0)->GetDataType(), CT_Float);
  }
}

TEST(ModulePropagation, IndexPastTheBoundaryListGivesNeutralValues) {
  NestedSchematic s;
  CInstCustom* m = s.modules[0];
  const TriggerId id = s.engine.NextTriggerId();
  EXPECT_EQ(m->R2L_GetFloat(id, 5), 0.0f);
  EXPECT_EQ(m->R2L_GetString(id, 5), CString());
  EXPECT_EQ(m->R2L_GetFloatArray(id, 1), nullptr);
  EXPECT_FALSE(m->L2R_StreamIsActive(id, 3));
  m->L2R_TriggerId(id, 7);
  EXPECT_EQ(s.sink->triggers, 0);
  // Operations that do not cross give the component defaults even with a value inside.
  EXPECT_EQ(m->R2L_GetPointArray(id, 0), nullptr);
  EXPECT_EQ(m->L2R_GetTemplateType(id, 0), 0);
}

TEST(ModulePropagation, StreamIsActiveAsksTheModuleConnectorOncePerId) {
  NestedSchematic s;
  CInstAllOut* out = s.modules[2]->OutputBoundaries()[0];
  const TriggerId id = s.engine.NextTriggerId();
  const bool first = out->L2R_StreamIsActive(id, 0);
  EXPECT_EQ(out->L2R_StreamIsActive(id, 0), first);
}

}  // namespace
