// The CONTENTS record, child indices, neighbour search, navigation and the statistics walk.
#include <gtest/gtest.h>

#include "catalogue/PrimitiveFactory.h"
#include "engine/moduletypes/SaveProgress.h"
#include "tests/engine/modules/ModuleTestKit.h"

namespace {

constexpr int kBoolNot = 256;

// Makes a small child with at least one input and one output, which is enough to link children
// together. It takes its engine from the module, so a module without one gives children without
// one.
CInst* AddNot(CInstCustom* module, int x, int y) {
  return Add(module, CreatePrimitive(kBoolNot, module->GetSynth(), module, x, y));
}

// Bytes of the CONTENTS record alone.
std::vector<uint8_t> ContentsBytes(CInstCustom* module) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  module->GetContents()->Save(ar);
  // The archive is closed before the bytes are read, so that nothing it still buffers is missing
  // from the result.
  ar.Close();
  return file.Bytes();
}

TEST(SchematicContents, ChildCountWidthInTheRecord) {
  // These are the counts on either side of the change in width. Up to 254 the count fits in one
  // byte; 255 in that byte means that a 16-bit count follows, low byte first, so 255 children
  // start the record with FF FF 00.
  for (int count : {254, 255}) {
    CInstCustom module(1, nullptr, nullptr, 0, 0);
    for (int i = 0; i < count; ++i) AddNot(&module, i % 100, i / 100);
    const std::vector<uint8_t> bytes = ContentsBytes(&module);
    if (count == 254) {
      EXPECT_EQ(bytes[0], 254);
    } else {
      EXPECT_EQ(bytes[0], 255);
      EXPECT_EQ(bytes[1] | bytes[2] << 8, 255);
    }
    auto loaded = LoadBytes(SaveBytes(&module));
    EXPECT_EQ(AsModule(loaded.get())->GetContents()->GetChildCount(), count);
  }
}

TEST(SchematicContents, PurgeModeWritesEmptySlotsAndDropsTheirLinks) {
  FakeEngine engine;
  CInstCustom module(1, engine.AsSynth(), nullptr, 0, 0);
  CInst* a = AddNot(&module, 0, 0);
  CInstCustom* purgeable = AddModule(&module);
  AddInput(purgeable);
  AddOutput(purgeable);
  CInst* b = AddNot(&module, 30, 0);
  // Two of the three links touch the module that will be purged. The third, from a to b, goes past
  // it and must be the one that survives.
  Connect(&module, a->GetOutputAt(0), purgeable->GetInput(0));
  Connect(&module, purgeable->GetOutputAt(0), b->GetInput(0));
  Connect(&module, a->GetOutputAt(0), b->GetInput(0));
  const std::vector<uint8_t> normal = SaveBytes(&module);
  engine.purgeOnSave = true;
  EXPECT_EQ(SaveBytes(&module), normal);  // nothing marked: the same record
  purgeable->SetPurgeable(true);
  auto loaded = LoadBytes(SaveBytes(&module));
  CSchematicContents* contents = AsModule(loaded.get())->GetContents();
  EXPECT_EQ(contents->GetChildCount(), 2);
  ASSERT_EQ(contents->GetLinks().size(), 1u);
  // b was child 2 when saved and is child 1 after loading, because the purged module leaves no
  // child behind. The link must still find it at its new index.
  EXPECT_EQ(contents->GetLinks()[0]->GetTarget()->GetOwner(), contents->GetChildAt(1));
}

TEST(SchematicContents, RemoveAndInsertKeepIndices) {
  FakeEngine engine;
  CInstCustom module(1, engine.AsSynth(), nullptr, 0, 0);
  CInst* a = AddNot(&module, 0, 0);
  CInst* b = AddNot(&module, 10, 0);
  CInst* c = AddNot(&module, 20, 0);
  CLink* link = Connect(&module, a->GetOutputAt(0), b->GetInput(0));
  CSchematicContents* contents = module.GetContents();
  // Removing b closes the gap, so c moves from 2 to 1. The link to b leaves the list, and the
  // engine is told to forget the component.
  contents->RemoveChild(b);
  EXPECT_EQ(c->GetIndexInParent(), 1);
  EXPECT_TRUE(contents->GetLinks().empty());
  EXPECT_EQ(engine.forgotten.back(), b);
  // InsertChildAt takes the position from the child's own index, so the index has to be set first.
  // c then moves back to 2.
  b->SetIndexInParent(1);
  contents->InsertChildAt(b);
  EXPECT_EQ(contents->GetChildAt(1), b);
  EXPECT_EQ(c->GetIndexInParent(), 2);
  ASSERT_EQ(contents->GetLinks().size(), 1u);
  // The same link object returns, so pointers to it held elsewhere stay valid across an undo.
  EXPECT_EQ(contents->GetLinks()[0], link);
  // An index of -1 or past the end appends.
  contents->RemoveChild(a);
  a->SetIndexInParent(-1);
  contents->InsertChildAt(a);
  // b and c remain at 0 and 1, so an appended a lands at 2.
  EXPECT_EQ(contents->GetChildAt(2), a);
}

TEST(SchematicContents, NavigationRunsDownColumnsAndWraps) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  // The children are added out of order, so the expected result can come from their positions but
  // not from their child indices. Columns go by x, and within a column by y.
  CInst* lowLeft = AddNot(&module, 0, 10);
  CInst* topLeft = AddNot(&module, 0, 0);
  CInst* right = AddNot(&module, 30, 0);
  CSchematicContents* contents = module.GetContents();
  const InstList order = contents->BuildNavigationOrder(false);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], topLeft);
  EXPECT_EQ(order[1], lowLeft);
  EXPECT_EQ(order[2], right);
  // A null start gives the first child, and stepping past either end wraps round. A component that
  // is not a child here gives null.
  EXPECT_EQ(contents->GetNextChild(nullptr, false), topLeft);
  EXPECT_EQ(contents->GetNextChild(right, false), topLeft);
  EXPECT_EQ(contents->GetPreviousChild(topLeft, false), right);
  CInstCustom other(1, nullptr, nullptr, 0, 0);
  EXPECT_EQ(contents->GetNextChild(&other, false), nullptr);
  EXPECT_EQ(contents->GetNextChild(nullptr, true), nullptr);  // no edit boxes
}

TEST(SchematicContents, NeighbourSearchOrdersByDistance) {
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  CInst* middle = AddNot(&module, 40, 10);
  CInst* near = AddNot(&module, 30, 10);
  // far lies one row lower than middle and still counts as beside it, whereas the child at y 40
  // does not.
  CInst* far = AddNot(&module, 20, 11);
  AddNot(&module, 30, 40);  // not beside it
  InstList left;
  EXPECT_TRUE(module.GetContents()->CollectChildrenLeftOf(middle, left, 100));
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], near);
  EXPECT_EQ(left[1], far);
  InstList close;
  // near and middle both lie to the right of far, but with the last argument at 1 instead of 100
  // nothing is found.
  EXPECT_FALSE(module.GetContents()->CollectChildrenRightOf(far, close, 1));
}

TEST(SchematicContents, StatisticsAndSearches) {
  FakeEngine engine;
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  engine.root = &root;
  CInstCustom* a = AddModule(&root);
  CInstCustom* b = AddModule(a);
  AddNot(&root, 0, 0);
  CInst* deep = AddNot(b, 0, 0);
  // The link's source is created within the call, so b holds two primitives. With the one in root
  // that makes the three counted below, found by walking down through a and b.
  Connect(b, AddNot(b, 9, 0)->GetOutputAt(0), deep->GetInput(0));
  a->SetSyncId(3);
  b->SetSyncId(3);
  SchematicStatistics stats;
  root.GetContents()->CountContents(stats, true);
  EXPECT_EQ(stats.modules, 2);
  EXPECT_EQ(stats.primitives, 3);
  EXPECT_EQ(stats.links, 1);
  EXPECT_EQ(stats.syncedModules, 1);  // b is a copy of a; a holds b, so only b finds one outside itself
  InstList found;
  root.CollectChildrenOfType(found, kBoolNot);
  EXPECT_EQ(found.size(), 3u);
  EXPECT_EQ(root.FindChildByTypeRecursive(kBoolNot), deep);  // the sub-module is searched first
  // Only a and b carry sync id 3, so a count of 2 means that b counts itself too.
  EXPECT_EQ(b->CountSyncedCopies(), 2);
}

TEST(SchematicContents, LoadInstOfUnknownIdsReadsNothingMore) {
  for (uint16_t id : {uint16_t(0xFFFF), uint16_t(1200)}) {
    // The id is stored low byte first, and 0x55 follows as a marker. A position of 2 afterwards
    // shows that the id was read and the marker left alone.
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8), 0x55};
    CMemFile file(bytes.data(), bytes.size());
    CArchive ar(&file, CArchive::load);
    EXPECT_EQ(LoadInst(ar, 161, nullptr, nullptr), nullptr);
    EXPECT_EQ(ar.GetPosition(), 2u);
  }
  EXPECT_EQ(CreateDetachedPrimitive(6), nullptr);  // not a toolbox type
  // The caller owns a detached component, since no parent will delete it.
  std::unique_ptr<CInst> module(CreateDetachedPrimitive(1));
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(module->GetParent(), nullptr);
}

// A progress window whose message pump stands for the user pressing Cancel.
class CancellingView : public IProgressView {
 public:
  explicit CancellingView(CSaveProgress* progress) : m_progress(progress) {}
  void SetRange32(int32_t, int32_t) override {}
  void SetPos(int32_t) override {}
  bool PumpWaitingMessage() override {
    // Cancelling waits until one step has been counted, so the load is stopped midway and not
    // before it begins.
    if (m_progress->GetCurrent() >= 1) m_progress->Cancel();
    return false;
  }

 private:
  CSaveProgress* m_progress;
};

TEST(SchematicContents, CancelledLoadThrowsAndDiscardsTheTree) {
  FakeEngine engine;
  CInstCustom module(1, nullptr, nullptr, 0, 0);
  for (int i = 0; i < 3; ++i) AddModule(&module, i * 10, 0);
  const std::vector<uint8_t> bytes = SaveBytes(&module);
  CInstCustom root(0, engine.AsSynth(), nullptr, 0, 0);
  // The test does not set engine.progress itself. The load can learn of the cancel only if this
  // object registers with the engine when it is built.
  CSaveProgress progress(engine.AsSynth(), 10);
  CancellingView view(&progress);
  progress.AttachWindow(&view);
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  EXPECT_THROW(LoadInst(ar, 161, engine.AsSynth(), &root), CLoadCancelledException);
  EXPECT_EQ(progress.GetCurrent(), 1);  // the first child module was read, then the load stopped
  // With the flag already set a module reads nothing at all.
  CMemFile again(bytes.data(), bytes.size());
  CArchive ar2(&again, CArchive::load);
  // This time nothing is thrown: progress is still cancelled from the first load, and LoadInst
  // returns a module object with no children, which the test then owns.
  std::unique_ptr<CInst> loaded(LoadInst(ar2, 161, engine.AsSynth(), &root));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(AsModule(loaded.get())->GetContents()->GetChildCount(), 0);
}

}  // namespace
