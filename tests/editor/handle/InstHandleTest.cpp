// The component handle on a real engine: empty handles, geometry, index paths, synchronised copies,
// mouse forwarding and texts.
#include <string>

#include "catalogue/ConnectorDataType.h"
#include "codeedit/text/MultiLineStateData.h"
#include "dsp/component/InstStreamCode.h"
#include "engine/modules/SchematicContents.h"
#include "platform/base/DebugOutput.h"
#include "tests/editor/EditorTestKit.h"

namespace {

using Gdiplus::PointF;

// A handle without a component answers each query with a neutral value, such as 0, -1, null, false
// or an empty text.
TEST_F(EditorTest, EmptyHandleAnswersTheEmptyResult) {
  const CInstHandle empty;
  // Starts with an element in it, so the check for an empty path below shows that a failed
  // GetIndexPath clears what the caller passed in.
  IndexPath path{9};
  EXPECT_FALSE(empty.IsModule());
  EXPECT_EQ(empty.GetTypeId(), 0);
  EXPECT_EQ(empty.GetRect(), SIntRect{});
  EXPECT_EQ(empty.GetGridSize(), 8.0f);
  EXPECT_EQ(empty.PinAt(PointF(1, 1), 8.0f), -1);
  EXPECT_TRUE(empty.GetParent().IsEmpty());
  EXPECT_FALSE(empty.GetIndexPath(CInstHandle(root), path));
  EXPECT_TRUE(path.empty());
  EXPECT_TRUE(empty.MapToCopy(CInstHandle(root), CInstHandle(root)).IsEmpty());
  EXPECT_FALSE(empty.SendLeftDown(PointF(1, 1), 8.0f));
  EXPECT_EQ(empty.GetToolTip(), CString());
  EXPECT_EQ(empty.GetPath(), CString());
  EXPECT_EQ(empty.InsertInput(-1), nullptr);
  EXPECT_EQ(empty.RemoveOutput(-1), nullptr);
  EXPECT_EQ(empty.CreateLink(1, root, 0, true), nullptr);
  EXPECT_TRUE(empty.CollectLinks(true, true).empty());
  EXPECT_FALSE(empty.CanSyncWith(CInstHandle(root)));
  EXPECT_EQ(empty.GetSyncId(), 0);
  // These three return nothing to compare; they pass by simply running on a handle that has no
  // component.
  empty.SetGridSize(3.0f);
  empty.MoveBy(PointF(1, 1));
  empty.AssignSyncId();
  // The search stops at index 1, so an empty handle equals another empty one and differs from the
  // handle of the root.
  EXPECT_EQ(CInstHandle().FindInList({CInstHandle(root), CInstHandle()}), 1);
}

TEST_F(EditorTest, GridSizeSizesAndPins) {
  CInstHandle module(Module(root));
  // Grid sizes below 1 are raised to 1, while 13 is kept as given and not rounded to some step.
  module.SetGridSize(0.5f);
  EXPECT_EQ(module.GetGridSize(), 1.0f);
  module.SetGridSize(13.0f);
  EXPECT_EQ(module.GetGridSize(), 13.0f);
  auto* probe = Add(root, new ProbeInst(root, 4, 6));
  CInstHandle h(probe);
  EXPECT_EQ(h.GetGridSize(), 8.0f);
  // Each dimension has a minimum of 2 by itself: width 1 becomes 2 while height 7 stays. Shrinking
  // by 100 afterwards stops at 2 by 2. The probe records every size it is given, so both calls can
  // be checked.
  h.SetSize({0, 0, 1, 7});
  h.ResizeBy(PointF(-100.0f, -100.0f));
  ASSERT_EQ(probe->sizes.size(), 2u);
  EXPECT_EQ(probe->sizes[0].Width, 2.0f);
  EXPECT_EQ(probe->sizes[0].Height, 7.0f);
  EXPECT_EQ(probe->sizes[1].Width, 2.0f);
  EXPECT_EQ(probe->sizes[1].Height, 2.0f);
  // Pins: input 0 first, then output 0; an Invisible pin is never hit.
  ASSERT_EQ(h.GetPinCount(), 2);
  const Gdiplus::RectF pin = h.GetPinRect(0, 8.0f);
  const PointF inside(pin.X + 1.0f, pin.Y + 1.0f);
  EXPECT_EQ(h.PinAt(inside, 8.0f), 0);
  // Only the type of the pin changes. The same point that hit input 0 a moment ago now finds
  // neither a pin nor a connector.
  probe->GetInputs()[0]->SetDataType(CT_Invisible);
  EXPECT_EQ(h.PinAt(inside, 8.0f), -1);
  EXPECT_EQ(h.ConnectorAt(inside, 8.0f), nullptr);
}

// Every component of a three-level tree: its path leads back to it, innermost element first.
TEST_F(EditorTest, IndexPathsRoundTripThroughTheHandle) {
  // The tree holds six components: a and a value in the root, b and a value in a, and two values
  // in b.
  CInstCustom* a = Module(root);
  CInstCustom* b = Module(a);
  Value(root);
  Value(a);
  ValueInst* deep = Value(b);
  Value(b);
  InstList all;
  // Modules still to be visited. Taking one off the back and adding its module children reaches
  // all levels without recursion. The order of the result does not matter, as each component is
  // checked by itself.
  std::vector<CInstCustom*> open = {root};
  while (!open.empty()) {
    CInstCustom* m = open.back();
    open.pop_back();
    for (CInst* child : m->GetContents()->GetChildren()) {
      all.push_back(child);
      // The downcast is made only for children that report they can be opened as a module.
      if (child->CanOpenModule()) open.push_back(static_cast<CInstCustom*>(child));
    }
  }
  ASSERT_EQ(all.size(), 6u);
  for (CInst* inst : all) {
    IndexPath path;
    ASSERT_TRUE(CInstHandle(inst).GetIndexPath(CInstHandle(root), path));
    // Starts on the root with the highlight set, so the checks prove both that the handle moves to
    // the component and that a successful resolution clears the flag.
    CInstHandle found(root);
    found.highlight = true;
    ASSERT_TRUE(found.ResolveIndexPath(CInstHandle(root), path, false));
    EXPECT_EQ(found.inst, inst);
    EXPECT_FALSE(found.highlight);
  }
  IndexPath path;
  ASSERT_TRUE(CInstHandle(deep).GetIndexPath(CInstHandle(root), path));
  // deep is child 0 of b, b is child 0 of a, and a is child 0 of the root.
  EXPECT_EQ(path, (IndexPath{0, 0, 0}));
  // A failed resolution keeps the handle.
  CInstHandle kept(deep);
  // Read from the outermost element, 0 leads into a, and 7 is past its two children. The walk
  // therefore fails after one good step, and even then the handle must not be left on a.
  EXPECT_FALSE(kept.ResolveIndexPath(CInstHandle(root), IndexPath{7, 0}, false));
  EXPECT_EQ(kept.inst, deep);
}

// Two modules built alike; `change` alters the second before the comparison.
class SyncTest : public EditorTest {
 protected:
  struct Pair {
    CInstCustom* a;
    CInstCustom* b;
  };
  // Both modules hold two values linked in a circle and a nested module with one value. The order
  // of creation matters to the cases below, which address x as child 0, y as child 1 and the
  // nested module as child 2. The modules sit at different places in the root, so their own
  // position must not count in a comparison.
  Pair Build() {
    Pair p{Module(root), Module(root, 40, 10)};
    for (CInstCustom* m : {p.a, p.b}) {
      ValueInst* x = Value(m, 2, 2);
      ValueInst* y = Value(m, 10, 2);
      m->LinkChildren(x, 0, y, 0);
      m->LinkChildren(y, 0, x, 0);
      Value(Module(m, 20, 20), 1, 1);
    }
    return p;
  }
};

TEST_F(SyncTest, CanSyncWithComparesStructureNotState) {
  std::vector<std::string> trace;
  // The sink keeps a reference to the local trace, so it has to be taken out again before this
  // test returns.
  SetDebugSink([&](const std::string& t) { trace.push_back(t); });
  // Each change is applied to the second module only. A stored value is state and may differ,
  // whereas a child's position, a label at any depth and the order of the links are structure and
  // may not.
  struct Case {
    const char* what;
    void (*change)(CInstCustom* b);
    bool same;
  } cases[] = {
      {"identical", [](CInstCustom*) {}, true},
      {"a stored value", [](CInstCustom* b) { static_cast<ValueInst*>(b->GetChildAt(0))->value = 3.0f; }, true},
      {"a position", [](CInstCustom* b) { b->GetChildAt(0)->SetPosition(3, 2); }, false},
      {"a label", [](CInstCustom* b) { b->GetChildAt(1)->SetLabel("y"); }, false},
      {"a label deep down", [](CInstCustom* b) { AsModule(b->GetChildAt(2))->GetChildAt(0)->SetLabel("z"); }, false},
      {"the link order", [](CInstCustom* b) {
         // Takes the first link out and appends it again, so the same two links remain in swapped
         // order. This relies on RemoveLink leaving the link object alive, since the same pointer
         // is added back.
         CSchematicContents* c = b->GetContents();
         CLink* first = c->GetLinks()[0];
         c->RemoveLink(first);
         c->AddLink(first);
       }, false},
  };
  for (const Case& c : cases) {
    // A fresh pair for each case keeps one change from affecting the next comparison.
    Pair p = Build();
    c.change(p.b);
    EXPECT_EQ(CInstHandle(p.a).CanSyncWith(CInstHandle(p.b)), c.same) << c.what;
  }
  Pair p = Build();
  EXPECT_TRUE(CInstHandle(p.a).CanSyncWith(CInstHandle(p.a)));
  EXPECT_FALSE(CInstHandle(p.a).CanSyncWith(CInstHandle(p.a->GetChildAt(0))));
  EXPECT_FALSE(CInstHandle(p.a).CanSyncWith(CInstHandle()));
  // None of the comparisons so far wrote a trace, not even those that answered false.
  EXPECT_TRUE(trace.empty());
  // A link whose source lies outside the children: traced, and still matched as "outside".
  for (CInstCustom* m : {p.a, p.b}) m->GetContents()->GetLinks()[0]->SetSource(Value(root)->GetOutputs()[0]);
  EXPECT_TRUE(CInstHandle(p.a).CanSyncWith(CInstHandle(p.b)));
  // Two links were given an outside source, one in each module, and two identical lines are
  // expected, although the comparison as a whole answers true.
  EXPECT_EQ(trace, (std::vector<std::string>(2, "=============== CanSyncWith failed when comparing links\r\n")));
  // Without this, later debug output would be written into a vector that no longer exists.
  SetDebugSink(nullptr);
}

TEST_F(SyncTest, CodeTextsDecide) {
  Pair p{Module(root), Module(root, 40, 10)};
  CInstStreamCode* code[2];
  // Counts along with the loop, so code[0] is the component in p.a and code[1] the one in p.b.
  int k = 0;
  for (CInstCustom* m : {p.a, p.b}) {
    code[k] = Add(m, new CInstStreamCode(CInstStreamCode::kDspTypeId, engine.get(), m, 2, 2));
    ++k;
  }
  // The texts differ in a single digit. With the same text in both modules they match, and
  // replacing the text in the second alone is enough to make the comparison fail.
  CMultiLineStateData one, two;
  one.text = "streamout o;\r\no = 1;";
  two.text = "streamout o;\r\no = 2;";
  code[0]->SetStateData(&one);
  code[1]->SetStateData(&one);
  EXPECT_TRUE(CInstHandle(p.a).CanSyncWith(CInstHandle(p.b)));
  code[1]->SetStateData(&two);
  EXPECT_FALSE(CInstHandle(p.a).CanSyncWith(CInstHandle(p.b)));
}

TEST_F(SyncTest, PastedCopiesGetIdsOfTheirOwn) {
  CInstCustom* a = Module(root);
  CInstCustom* b = Module(root);
  CInstCustom* alone = Module(root);
  CInstCustom* holder = Module(root);
  CInstCustom* inside = Module(holder);
  // All but holder start with the same id, as if copied from one another.
  for (CInstCustom* m : {a, b, alone, inside}) m->SetSyncId(7);
  // Both copies are in the list, so they stay synchronised with each other under a new shared id
  // and are separated from the other modules that still carry 7.
  CInstHandle(a).RenumberPastedSyncIds({CInstHandle(a), CInstHandle(b)});
  EXPECT_NE(a->GetSyncId(), 7);
  EXPECT_GT(a->GetSyncId(), 0);
  EXPECT_EQ(a->GetSyncId(), b->GetSyncId());
  CInstHandle::RenumberPastedSyncIds({CInstHandle(alone)});
  // The inside module still has id 7 at this point, but it is not part of the list. The pasted
  // module therefore counts as the only copy, and its id is reset to 0, which means not
  // synchronised.
  EXPECT_EQ(alone->GetSyncId(), 0);
  // A module with id 7 below it keeps the pasted one synchronised.
  holder->SetSyncId(7);
  CInstHandle::RenumberPastedSyncIds({CInstHandle(holder)});
  EXPECT_GT(holder->GetSyncId(), 0);
  EXPECT_EQ(holder->GetSyncId(), inside->GetSyncId());
  // Only the first module of a list is looked into.
  CInstCustom* other = Module(root);
  ValueInst* unnamedPrimitive = Value(root);  // entries that are no modules are skipped
  // Gives other the id of holder. In the first list below a is the first module and has another
  // id, so the matching holder behind it is not considered. In the second list the primitive is
  // passed over and holder is the first module.
  other->SetSyncId(holder->GetSyncId());
  EXPECT_FALSE(CInstHandle(other).HasSyncedCopyInList({CInstHandle(a), CInstHandle(holder)}));
  EXPECT_TRUE(CInstHandle(other).HasSyncedCopyInList({CInstHandle(unnamedPrimitive), CInstHandle(holder), CInstHandle(a)}));
  // AssignSyncId fills in an id only where there is none: 5 is kept, while the 0 set on b below is
  // replaced by a positive id that differs from the one a still has.
  alone->SetSyncId(5);
  CInstHandle(alone).AssignSyncId();
  EXPECT_EQ(alone->GetSyncId(), 5);
  CInstHandle(b).SetSyncId(0);
  CInstHandle(b).AssignSyncId();
  EXPECT_GT(b->GetSyncId(), 0);
  EXPECT_NE(b->GetSyncId(), a->GetSyncId());
  // The search begins with the component itself, so inside is returned although its parent holder
  // is synchronised as well.
  EXPECT_EQ(CInstHandle(inside).FindSyncedAncestor().inst, inside);
}

TEST_F(EditorTest, MouseRecordsCarryGridUnitsDeltasAndFiles) {
  auto* probe = Add(root, new ProbeInst(root));
  const CInstHandle h(probe);
  const std::vector<CString> files = {"a.wav", "b.wav", "c.wav"};
  // In grid units this is (5, 3) at a grid size of 8 and (2.5, 1.5) at 16, so fractions must
  // survive the division.
  const PointF p(40.0f, 24.0f);
  // Pairs the expected event kind with the call that should produce it. The lambdas capture
  // nothing and so convert to plain function pointers; they share one signature, and those that
  // need no files ignore that argument.
  struct Send {
    int kind;
    bool (*send)(const CInstHandle&, PointF, float, const std::vector<CString>&);
  } sends[] = {
      {GMEK_LeftDown, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendLeftDown(q, g); }},
      {GMEK_LeftUp, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendLeftUp(q, g); }},
      {GMEK_CaptureEnd, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendCaptureEnd(q, g); }},
      {GMEK_Move, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendMove(q, g); }},
      {GMEK_CapturedMove, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendDragMove(q, g); }},
      {GMEK_RightDown, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendRightDown(q, g); }},
      {GMEK_RightUp, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendRightUp(q, g); }},
      {GMEK_LeftDoubleClick, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendLeftDoubleClick(q, g); }},
      {GMEK_RightDoubleClick, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendRightDoubleClick(q, g); }},
      {GMEK_Wheel, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendWheel(2.5f, q, g); }},
      {GMEK_CapturedWheel, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>&) { return x.SendCapturedWheel(2.5f, q, g); }},
      {GMEK_FilesDragOver, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>& f) { return x.SendFilesOver(f, q, g); }},
      {GMEK_FilesLeft, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>& f) { return x.SendDragLeave(f, q, g); }},
      {GMEK_FilesDropped, [](const CInstHandle& x, PointF q, float g, const std::vector<CString>& f) { return x.SendFilesDropped(f, q, g); }},
  };
  // The probe's answer to an event must come back as the result of the send call, so both answers
  // are tried.
  for (bool takes : {false, true}) {
    probe->takes = takes;
    for (const Send& s : sends) {
      for (float grid : {8.0f, 16.0f}) {
        probe->events.clear();
        EXPECT_EQ(s.send(h, p, grid, files), takes) << s.kind;
        // Has to be an ASSERT, because the next line reads the first element.
        ASSERT_EQ(probe->events.size(), 1u);
        const CGuiMouseEvent& e = probe->events[0];
        EXPECT_EQ(e.kind, s.kind);
        EXPECT_FLOAT_EQ(e.position.X, 40.0f / grid);
        EXPECT_FLOAT_EQ(e.position.Y, 24.0f / grid);
        EXPECT_EQ(e.gridSize, grid);
        const bool wheel = s.kind == GMEK_Wheel || s.kind == GMEK_CapturedWheel;
        EXPECT_EQ(e.wheel, wheel ? 2.5f : 0.0f) << s.kind;
        // Relies on the order of the enumeration: the three file kinds must have the highest
        // values, and a kind added after them would be expected to carry files too.
        const bool dropped = s.kind >= GMEK_FilesDragOver;
        EXPECT_EQ(e.droppedFiles.size(), dropped ? 3u : 0u) << s.kind;
      }
    }
  }
  EXPECT_EQ(files.size(), 3u);
}

TEST_F(EditorTest, LabelsPathsAndTooltips) {
  CInstCustom* synth = Module(root);
  synth->SetLabel("Synth");
  CInstCustom* filter = Module(synth);
  filter->SetLabel("Filter");
  ValueInst* cutoff = Value(filter);
  cutoff->SetLabel("Cutoff");
  // The labels from the root down are joined with backslashes. The root has no label here and
  // appears as [noname].
  EXPECT_EQ(CInstHandle(cutoff).GetPath(), CString("[noname]\\Synth\\Filter\\Cutoff"));
  ValueInst* unnamed = Value(root);
  // A component without a label adds an empty last element and not [noname], so the path ends in a
  // backslash.
  EXPECT_EQ(CInstHandle(unnamed).GetPath(), CString("[noname]\\"));
  // Module inputs name the module's pin after their label.
  CInstAllIn* in = AddInput(filter);
  in->SetLabel("Gain");
  // The input component inside filter has a counterpart pin on the outside of the module, and it
  // is that pin's name which the label shows.
  CConnectorIn* pin = filter->FindInputConnectorOfBoundary(in);
  ASSERT_NE(pin, nullptr);
  // The separator is a backslash followed by the letter n, not a line feed. The name <0> is shown
  // as empty but keeps the separator, while a really empty name drops it.
  struct Case {
    const char* name;
    const char* shown;
  } cases[] = {{"Level", "Gain\\nLevel"}, {"<0>", "Gain\\n"}, {"", "Gain"}};
  for (const Case& c : cases) {
    pin->SetName(c.name);
    EXPECT_EQ(CInstHandle(in).GetDisplayLabel(), CString(c.shown)) << c.name;
  }
  EXPECT_EQ(CInstHandle(cutoff).GetDisplayLabel(), CString("Cutoff"));
  // Tooltips of modules: the label as title, the module text while it has children.
  const CString moduleText =
      "Module component - these are built from low-level primitives and other modules. Double-click to go inside";
  EXPECT_EQ(CInstHandle(filter).GetToolTip(), "Filter\n" + moduleText);
  // Without children the type's own help stays; an error appends the warning after a line feed.
  CInstCustom* empty = Module(root);
  const CString typeHelp = empty->GetTypeHelp();
  // The line feed after the title is there only if a help text follows it.
  const CString plain = typeHelp.IsEmpty() ? empty->GetTypeName() : empty->GetTypeName() + "\n" + typeHelp;
  EXPECT_EQ(CInstHandle(empty).GetToolTip(), plain);
  empty->SetErrorInside();
  const CString warning =
      "\nWARNING: module contains one or more errors. Navigate inside and look for any Ruby components with errors, "
      "infinite loops (dotted red links) or sub modules which themselves show an error";
  // The length, counted with the leading line feed, guards this long literal against an accidental
  // edit.
  EXPECT_EQ(warning.GetLength(), 187);
  // The warning brings its own line feed. If the type has no help, a second one comes before it,
  // so an empty line separates the title from the warning.
  EXPECT_EQ(CInstHandle(empty).GetToolTip(),
            typeHelp.IsEmpty() ? empty->GetTypeName() + "\n" + warning : plain + warning);
}

}  // namespace
