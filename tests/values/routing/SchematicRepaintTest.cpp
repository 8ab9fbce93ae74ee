// Selectors repaint themselves in the schematic window when their choice moves, and only while the
// window shows their module.
#include "engine/moduletypes/SchematicWindow.h"
#include "tests/values/ValuesTestKit.h"
#include "values/routing/InstIndexSelector.h"
#include "values/routing/InstSelector.h"

namespace {

// The synth is given a window that draws nothing and only notes which instances ask for a repaint,
// keeping whole and partial requests in separate lists. Each test links probes, empties a list,
// changes a probe's value and fires an input, then compares the list with the requests expected.
class RecordingWindow : public ISchematicWindow {
 public:
  ISchematicControlParent* GetControlParent() override { return nullptr; }
  CRect GetClientRect() override { return CRect(0, 0, 400, 300); }
  void RedrawRect(const CRect&) override {}
  void RepaintInstance(CInst* inst) override { whole.push_back(inst); }
  void RepaintInstanceRect(CInst* inst, const CRect&) override { rows.push_back(inst); }
  std::vector<CInst*> whole;
  std::vector<CInst*> rows;
};

class SchematicRepaintTest : public ValuesTest {
 protected:
  SchematicRepaintTest() {
    synth->SetSchematicWindow(&window);
    synth->SetCurrentModule(root);
  }
  // The window member is destroyed before the base part of the fixture, so the synth must let go
  // of its pointer first.
  ~SchematicRepaintTest() override { synth->SetSchematicWindow(nullptr); }
  RecordingWindow window;
};

TEST_F(SchematicRepaintTest, SelectorRepaintsWhenItsIndexMoves) {
  CInst* selector = Make<CInstSelector>(137);
  ASSERT_NE(selector, nullptr);
  Probe* index = FeedInt(selector, 0, 0);
  FeedFloat(selector, 1, 1.0f);
  FeedFloat(selector, 2, 2.0f);
  // Requests made while linking must not count in the exact comparison below.
  window.whole.clear();
  index->number = 1;
  Fire(selector, 0);
  EXPECT_EQ(window.whole, std::vector<CInst*>{selector});
  Fire(selector, 0);  // unchanged: no repaint
  EXPECT_EQ(window.whole.size(), 1u);
  synth->SetCurrentModule(nullptr);  // the window shows another module
  // The index does move, from 1 to 0, so only the module change can explain a count still at 1.
  index->number = 0;
  Fire(selector, 0);
  EXPECT_EQ(window.whole.size(), 1u);
}

TEST_F(SchematicRepaintTest, IndexSelectorRepaintsItsRowsOnAChoiceByText) {
  auto* sel = Make<CInstIndexSelector>(CInstIndexSelector::kTypeId);
  FeedString(sel, IndexSelectorPins::In::kItems, "a,b,c");
  Probe* choose = FeedString(sel, IndexSelectorPins::In::kChoose, "");
  window.rows.clear();
  choose->text = "b";
  Fire(sel, IndexSelectorPins::In::kChoose);
  // A whole repaint would land in the other list and fail here.
  EXPECT_EQ(window.rows, std::vector<CInst*>{sel});
  choose->text = "c";
  Fire(sel, IndexSelectorPins::In::kItems);  // a change from input 0 repaints nothing
  EXPECT_EQ(window.rows.size(), 1u);
}

}  // namespace
