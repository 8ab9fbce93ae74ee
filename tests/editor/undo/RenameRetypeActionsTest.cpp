// Renaming components and changing connector types as undoable actions: the saved bytes after
// the action, the bytes from before after its undo and those of the action after its redo; a
// wireless primitive's partners follow its new label or type and come back on undo, and the
// view's wireless defaults follow and come back too.
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/ConnectorDataType.h"
#include "editor/undo/ComponentActions.h"
#include "editor/undo/ComponentRename.h"
#include "editor/undo/ConnectorTypeChange.h"
#include "editor/undo/UndoStack.h"
#include "engine/modules/InstWirelessIn.h"
#include "engine/modules/InstWirelessOut.h"
#include "engine/modules/SchematicContents.h"
#include "tests/editor/view/ViewTestKit.h"

namespace {

// Checks rename and retype actions on a small wired schematic that Build makes afresh. Execute
// runs an action through the undo stack together with its follow-up hooks, and RoundTrip compares
// the root's saved bytes across undo and redo. The remaining tests look at what bytes alone do not
// tell: which receivers and sources are paired, which defaults the view offers, how synchronised
// copies move in one step and when stream code must be rebuilt. The stack owns the actions pushed
// on it, so it has to be cleared before the components they refer to go away.
class RenameRetypeTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    Build();
  }
  void TearDown() override {
    // Clearing deletes the held actions while the view and components they point to still exist;
    // the base teardown comes after.
    stack.Clear();
    ViewTest::TearDown();
  }
  // A value feeds wireless output "a" (Float) in the root; module m holds receivers "a" and "b",
  // each feeding a value; module n holds another output "b". Root shown.
  void Build() {
    // Fills the component fields from the current engine and root, so both must be set before the
    // call. A second call overwrites the pointers from the first.
    source = Value(root, 2, 2);
    out = Add(root, new CInstWirelessOut(401, engine.get(), root, 12, 2));
    out->SetLabel("a");
    out->SetInputDataType(0, CT_Float);
    root->LinkChildren(source, 0, out, 0);
    m = Module(root, 2, 20);
    inA = In(m, "a", 1);
    inB = In(m, "b", 10);
    sinkA = Value(m, 8, 1);
    sinkB = Value(m, 8, 10);
    m->LinkChildren(inA, 0, sinkA, 0);
    m->LinkChildren(inB, 0, sinkB, 0);
    // Pairing waits until every label and type is set. inA shares both "a" and Float with the
    // output and becomes its receiver; inB has the type but not the label, so it starts without a
    // source.
    engine->UpdateWirelessReceivers();
    Show(root);
  }
  // Makes a Float receiver but does not pair it: the caller runs UpdateWirelessReceivers once its
  // setup is complete.
  CInstWirelessIn* In(CInstCustom* module, const char* label, int y) {
    auto* in = Add(module, new CInstWirelessIn(402, engine.get(), module, 1, y));
    in->SetLabel(label);
    in->SetOutputDataType(0, CT_Float);
    return in;
  }
  // Pushes the action and runs what the editor runs after it, as the calling order does.
  void Execute(CAction* action) {
    // Push takes ownership and runs Do, but not AfterDoUndo, which the stack calls by itself only
    // when it undoes or redoes. The hooks are therefore called here, with the redone and undone
    // flags false to mark a first run.
    stack.Push(action);
    action->AfterDoUndo(true, false, false);
    action->Refresh(true, false, false);
  }
  // Executes, undoes and redoes, checking the root's bytes at each point.
  void RoundTrip(CAction* action) {
    // Needs an empty stack, or the unmodified check after the undo would fail. The action is left
    // done and on the stack.
    const std::vector<uint8_t> before = SaveBytes(root);
    Execute(action);
    const std::vector<uint8_t> done = SaveBytes(root);
    // An action without any effect would pass all the undo comparisons below, so a visible change
    // is demanded first.
    EXPECT_NE(done, before);
    EXPECT_TRUE(stack.IsModified());
    stack.Undo();
    EXPECT_EQ(SaveBytes(root), before) << "undo";
    EXPECT_FALSE(stack.IsModified());
    stack.Redo();
    EXPECT_EQ(SaveBytes(root), done) << "redo";
    // The second round catches an action whose first undo or redo used up or altered what it had
    // recorded.
    stack.Undo();
    EXPECT_EQ(SaveBytes(root), before) << "second undo";
    stack.Redo();
    EXPECT_EQ(SaveBytes(root), done) << "second redo";
  }
  std::vector<CInstWirelessIn*> Receivers() const { return out->GetReceivers(); }
  CUndoStack stack{nullptr};
  ValueInst *source = nullptr, *sinkA = nullptr, *sinkB = nullptr;
  CInstWirelessOut* out = nullptr;
  CInstWirelessIn *inA = nullptr, *inB = nullptr;
  CInstCustom* m = nullptr;
};

TEST_F(RenameRetypeTest, ActionsRoundTripToTheSameBytes) {
  // The lambdas capture by reference and run after Build has refilled the fields, so each action
  // gets the components of its own row and not those present when the table was made.
  const std::vector<std::pair<const char*, std::function<CAction*()>>> rows = {
      {"rename a value", [&] { return new CActionRenameComponent(&view, CInstHandle(source), "Level"); }},
      {"rename a module", [&] { return new CActionRenameComponent(&view, CInstHandle(m), "Voices"); }},
      {"rename the wireless output to the other key",
       [&] { return new CActionRenameComponent(&view, CInstHandle(out), "b"); }},
      {"rename the wireless output to a key nobody has",
       [&] { return new CActionRenameComponent(&view, CInstHandle(out), "zz"); }},
      {"rename a receiver away from its source",
       [&] { return new CActionRenameComponent(&view, CInstHandle(inA), "c"); }},
      {"rename a receiver to the source's key",
       [&] { return new CActionRenameComponent(&view, CInstHandle(inB), "a"); }},
      {"retype the wireless output", [&] { return new CActionChangeConnectorType(&view, CInstHandle(out), 0, CT_Int); }},
      {"retype a receiver", [&] { return new CActionChangeConnectorType(&view, CInstHandle(inA), 0, CT_String); }},
  };
  for (const auto& [name, make] : rows) {
    SCOPED_TRACE(name);
    // The previous row's action is still on the stack and refers to the old engine's components,
    // so it is deleted before that engine is replaced.
    stack.Clear();
    // Replacing the engine leaves root, the view and the component fields pointing into the old
    // one. Root and view are set anew before Build, which uses them to refill the rest.
    engine = std::make_unique<CSynth>();
    root = engine->GetRootModule();
    view.SetEngine(engine.get());
    Build();
    RoundTrip(make());
  }
}

// Going from "a" to "b" swaps the partner from inA to inB. Both ends are checked, the output's
// receivers and the inputs' sources, since each side keeps its own list. No pairing call is made
// here, so the action's run has to bring the change about.
TEST_F(RenameRetypeTest, ARenamedWirelessOutputLeavesItsReceiversAndUndoBringsThemBack) {
  ASSERT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inA}));
  const int firedBefore = sinkA->triggers;
  Execute(new CActionRenameComponent(&view, CInstHandle(out), "b"));
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inB}));
  EXPECT_TRUE(inA->GetSources().empty());
  EXPECT_EQ(inB->GetSources(), (std::vector<CInstWirelessOut*>{out}));
  // The receiver it left passes on that its source went.
  EXPECT_GT(sinkA->triggers, firedBefore);
  stack.Undo();
  EXPECT_EQ(std::string(out->GetLabel()), "a");
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inA}));
  EXPECT_TRUE(inB->GetSources().empty());
  stack.Redo();
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inB}));
}

TEST_F(RenameRetypeTest, ARenamedReceiverChangesSourcesAndUndoPutsThemBack) {
  Execute(new CActionRenameComponent(&view, CInstHandle(inB), "a"));
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inA, inB}));
  EXPECT_EQ(inB->GetSources(), (std::vector<CInstWirelessOut*>{out}));
  Execute(new CActionRenameComponent(&view, CInstHandle(inA), "c"));
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inB}));
  EXPECT_TRUE(inA->GetSources().empty());
  // The lists are compared in order: inA must return to its place before inB, not be appended
  // after it.
  stack.Undo();
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inA, inB}));
  stack.Undo();
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inA}));
  EXPECT_TRUE(inB->GetSources().empty());
}

TEST_F(RenameRetypeTest, ARetypedWirelessOutputLeavesItsReceiversAndUndoBringsThemBack) {
  // The second receiver has the same label "a" but type Int, so the type alone decides which of
  // the two is paired with the output.
  auto* intIn = In(m, "a", 20);
  intIn->SetOutputDataType(0, CT_Int);
  engine->UpdateWirelessReceivers();
  ASSERT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inA}));
  Execute(new CActionChangeConnectorType(&view, CInstHandle(out), 0, CT_Int));
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{intIn}));
  EXPECT_TRUE(inA->GetSources().empty());
  stack.Undo();
  EXPECT_EQ(out->GetInputs()[0]->GetDataType(), CT_Float);
  EXPECT_EQ(Receivers(), (std::vector<CInstWirelessIn*>{inA}));
  EXPECT_TRUE(intIn->GetSources().empty());
}

TEST_F(RenameRetypeTest, TheViewsWirelessDefaultsFollowAndComeBack) {
  // Fresh, a view offers an empty label and the Template type.
  CSchematicView fresh(nullptr);
  EXPECT_EQ(std::string(fresh.GetLastWirelessLabel()), "");
  EXPECT_EQ(fresh.GetLastWirelessType(), CT_Template);

  // A row gives the defaults expected after its action; "prev" and CT_Boolean stand for a default
  // left as it was.
  struct Row {
    const char* name;
    std::function<CAction*()> make;
    const char* labelAfter;
    int typeAfter;
  };
  // Renaming a wireless primitive moves the label default and leaves the type, retyping does the
  // reverse, and a plain value touches neither.
  const Row rows[] = {
      {"rename a wireless output", [&] { return new CActionRenameComponent(&view, CInstHandle(out), "b"); }, "b",
       CT_Boolean},
      {"rename a wireless input", [&] { return new CActionRenameComponent(&view, CInstHandle(inA), "q"); }, "q",
       CT_Boolean},
      {"retype a wireless output", [&] { return new CActionChangeConnectorType(&view, CInstHandle(out), 0, CT_Int); },
       "prev", CT_Int},
      {"rename a value", [&] { return new CActionRenameComponent(&view, CInstHandle(source), "v"); }, "prev", CT_Boolean},
      {"retype a value", [&] { return new CActionChangeConnectorType(&view, CInstHandle(source), 0, CT_Int); },
       "prev", CT_Boolean},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Set before the action is made, so these are the values it finds and must restore. They
    // differ from every label and type in the rows, which makes an unwanted change or a wrong
    // restore show.
    view.SetLastWirelessLabel("prev");
    view.SetLastWirelessType(CT_Boolean);
    CAction* action = row.make();
    // Between the action's making and its undo the defaults move on; the undo restores those the
    // action saw.
    Execute(action);
    EXPECT_EQ(std::string(view.GetLastWirelessLabel()), row.labelAfter);
    EXPECT_EQ(view.GetLastWirelessType(), row.typeAfter);
    stack.Undo();
    EXPECT_EQ(std::string(view.GetLastWirelessLabel()), "prev");
    EXPECT_EQ(view.GetLastWirelessType(), CT_Boolean);
    // The undo has already put the schematic back, so the next row can use the same components
    // without another Build.
    stack.Clear();
  }
}

TEST_F(RenameRetypeTest, SynchronisedCopiesChangeInOneStep) {
  // Two copies, each with a wireless output "k" feeding an input in a sub-module.
  CInstCustom* copies[2];
  CInstWirelessOut* outs[2];
  CInstWirelessIn* ins[2];
  // Each output reaches the input in its own copy's sub-module. Using the label "k" in both copies
  // also shows that pairing stays within a copy, as the receivers checked after the undo confirm.
  for (int k = 0; k < 2; ++k) {
    copies[k] = Module(root, 40, 2 + 20 * k);
    outs[k] = Add(copies[k], new CInstWirelessOut(401, engine.get(), copies[k], 1, 1));
    outs[k]->SetLabel("k");
    outs[k]->SetInputDataType(0, CT_Float);
    ins[k] = In(Module(copies[k], 10, 1), "k", 1);
    copies[k]->SetSyncId(4);
  }
  engine->UpdateWirelessReceivers();
  Show(copies[0]);
  const std::vector<uint8_t> before = SaveBytes(root);
  const std::vector<std::pair<const char*, std::function<CAction*()>>> rows = {
      {"rename", [&] { return new CActionRenameComponent(&view, CInstHandle(outs[0]), "j"); }},
      {"retype", [&] { return new CActionChangeConnectorType(&view, CInstHandle(outs[0]), 0, CT_Int); }},
  };
  for (const auto& [name, make] : rows) {
    SCOPED_TRACE(name);
    CAction* action = make();
    // Clones are made before the action runs, while the copies still match. With two copies there
    // is one clone, and its grouping flag ties it to the original so that both undo as one step.
    std::vector<CAction*> clones = view.CloneActionForSyncCopies(action, CInstHandle(copies[0]));
    ASSERT_EQ(clones.size(), 1u);
    EXPECT_TRUE(clones[0]->IsGroupedWithPrevious());
    Execute(action);
    for (CAction* clone : clones) Execute(clone);
    // Both copies lost their receiver.
    EXPECT_TRUE(outs[0]->GetReceivers().empty());
    EXPECT_TRUE(outs[1]->GetReceivers().empty());
    EXPECT_EQ(outs[1]->GetLabel(), outs[0]->GetLabel());
    EXPECT_EQ(outs[1]->GetInputs()[0]->GetDataType(), outs[0]->GetInputs()[0]->GetDataType());
    const std::vector<uint8_t> done = SaveBytes(root);
    EXPECT_EQ(stack.Undo().actions, 2);
    EXPECT_EQ(SaveBytes(root), before);
    EXPECT_EQ(outs[1]->GetReceivers(), (std::vector<CInstWirelessIn*>{ins[1]}));
    EXPECT_EQ(stack.Redo().actions, 2);
    EXPECT_EQ(SaveBytes(root), done);
    // Leaves the starting state for the next row, which compares against the same bytes taken
    // before the loop.
    stack.Undo();
    stack.Clear();
  }
}

// A rebuild is expected when either the old or the new type is Poly, Mono or Bus: Bus to Float
// needs one just as Float to Poly does, while Float to Int does not.
TEST_F(RenameRetypeTest, StreamCodeIsRebuiltOnlyWhenAStreamTypeOrBusTakesPart) {
  struct Row {
    int from, to;
    bool recompile;
  } rows[] = {{CT_Float, CT_Poly, true}, {CT_Float, CT_Int, false}, {CT_Bus, CT_Float, true},
              {CT_Mono, CT_Float, true}, {CT_String, CT_Bus, true}, {CT_Int, CT_Trigger, false}};
  for (const Row& row : rows) {
    // The action is given just the new type, so the old one has to be on the pin beforehand. The
    // action is asked and dropped without being run.
    out->SetInputDataType(0, row.from);
    CActionChangeConnectorType action(&view, CInstHandle(out), 0, row.to);
    EXPECT_EQ(action.NeedsStreamRecompile(), row.recompile) << row.from << " -> " << row.to;
  }
  // Renaming never asks for it.
  EXPECT_FALSE(CActionRenameComponent(&view, CInstHandle(out), "x").NeedsStreamRecompile());
}

TEST_F(RenameRetypeTest, WithoutAComponentNothingChanges) {
  const std::vector<uint8_t> before = SaveBytes(root);
  // Actions without a target still go on the stack and through the hooks, so running and undoing
  // must both cope with an empty handle. A value has one input and one output, which puts pin 7
  // out of range.
  Execute(new CActionRenameComponent(&view, CInstHandle(), "x"));
  Execute(new CActionChangeConnectorType(&view, CInstHandle(), 0, CT_Int));
  Execute(new CActionChangeConnectorType(&view, CInstHandle(source), 7, CT_Int));  // no such pin
  EXPECT_EQ(SaveBytes(root), before);
  // None of the three is grouped, so each takes an undo of its own.
  stack.Undo();
  stack.Undo();
  stack.Undo();
  EXPECT_EQ(SaveBytes(root), before);
}

// Seeded random renames and retypes of wireless primitives among deletes, drops, undos and redos
// in one of two synchronised copies: the copy follows, undoing everything gives the bytes from
// before, and under a memory checker nothing the relinks hold is used after it is freed.
TEST_F(RenameRetypeTest, RandomRunsUndoToTheStartingBytes) {
  CInstCustom* copies[2];
  for (int k = 0; k < 2; ++k) {
    copies[k] = Module(root, 40, 2 + 20 * k);
    CInstCustom* inner = Module(copies[k], 30, 1);
    // Outputs are labelled b, a, b, a and the inner inputs a, b, a, b, so each label has two
    // outputs and two reachable receivers. Relinking thus has to handle several partners on both
    // sides.
    for (int i = 0; i < 4; ++i) {
      auto* o = Add(copies[k], new CInstWirelessOut(401, engine.get(), copies[k], 1, 1 + 4 * i));
      o->SetLabel(i % 2 ? "a" : "b");
      o->SetInputDataType(0, CT_Float);
      copies[k]->LinkChildren(Value(copies[k], 10, 1 + 4 * i), 0, o, 0);
      In(inner, i % 2 ? "b" : "a", 1 + 4 * i);
      In(copies[k], "a", 40 + 4 * i);  // beside the outputs: out of their reach
    }
    copies[k]->SetSyncId(3);
  }
  engine->UpdateWirelessReceivers();
  Show(copies[0]);
  // Nothing carries "c" at first, so a rename to it drops the partners until another component
  // gets the same label.
  const char* labels[] = {"a", "b", "c"};
  const int types[] = {CT_Float, CT_Int, CT_String};
  // The generator's sequence is fixed by the standard and is reduced with a plain remainder, so a
  // failing step number can be reproduced.
  std::mt19937 rng(11);
  const std::vector<uint8_t> start = SaveBytes(root);
  // Takes the clones before the original changes anything, then pushes them right behind it so
  // that their grouping joins them to it.
  auto execute = [&](CAction* action) {
    std::vector<CAction*> clones = view.CloneActionForSyncCopies(action, CInstHandle(copies[0]));
    Execute(action);
    for (CAction* clone : clones) Execute(clone);
  };
  for (int n = 0; n < 1500; ++n) {
    const std::vector<CInst*>& children = copies[0]->GetContents()->GetChildren();
    // Any child may be picked, including values and the inner module, so actions also meet
    // components that are not wireless. With no children the handle is empty; renames and retypes
    // accept that, while the delete below skips it.
    const CInstHandle some(children.empty() ? nullptr : children[rng() % children.size()]);
    switch (rng() % 7) {
      case 0:
      case 1:
        execute(new CActionRenameComponent(&view, some, labels[rng() % 3]));
        break;
      case 2:
        execute(new CActionChangeConnectorType(&view, some, 0, types[rng() % 3]));
        break;
      case 3:
        if (some.IsEmpty()) break;
        // The delete action takes its targets from the view's selection, so the picked component
        // must be selected before the action is made.
        view.SelectHandles({some});
        execute(new CActionDeleteSelected(&view));
        break;
      case 4: {
        // The output is already a child of the first copy when the drop action receives it. The
        // clone has to supply its counterpart in the second copy, or the child counts would
        // differ.
        auto* o = Add(copies[0], new CInstWirelessOut(401, engine.get(), copies[0], 20, 20));
        o->SetLabel(labels[rng() % 3]);
        execute(new CActionDropItems(&view, 0, 0, {CInstHandle(o)}));
        break;
      }
      case 5:
        stack.Undo();
        break;
      default:
        stack.Redo();
        break;
    }
    // A child count is cheap enough for each step and names the first one where the copies part;
    // the full bytes are compared once at the end.
    ASSERT_EQ(copies[0]->GetChildCount(), copies[1]->GetChildCount()) << "step " << n;
  }
  // Undo reports zero actions once nothing is left, which ends the loop.
  while (stack.Undo().actions > 0) {
  }
  EXPECT_EQ(SaveBytes(root), start);
  EXPECT_FALSE(stack.IsModified());
}

}  // namespace
