// The index selector on the value rig: items from the text input, sorting, choosing by text, the
// changed flag and once-per-id firing, clicks, the record and the property-module paths.
#include "engine/modules/InstAllIn.h"
#include "engine/modules/InstAllOut.h"
#include "engine/panels/PropertyItems.h"
#include "tests/values/ValuesTestKit.h"
#include "values/routing/InstIndexSelector.h"

namespace {

namespace IsIn = IndexSelectorPins::In;
namespace IsOut = IndexSelectorPins::Out;

class IndexSelectorTest : public ValuesTest {
 protected:
  CInstIndexSelector* MakeSelector() { return Make<CInstIndexSelector>(CInstIndexSelector::kTypeId); }
  static std::vector<CString> Items(std::initializer_list<const char*> texts) {
    return std::vector<CString>(texts.begin(), texts.end());
  }
  // Outputs fired since a point, as (output, id) pairs.
  static std::vector<std::pair<int, TriggerId>> Since(Probe* sink, size_t from) {
    return std::vector<std::pair<int, TriggerId>>(sink->fired.begin() + static_cast<long>(from), sink->fired.end());
  }
};

TEST_F(IndexSelectorTest, ItemsFromTheTextSortedOrNot) {
  struct Row {
    const char* text;
    bool sort;
    std::vector<CString> items;
  } rows[] = {
      {" b , a ,c ", false, Items({"b", "a", "c"})},
      {" b , a ,c ", true, Items({"a", "b", "c"})},
      {"a,b,", false, Items({"a", "b", ""})},
      {"x\r\ny,Z", true, Items({"Z", "x", "y"})},
      {"", false, Items({})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    CInstIndexSelector* sel = MakeSelector();
    FeedBool(sel, IsIn::kSort, r.sort);
    FeedString(sel, IsIn::kItems, r.text);
    EXPECT_EQ(sel->GetOptions(), r.items);
    EXPECT_EQ(sel->GetSelectedIndex(), r.items.empty() ? -1 : 0);
    EXPECT_EQ(sel->R2L_GetInt(NewId(), IsOut::kIndex), 0);
    EXPECT_EQ(sel->R2L_GetString(NewId(), IsOut::kText), r.items.empty() ? CString() : r.items[0]);
  }
  CInstIndexSelector* empty = MakeSelector();
  EXPECT_EQ(empty->GetNoOptionsText(), "<no options>");
  EXPECT_EQ(empty->GetRect(1.0f).Height, 9.0f);  // three inputs: 2 x 3 + 3
}

TEST_F(IndexSelectorTest, ChangesFireOncePerIdAndOnlyWhenSomethingChanged) {
  CInstIndexSelector* sel = MakeSelector();
  Probe* items = FeedString(sel, IsIn::kItems, "a,b,c,d,e");
  Probe* choose = FeedString(sel, IsIn::kChoose, "");
  Probe* sink = Watch(sel);

  // By text: the third item; a text no item has leaves the choice.
  choose->text = "c";
  TriggerId id = Fire(sel, IsIn::kChoose);
  EXPECT_EQ(sel->GetSelectedIndex(), 2);
  EXPECT_EQ(Since(sink, 0), (std::vector<std::pair<int, TriggerId>>{{0, id}, {1, id}}));
  choose->text = "zz";
  size_t mark = sink->fired.size();
  Fire(sel, IsIn::kChoose);
  EXPECT_EQ(sel->GetSelectedIndex(), 2);
  EXPECT_EQ(sink->fired.size(), mark);  // nothing changed: nothing sent

  // Same text again: nothing. Items shrink below the choice: item 0, both outputs fire.
  choose->text = "";
  sel->MarkSelected(4);
  Fire(sel, IsIn::kItems);
  mark = sink->fired.size();
  Fire(sel, IsIn::kItems);
  EXPECT_EQ(sink->fired.size(), mark);
  items->text = "p,q";
  id = Fire(sel, IsIn::kItems);
  EXPECT_EQ(sel->GetSelectedIndex(), 0);
  EXPECT_EQ(Since(sink, mark), (std::vector<std::pair<int, TriggerId>>{{0, id}, {1, id}}));
  EXPECT_EQ(sel->R2L_GetString(NewId(), IsOut::kText), "p");

  // Two changes under one id: the outputs fire once.
  mark = sink->fired.size();
  id = NewId();
  items->text = "p,q,r";
  sel->L2R_TriggerId(id, IsIn::kItems);
  choose->text = "r";
  sel->L2R_TriggerId(id, IsIn::kChoose);
  EXPECT_EQ(sel->GetSelectedIndex(), 2);
  EXPECT_EQ(sink->fired.size(), mark + 2);

  // A click fires both outputs with a new id; a click on the chosen item changes nothing.
  mark = sink->fired.size();
  sel->ToggleOption(1);
  ASSERT_EQ(sink->fired.size(), mark + 2);
  EXPECT_GT(sink->fired.back().second, id);
  sel->ToggleOption(1);
  EXPECT_EQ(sel->GetSelectedIndex(), 1);
  EXPECT_EQ(sink->fired.size(), mark + 2);
}

TEST_F(IndexSelectorTest, RecordRoundTripsAndOldFormLoads) {
  CInstIndexSelector* sel = MakeSelector();
  FeedString(sel, IsIn::kItems, "a,b,c");
  sel->ToggleOption(2);
  sel->TogglePropertyMode();  // the items hold the built-in editor (resource 4004)
  ASSERT_TRUE(sel->IsProperty());
  ASSERT_NE(sel->GetPropertyItems(), nullptr);
  EXPECT_NE(sel->GetPropertyItems()->GetModule(), nullptr);
  EXPECT_EQ(sel->R2L_GetString(NewId(), 2), "a,b,c");
  ExpectRoundTrip(sel, CInstIndexSelector::kTypeId);
  // width, second size, chosen index, property mode, has items, then the editor's layout records.
  std::vector<uint8_t> expected;
  PutF32(expected, sel->GetWidth());
  PutF32(expected, sel->GetSecondSize());
  PutI32(expected, 2);
  expected.push_back(1);
  expected.push_back(1);
  const std::vector<uint8_t> held = StateBytes(sel);
  ASSERT_GT(held.size(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(held.begin(), held.begin() + static_cast<long>(expected.size())), expected);
  // Items that hold no editor yet (as read from a file, before the editor is built): an empty
  // record set.
  PutI32(expected, 0);
  PutI32(expected, 0);
  CInstIndexSelector* read = MakeSelector();
  EXPECT_EQ(LoadStateBytes(read, expected), 0u);
  ASSERT_NE(read->GetPropertyItems(), nullptr);
  EXPECT_EQ(read->GetPropertyItems()->GetModule(), nullptr);
  const std::vector<uint8_t> record = StateBytes(read);
  EXPECT_EQ(record, expected);
  ExpectDamagedRecordsFail(CInstIndexSelector::kTypeId, record, {14, 18});
  // Before version 13 the option selector stores nothing: only the property bytes.
  CInstIndexSelector* old = MakeSelector();
  EXPECT_EQ(LoadStateBytes(old, {0, 0}, 12), 0u);
  EXPECT_FALSE(old->IsProperty());
}

// An editor module made in code: inputs 0..3 record their triggers, output 0 answers an index.
struct IndexEditor {
  CInstCustom* module;
  Probe* inputs;
  Probe* answer;
};

IndexEditor MakeIndexEditor(CSynth* synth) {
  IndexEditor e{new CInstCustom(1, synth, nullptr, 0, 0), nullptr, nullptr};
  e.inputs = new Probe(e.module);
  e.answer = new Probe(e.module);
  e.module->GetContents()->AddChild(e.inputs);
  e.module->GetContents()->AddChild(e.answer);
  for (int k = 0; k < 4; ++k) {
    auto* in = new CInstAllIn(CInstAllIn::kTypeId, synth, e.module, 0, 4 * k);
    e.module->GetContents()->AddChild(in);
    e.module->LinkConnectors(in->GetOutputAt(0), e.inputs->AddIn(CT_Trigger));
  }
  auto* out = new CInstAllOut(CInstAllOut::kTypeId, synth, e.module, 30, 0);
  e.module->GetContents()->AddChild(out);
  e.module->LinkConnectors(e.answer->AddOut(CT_Int), out->GetInput(0));
  return e;
}

TEST_F(IndexSelectorTest, PropertyModuleIsRefreshedAndChoosesTheIndex) {
  CInstIndexSelector* sel = MakeSelector();
  Probe* items = FeedString(sel, IsIn::kItems, "a,b,c");
  Probe* sink = Watch(sel);
  // Toggling builds the built-in editor; a module made in code takes its place, so that the test
  // sees what reaches the editor and answers for it.
  sel->TogglePropertyMode();
  EXPECT_NE(sel->GetPropertyItems()->GetModule(), nullptr);
  sel->DeletePropertyModule();
  IndexEditor editor = MakeIndexEditor(synth.get());
  sel->GetPropertyItems()->SetModule(editor.module);

  // A change refreshes the module's inputs 3 and 1 with the trigger's id.
  items->text = "a,b,c,d";
  const TriggerId id = Fire(sel, IsIn::kItems);
  EXPECT_EQ(editor.inputs->fired, (std::vector<std::pair<int, TriggerId>>{{3, id}, {1, id}}));
  // Refreshing the property items: inputs 0, 3 and 1.
  editor.inputs->fired.clear();
  sel->TriggerPropertyItems();
  EXPECT_EQ(editor.inputs->FiredInputs(), (std::vector<int>{0, 3, 1}));

  // The module reports index 3: chosen without notice, then both outputs fire with the id.
  editor.answer->number = 3;
  const size_t mark = sink->fired.size();
  sel->SetPropertyValue(500, 0);
  EXPECT_EQ(sel->GetSelectedIndex(), 3);
  EXPECT_EQ(Since(sink, mark), (std::vector<std::pair<int, TriggerId>>{{0, 500}, {1, 500}}));

  // Switching the properties panel away deletes the module; the items stay.
  sel->DeletePropertyModule();
  EXPECT_EQ(sel->GetPropertyItems()->GetModule(), nullptr);
  sel->TogglePropertyMode();
  EXPECT_FALSE(sel->IsProperty());
  EXPECT_EQ(sel->R2L_GetString(NewId(), 2), "");
}

}  // namespace
