// The module boundary: impossible-state texts, stream type passes, labels, removal and
// re-insertion, Template adaptation.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/dialogs/MessageBox.h"
#include "tests/engine/modules/ModuleTestKit.h"

namespace {

constexpr int kMonoSink = 169;  // two Mono inputs

// One call across an unnumbered boundary and the text it must report. Both boundaries are passed
// in, so input and output calls fit the same table.
struct Crossing {
  const char* text;
  std::function<void(CInstAllIn&, CInstAllOut&)> call;
};

TEST(ModuleBoundary, UnnumberedBoundaryReportsEachCrossing) {
  // With no parent module neither boundary is given an index, so m_inIndex and m_outIndex stay at
  // -1, the state the expected texts describe.
  CInstAllIn in(138, nullptr, nullptr, 0, 0);
  CInstAllOut out(139, nullptr, nullptr, 0, 0);
  // A text need not name the method that was called: R2L_GetInt and R2L_RedrawView report as
  // R2L_GetFloat, and R2L_ReleaseMouse as R2L_Compile. The strings are compared exactly, including
  // the stray bracket in the two automation texts. Where a call returns something, the result is
  // zero, empty or null.
  const Crossing cases[] = {
      {"CInstAllIn::R2L_GetFloat> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_GetFloat(1, 0), 0.0f); }},
      {"CInstAllIn::R2L_GetFloat> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_GetInt(1, 0), 0); }},
      {"CInstAllIn::R2L_GetFloat> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { i.R2L_RedrawView(1, 0); }},
      {"CInstAllIn::R2L_GetString> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_GetString(1, 0), ""); }},
      {"CInstAllIn::R2L_AllocateOffsets> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { i.R2L_AllocateOffsets2("b", 1, nullptr, 0); }},
      {"CInstAllIn::R2L_AllocateOffsets> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { i.R2L_BusGetPolyStreamEndPoints("b", 1, nullptr, 0); }},
      {"CInstAllIn::R2L_Compile> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_ReleaseMouse(1, 0), 0); }},
      {"CInstAllIn::R2L_GetOffset> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_GetOffset2("b", 1, 0), 0); }},
      {"CInstAllIn::R2L_BusGetArea> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_GetStringFormat(1, 0), nullptr); }},
      {"CInstAllIn::R2L_BusGetArea> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_BusGetColor("b", 1, 0), nullptr); }},
      {"CInstAllIn::R2L_GetMemArray> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_GetMem(1, 0), nullptr); }},
      {"CInstAllIn::R2L_GetColor> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { EXPECT_EQ(i.R2L_GetColorMatrix(1, 0), nullptr); }},
      {"CInstAllIn::]R2L_PresetFloatAutomation> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { i.R2L_PresetFloatAutomation(1, 0.5f, 0); }},
      {"CInstAllIn::]R2L_PresetFloatAutomationRecording> m_inIndex==-1", [](CInstAllIn& i, CInstAllOut&) { i.R2L_PresetFloatAutomationRecording(1, 1, 0); }},
      {"CInstAllOut::T_Event> m_outIndex==-1", [](CInstAllIn&, CInstAllOut& o) { o.T_Event(nullptr, 0); }},
      {"CInstAllOut::L2R_TriggerId> m_outIndex==-1", [](CInstAllIn&, CInstAllOut& o) { o.L2R_TriggerId(1, 0); }},
      {"CInstAllOut::L2R_TriggerId> m_outIndex==-1", [](CInstAllIn&, CInstAllOut& o) { o.L2R_TriggerId3(1, nullptr, 0); }},
      {"CInstAllOut::L2R_ReLink> m_outIndex==-1", [](CInstAllIn&, CInstAllOut& o) { o.L2R_ReLink2(1, 0); }},
      {"CInstAllOut::L2R_BusGetInputType> m_outIndex==-1", [](CInstAllIn&, CInstAllOut& o) { EXPECT_EQ(o.L2R_BusGetInputType("b", 1, 0), 0); }},
  };
  for (const Crossing& c : cases) {
    // A new recorder for each crossing keeps earlier texts out, so the comparison also proves that
    // the call reports once and not twice.
    MessageBoxRecorder boxes;
    c.call(in, out);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.text});
  }
  MessageBoxRecorder boxes;
  // R2L_GetView is the exception: it returns null for an unnumbered boundary without a message.
  EXPECT_EQ(in.R2L_GetView(1, 0), nullptr);
  EXPECT_TRUE(boxes.Texts().empty());
}

// An input boundary keeps its boolean or double kind when a pass asks for a plain type: Poly
// becomes PolyBoolean on a boolean stream, and Mono becomes MonoDouble on a double one. Mono4
// leaves both kinds as they were, while a plain Stream boundary takes it as asked.
TEST(ModuleBoundary, SetInOutTypeMapsBooleanAndDoubleStreams) {
  struct Case {
    int boundaryType;
    int asked;
    int expected;
  } cases[] = {
      {CT_StreamBoolean, CT_Poly, CT_PolyBoolean},  {CT_StreamBoolean, CT_Mono4, CT_StreamBoolean},
      {CT_StreamBoolean, CT_MonoBoolean, CT_MonoBoolean}, {CT_StreamDouble, CT_Mono4, CT_StreamDouble},
      {CT_StreamDouble, CT_Mono, CT_MonoDouble},     {CT_Stream, CT_Mono4, CT_Mono4},
  };
  for (const Case& c : cases) {
    // A new module for each case means that pass id 100 has not been seen by the boundary before.
    // Reusing one would let an earlier case affect the next.
    CInstCustom module(1, nullptr, nullptr, 0, 0);
    CInstAllIn* in = AddInput(&module);
    in->SetOutputDataType(0, c.boundaryType);
    in->R2L_SetInOutType(100, c.asked, 0);
    EXPECT_EQ(in->GetOutputAt(0)->GetDataType(), c.expected) << c.boundaryType << " " << c.asked;
    // The outer connector of the module has to follow the inner one, or the two sides of the
    // boundary would carry different types.
    EXPECT_EQ(module.GetInput(0)->GetDataType(), c.expected);
  }
  // Output boundaries take the type unmapped, once per pass id.
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  CInstAllOut* out = AddOutput(&module);
  out->SetInputDataType(0, CT_StreamBoolean);
  // The boundary was StreamBoolean, yet Poly arrives as Poly and not as PolyBoolean, unlike on the
  // input side.
  out->R2L_SetInOutType(7, CT_Poly, 0);
  EXPECT_EQ(out->GetInput(0)->GetDataType(), CT_Poly);
  EXPECT_EQ(module.GetOutputAt(0)->GetDataType(), CT_Poly);
  // Pass id 7 was already used, so this request for Mono is ignored and both checks around it see
  // Poly. Pass 8 further down is new and gets through.
  out->R2L_SetInOutType(7, CT_Mono, 0);
  EXPECT_EQ(out->GetInput(0)->GetDataType(), CT_Poly);
  // The module hands the pass to its output boundary.
  module.R2L_SetInOutType(8, CT_Mono, 0);
  EXPECT_EQ(out->GetInput(0)->GetDataType(), CT_Mono);
}

// The label text is split at a backslash followed by the letter n, two characters and not a line
// break. An empty part after the separator gives the description "<0>", while a text without a
// separator gives an empty description.
TEST(ModuleBoundary, LabelAndDescription) {
  struct Case {
    const char* text;
    const char* label;
    const char* description;
  } cases[] = {{"Gain\\nLevel in dB", "Gain", "Level in dB"}, {"Gain\\n", "Gain", "<0>"}, {"Gain", "Gain", ""}};
  for (const Case& c : cases) {
    CInstAllIn in(138, nullptr, nullptr, 0, 0);
    CInstAllOut out(139, nullptr, nullptr, 0, 0);
    in.SetLabel(c.text);
    out.SetLabel(c.text);
    EXPECT_EQ(in.GetLabel(), c.label);
    EXPECT_EQ(in.GetDescription(), c.description);
    EXPECT_EQ(out.GetLabel(), c.label);
    EXPECT_EQ(out.GetDescription(), c.description);
  }
}

TEST(ModuleBoundary, UndoOfADeletedInputPutsTheSameConnectorBack) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  CInstCustom* module = AddModule(&root);
  for (int i = 0; i < 3; ++i) AddInput(module, 0, 4 * i);
  ValueInst* source = Add(&root, new ValueInst(engine.AsSynth(), &root));
  // The link is made in root, outside the module, and ends on the connector that belongs to the
  // second boundary. It is what the removal and re-insertion below must not lose.
  Connect(&root, source->GetOutputAt(0), module->GetInput(1));
  CInstAllIn* second = module->InputBoundaries()[1];
  CConnectorIn* connector = module->GetInput(1);
  // Removal takes the connector out of the module but does not destroy it: the boundary keeps it
  // as its detached connector. The third boundary moves up from index 2 to 1.
  module->GetContents()->RemoveChild(second);
  EXPECT_EQ(module->GetInputCount(), 2);
  EXPECT_EQ(second->GetDetachedConnector(), connector);
  EXPECT_EQ(module->InputBoundaries()[1]->GetModuleInIndex(), 1);
  module->GetContents()->InsertChildAt(second);
  ASSERT_EQ(module->GetInputCount(), 3);
  // Pointers are compared because the outer link refers to this very connector. A new one with
  // equal settings would leave the link behind.
  EXPECT_EQ(module->GetInput(1), connector);
  EXPECT_EQ(module->InputBoundaries()[1], second);
  EXPECT_EQ(connector->GetLinkCount(), 1);
  EXPECT_EQ(source->GetOutputAt(0)->GetLinkCount(), 1);
  source->value = 2.5f;
  // Reading 2.5 through the boundary shows that the path from source over the outer link and the
  // restored connector works again, beyond the link counts being right.
  EXPECT_FLOAT_EQ(second->R2L_GetFloat(engine.NextTriggerId(), 0), 2.5f);
}

TEST(ModuleBoundary, BoundaryDeletedForGoodTakesItsModuleConnector) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  CInstCustom* module = AddModule(&root);
  AddOutput(module);
  ValueInst* target = Add(&root, new ValueInst(engine.AsSynth(), &root));
  Connect(&root, module->GetOutputAt(0), target->GetInput(0));
  CInstAllOut* out = module->OutputBoundaries()[0];
  module->GetContents()->RemoveChild(out);
  EXPECT_EQ(module->GetOutputCount(), 0);
  // The outer link waits on the kept connector for an undo.
  ASSERT_NE(out->GetDetachedConnector(), nullptr);
  EXPECT_EQ(out->GetDetachedConnector()->GetLinkCount(), 1);
  // The link is let go at the target end only. The kept connector still counts it, which gives a
  // re-insertion something to restore from.
  EXPECT_EQ(target->GetInput(0)->GetLinkCount(), 0);
  delete out;  // the undo record goes: the connector and its outer link go with it (no leak)
  EXPECT_EQ(root.GetContents()->GetLinks().size(), 0u);
}

TEST(ModuleBoundary, TemplateInputTakesTheInnerTypeAndFallsBack) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  CInstCustom* module = AddModule(&root);
  CInstAllIn* in = AddInput(module);
  CInst* sink = Add(module, new CInst(kMonoSink, engine.AsSynth(), module, 10, 0));
  // The sink's Mono input sets the type of a Template boundary. The type goes on to the module's
  // outer connector, and flag 0x02 is set along with it.
  CLink* link = Connect(module, in->GetOutputAt(0), sink->GetInput(0));
  EXPECT_EQ(in->GetOutputAt(0)->GetDataType(), CT_Mono);
  EXPECT_EQ(module->GetInput(0)->GetDataType(), CT_Mono);
  EXPECT_EQ(in->GetFlags(), 0x02);
  // The link must be gone before the type is worked out again. With nothing linked to take a type
  // from, both connectors return to Template and the flag is cleared.
  link->Destroy();
  in->UpdateOutputType(0);
  EXPECT_EQ(in->GetOutputAt(0)->GetDataType(), CT_Template);
  EXPECT_EQ(module->GetInput(0)->GetDataType(), CT_Template);
  EXPECT_EQ(in->GetFlags(), 0);
}

// Old type ids still choose a fixed stream type: 112 gives a Trigger input and 9 a Mono output.
// The input boundary reports 138 as its type id and keeps 112 as the requested one.
TEST(ModuleBoundary, LegacyIdsGiveFixedTypes) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  CInstAllIn* in = AddInput(&module, 0, 0, 112);
  CInstAllOut* out = AddOutput(&module, 30, 0, 9);
  EXPECT_EQ(in->GetTypeId(), 138);
  EXPECT_EQ(in->GetRequestedTypeId(), 112);
  EXPECT_EQ(module.GetInput(0)->GetDataType(), CT_Trigger);
  EXPECT_EQ(out->GetInput(0)->GetDataType(), CT_Mono);
  EXPECT_TRUE(out->HasFixedStreamType());
  EXPECT_FALSE(in->IsOutputTemplate(0));
  // The list of allowed types is there for output 0 even though the type is fixed. Index 1 gives
  // an empty list.
  EXPECT_EQ(in->GetAllowedOutputTypes(0).size(), 39u);
  EXPECT_TRUE(in->GetAllowedOutputTypes(1).empty());
}

}  // namespace

namespace {

TEST(ModuleBoundary, UnlinkedResolvedTypesSurviveLoading) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  CInstAllIn* in = AddInput(&module);
  // Type and flag are set by hand on both sides to form a resolved boundary without a link.
  // Loading must not take the missing link as a reason to fall back to Template.
  in->GetOutputAt(0)->SetDataType(CT_Mono);
  module.GetInput(0)->SetDataType(CT_Mono);
  in->SetFlags(0x02);
  auto loaded = LoadBytes(SaveBytes(&module));
  CInstCustom* copy = AsModule(loaded.get());
  EXPECT_EQ(copy->InputBoundaries()[0]->GetOutputAt(0)->GetDataType(), CT_Mono);
  EXPECT_EQ(copy->GetInput(0)->GetDataType(), CT_Mono);
  // Outside the module-load pass the same unlinked pair returns to Template.
  copy->SyncInputTypes();
  EXPECT_EQ(copy->GetInput(0)->GetDataType(), CT_Template);
  EXPECT_EQ(copy->InputBoundaries()[0]->GetFlags(), 0);
}

TEST(ModuleBoundary, LinkAtTheTriggerLimitMarksTheModuleChain) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  CInstCustom* outer = AddModule(&root);
  CInstCustom* inner = AddModule(outer);
  ValueInst* a = Add(inner, new ValueInst(engine.AsSynth(), inner));
  ValueInst* b = Add(inner, new ValueInst(engine.AsSynth(), inner));
  CLink* link = inner->LinkConnectors(a->GetOutputAt(0), b->GetInput(0));
  // The flag is set on a link two modules below root, and the error has to climb through the
  // parents to be seen there.
  link->SetLimitFlag(true, false);
  EXPECT_TRUE(inner->HasError());
  EXPECT_TRUE(root.HasError());
  inner->ClearErrorInside();
  EXPECT_TRUE(inner->HasError());  // the link still carries its flag
  // Dropping the flag on the link clears the error up the whole chain, with no further call to
  // ClearErrorInside.
  link->SetLimitFlag(false, false);
  EXPECT_FALSE(inner->HasError());
  EXPECT_FALSE(outer->HasError());
  EXPECT_FALSE(root.HasError());
}

// The property component of a property module: a value component whose own getter answers index k.
class PropertyOwner : public ValueInst {
 public:
  using ValueInst::ValueInst;
  // The result tells which index was asked for: 0 gives value, 2 gives 102. A wrong index in the
  // boundary therefore shows up as a wrong number.
  float R2L_GetFloat(TriggerId, int i) override { return i == 0 ? value : 100.0f + static_cast<float>(i); }
  void SetPropertyValue(int32_t id, int32_t index) override {
    lastId = id;
    lastIndex = index;
  }
  int32_t lastId = -1;
  int32_t lastIndex = -1;
};

TEST(ModuleBoundary, PropertyBoundariesAnswerFromTheirComponent) {
  // The owner and the module are declared before the boundaries that point to them, so they are
  // destroyed after them.
  PropertyOwner owner(nullptr, nullptr);
  owner.value = 4.0f;
  owner.SetLabel("Knob");
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  CInstAllInProp in(138, nullptr, &module, 0, 0, nullptr, &owner);
  EXPECT_TRUE(in.IsPropertyBoundary());
  // Index 0 stands for the component's label: it answers as a string, and as a float it gives 0.
  // From 1 on, the component is asked for the index minus 1, so 1 reads output 0 and 3 reads
  // getter index 2.
  in.SetModuleInIndex(0);
  EXPECT_EQ(in.R2L_GetString(1, 0), "Knob");
  EXPECT_EQ(in.R2L_GetFloat(1, 0), 0.0f);
  in.SetModuleInIndex(1);
  EXPECT_EQ(in.R2L_GetFloat(1, 0), 4.0f);    // output 0 of the component
  in.SetModuleInIndex(3);
  EXPECT_EQ(in.R2L_GetFloat(1, 0), 102.0f);  // the component's own getter with index 2
  EXPECT_EQ(module.GetInputCount(), 0);      // the variant takes no connector of its own
  CInstAllOutProp out(139, nullptr, &module, 0, 0, nullptr, &owner);
  // On the output side the index is handed over unshifted: 2 arrives in SetPropertyValue as 2,
  // with the trigger id as its first argument.
  out.SetModuleOutIndex(2);
  out.L2R_TriggerId(77, 0);
  EXPECT_EQ(owner.lastId, 77);
  EXPECT_EQ(owner.lastIndex, 2);
}

}  // namespace

namespace {

TEST(ModuleBoundary, BoundaryDeletedInsideALiveModuleTakesItsPairAlong) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  AddInput(&module, 0, 0);
  // The constructor alone registers the boundary and its connector with the module, which is why
  // two inputs are counted below. The module does not hold it as a child, so the test deletes it
  // itself.
  auto* second = new CInstAllIn(138, nullptr, &module, 0, 8);  // registered, never added as a child
  AddOutput(&module);
  auto* out = new CInstAllOut(139, nullptr, &module, 30, 8);
  ASSERT_EQ(module.GetInputCount(), 2);
  // The module is still alive here, so each destructor must take its boundary and connector out of
  // the module's lists. Otherwise the module would keep pointers to deleted objects.
  delete second;
  delete out;
  EXPECT_EQ(module.GetInputCount(), 1);
  EXPECT_EQ(module.InputBoundaries().size(), 1u);
  EXPECT_EQ(module.GetOutputCount(), 1);
  EXPECT_EQ(module.OutputBoundaries().size(), 1u);
}

}  // namespace
