// Saved state of the wireless primitives, stored receiver paths, resolving after a load and
// damaged records.
#include "catalogue/PrimitiveFactory.h"
#include "engine/modules/IndexPath.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/engine/modules/wireless/WirelessTestKit.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Little-endian record bytes.
class Bytes {
 public:
  Bytes& u8(uint8_t v) { m_bytes.push_back(v); return *this; }
  Bytes& i16(int16_t v) { return Raw(&v, 2); }
  Bytes& i32(int32_t v) { return Raw(&v, 4); }
  const std::vector<uint8_t>& Get() const { return m_bytes; }

 private:
  // The value is copied as it lies in memory, so the records come out little-endian on a
  // little-endian host.
  Bytes& Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    m_bytes.insert(m_bytes.end(), b, b + n);
    return *this;
  }
  std::vector<uint8_t> m_bytes;
};

// Index paths of an output's receivers from its scope module, in list order.
std::vector<std::vector<int32_t>> ReceiverPaths(CInstWirelessOut* out) {
  // Index paths, unlike pointers, can be compared between a tree and its loaded copy, whose
  // components are different objects.
  std::vector<std::vector<int32_t>> paths;
  for (CInstWirelessIn* in : out->GetReceivers()) {
    std::vector<int32_t> path;
    GetIndexPath(out->GetScopeModule(), in, path);
    paths.push_back(path);
  }
  return paths;
}

class Store : public WirelessTest {
 protected:
  // Sets neither label nor data type, unlike AddOut of the fixture, so the test decides what comes
  // from a loaded record.
  CInstWirelessOut* NewOut(CInstCustom* module, int typeId = 401) {
    return Add(module, new CInstWirelessOut(typeId, module->GetSynth(), module, 0, 0));
  }
  CInstWirelessIn* NewIn(CInstCustom* module, int typeId = 402) {
    return Add(module, new CInstWirelessIn(typeId, module->GetSynth(), module, 0, 0));
  }
};

TEST_F(Store, SaveLoadBringsTheSameLinksBackAndSavesTheSameBytes) {
  CInstCustom* top = AddModule(root);
  CInstWirelessOut* view = AddOut(top, "panel", CT_View);
  CInstWirelessOut* value = AddOut(top, "level");
  CInstCustom* a = AddModule(top);
  CInstCustom* b = AddModule(top);
  CInstWirelessIn* va = AddIn(a, "panel", CT_View);
  CInstWirelessIn* vb = AddIn(AddModule(b), "panel", CT_View);
  AddIn(b, "level");
  AddIn(a, "level");
  AddOut(b, "level", CT_Float, 419);
  // The lower order comes first in the receiver list: vb with 3 goes before va with 7.
  va->SetOrder(7);
  vb->SetOrder(3);
  UpdateAll();
  ASSERT_THAT(Receivers(view), ElementsAre(vb, va));  // View order, not search order
  const auto viewPaths = ReceiverPaths(view);
  const auto valuePaths = ReceiverPaths(value);
  const std::vector<uint8_t> saved = SaveBytes(top);

  // Declared before otherRoot and therefore destroyed after it, since the loaded tree works on
  // this engine until it is gone.
  WirelessFakeEngine other;
  CInstCustom otherRoot(0, other.AsSynth(), nullptr, 10, 10);
  other.root = &otherRoot;
  // While this is set, input orders load unchanged. With it off, 7 and 3 would come back as 10007
  // and 10003, and the second save would differ from the first.
  other.collectingRelinks = true;
  std::unique_ptr<CInst> loaded = LoadBytes(saved, 161, other.AsSynth(), &otherRoot);
  other.collectingRelinks = false;
  ASSERT_TRUE(loaded);
  // release() ends the unique_ptr's ownership, because the module lives on in otherRoot's
  // contents.
  auto* copy = AsModule(loaded.release());
  otherRoot.GetContents()->AddChild(copy);
  // The third output is the one with id 419. Loading has entered them in the new engine's list,
  // which the resolving below walks.
  ASSERT_EQ(other.outputs.size(), 3u);
  // Loading only keeps the paths. They become links here, after the receivers they lead to exist.
  ResolveAllWirelessPaths(other.outputs);
  // The child order survives the load, so the index in the original module finds the counterpart
  // in the copy.
  auto* copyView = static_cast<CInstWirelessOut*>(copy->GetContents()->GetChildAt(view->GetIndexInParent()));
  auto* copyValue = static_cast<CInstWirelessOut*>(copy->GetContents()->GetChildAt(value->GetIndexInParent()));
  EXPECT_EQ(ReceiverPaths(copyView), viewPaths);
  EXPECT_EQ(ReceiverPaths(copyValue), valuePaths);
  // A link is held on both sides, so the inputs must name the copied output as their one source.
  for (CInstWirelessIn* in : copyView->GetReceivers()) EXPECT_THAT(in->GetSources(), ElementsAre(copyView));
  EXPECT_EQ(SaveBytes(copy), saved);
}

TEST_F(Store, OutputStateHoldsTypeFlagsAndReceiverPaths) {
  CInstWirelessOut* out = AddOut(root, "k", CT_Stream);
  CInstCustom* m = AddModule(root);
  AddModule(m);
  CInstWirelessIn* in = AddIn(AddModule(m), "k", CT_Stream);
  UpdateAll();
  ASSERT_THAT(Receivers(out), ElementsAre(in));
  const int32_t mIndex = m->GetIndexInParent();
  // In order: key type, flags, one receiver, path length 3, then the indexes from the innermost
  // outwards. The input is child 0 of its module, that module is child 1 of m, and m is child
  // mIndex of the root.
  EXPECT_EQ(StateBytes(out), Bytes().i32(CT_Stream).u8(3).i32(1).i32(3).i32(0).i32(1).i32(mIndex).Get());
  // An input stores its type in one byte where the output takes four. 20000 is the order of an
  // input that was given none.
  EXPECT_EQ(StateBytes(in), Bytes().u8(CT_Stream).u8(3).i16(20000).Get());
}

TEST_F(Store, ResolvingTakesTheStoredReceiversEvenAgainstTheKey) {
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* stored = AddIn(m, "k");
  CInstWirelessIn* byKey = AddIn(m, "k");
  CInstWirelessOut* out = NewOut(root);
  out->SetLabel("k");
  // The one path has two steps and leads to child 0 of m. A search by key would take byKey as
  // well, since both inputs carry label "k" and type Float.
  LoadStateBytes(out, Bytes().i32(CT_Float).u8(1).i32(1).i32(2).i32(m->GetIndexInParent()).i32(0).Get(), 161);
  ASSERT_TRUE(out->HasStoredPaths());
  out->ResolveStoredPaths();
  // Resolving uses the stored paths up, so later updates go by key.
  EXPECT_FALSE(out->HasStoredPaths());
  EXPECT_THAT(Receivers(out), ElementsAre(stored));
  EXPECT_THAT(byKey->GetSources(), IsEmpty());
}

TEST_F(Store, PathToADeletedSlotRecomputesByKeyWithoutMessage) {
  MessageBoxRecorder boxes;
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* in = AddIn(m, "k");
  CInstWirelessOut* out = NewOut(root);
  out->SetLabel("k");
  // Neither the root nor m has a child 9, so the path ends nowhere and the output falls back to
  // the search by key.
  LoadStateBytes(out, Bytes().i32(CT_Float).u8(1).i32(1).i32(2).i32(m->GetIndexInParent()).i32(9).Get(), 161);
  out->ResolveStoredPaths();
  EXPECT_THAT(Receivers(out), ElementsAre(in));
  EXPECT_THAT(boxes.Boxes(), IsEmpty());
}

TEST_F(Store, PathToAnotherComponentIsReportedInTheEditorOnly) {
  const ERunMode savedMode = RunMode;
  for (ERunMode mode : {ERunMode::Editor, ERunMode::Vst2Plugin}) {
    SCOPED_TRACE(static_cast<int>(mode));
    SetRunMode(mode);
    MessageBoxRecorder boxes;
    CInstCustom* m = AddModule(root);
    // What the first round built stays in the root. With one label for both rounds, the second
    // output would also match the first round's input.
    const char* label = mode == ERunMode::Editor ? "editor" : "plug-in";
    // The input sits one level deeper, so child 0 of m is a module and not the input itself.
    CInstWirelessIn* in = AddIn(AddModule(m), label);
    CInstWirelessOut* out = NewOut(root);
    out->SetLabel(label);
    const int32_t mi = m->GetIndexInParent();
    LoadStateBytes(out, Bytes().i32(CT_Float).u8(1).i32(1).i32(2).i32(mi).i32(0).Get(), 161);
    out->ResolveStoredPaths();
    EXPECT_THAT(Receivers(out), ElementsAre(in));  // recomputed by key
    if (mode == ERunMode::Editor) {
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      CString expected;
      // The type in the message is the id of the component found at the path, here that of a
      // module.
      expected.Format("Error: loading wireless - found non wireless in (Type: 1, Path: %d/0)", mi);
      EXPECT_EQ(boxes.Boxes()[0].text, std::string(expected));
      EXPECT_EQ(boxes.Boxes()[0].type, static_cast<unsigned>(MB_OK));
    } else {
      EXPECT_THAT(boxes.Boxes(), IsEmpty());
    }
  }
  // The run mode outlives the test, so the mode found at the start is put back for the tests that
  // follow.
  SetRunMode(savedMode);
}

TEST_F(Store, StandInWithTheInputsIdIsNoWirelessInput) {
  const ERunMode savedMode = RunMode;
  SetRunMode(ERunMode::Editor);
  MessageBoxRecorder boxes;
  // The probe carries the input's type id but is of another class, so an id comparison alone would
  // take it for an input.
  auto* standIn = Add(root, new Probe(root, 402));
  ASSERT_EQ(standIn->GetTypeId(), 402);
  CInstWirelessOut* out = NewOut(root);
  LoadStateBytes(out, Bytes().i32(CT_Float).u8(1).i32(1).i32(1).i32(standIn->GetIndexInParent()).Get(), 161);
  out->ResolveStoredPaths();
  // The fallback by key finds nothing either, because the tree holds no wireless input.
  EXPECT_THAT(Receivers(out), IsEmpty());
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Error: loading wireless - found non wireless in (Type: 402, Path: 0)");
  SetRunMode(savedMode);
}

TEST_F(Store, FilesBeforeVersion101HoldNoPaths) {
  CInstCustom* m = AddModule(root);
  CInstWirelessIn* in = AddIn(m, "k");
  CInstWirelessOut* out = NewOut(root);
  out->SetLabel("k");
  // The record ends after the flags: at version 59 no receiver count is expected, and reading one
  // would run past the data.
  LoadStateBytes(out, Bytes().i32(26).u8(7).Get(), 59);
  EXPECT_EQ(out->GetKeyType(), CT_Poly);  // legacy Poly id
  EXPECT_EQ(out->GetFlags(), 1);          // reduced before version 60
  EXPECT_FALSE(out->HasStoredPaths());
  // The input's key is "k" with type Float, so the loaded Poly must be replaced before a search by
  // key can match.
  out->SetInputDataType(0, CT_Float);
  // Without stored paths the call still links, by searching for the key.
  out->ResolveStoredPaths();
  EXPECT_THAT(Receivers(out), ElementsAre(in));
}

TEST_F(Store, StoredCountsAndLengthsBeyondTheDataAreCorrupt) {
  CInstWirelessOut* out = NewOut(root);
  // The first record promises 0x7FFFFFFF paths and holds none. The second gives a path length of
  // 0x40000000, which times 4 bytes is 2^32 and would wrap to 0 in 32 bits. The third holds one
  // full path, then a length of 3 with no indexes behind it.
  const std::vector<std::vector<uint8_t>> damaged = {
      Bytes().i32(CT_Float).u8(1).i32(0x7FFFFFFF).Get(),
      Bytes().i32(CT_Float).u8(1).i32(1).i32(0x40000000).i32(0).Get(),
      Bytes().i32(CT_Float).u8(1).i32(2).i32(1).i32(0).i32(3).Get(),
  };
  for (const auto& bytes : damaged) {
    try {
      LoadStateBytes(out, bytes, 161);
      // Reached only when the load did not throw, which would otherwise pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const CTextException& e) {
      EXPECT_STREQ(e.what(), "File corrupted!");
    }
  }
  // Lengths of 0 or less keep nothing; the rest is read.
  LoadStateBytes(out, Bytes().i32(CT_Float).u8(1).i32(2).i32(0).i32(-4).Get(), 161);
  // The output still reports stored paths, though neither length, 0 nor -4, is followed by an
  // index.
  EXPECT_TRUE(out->HasStoredPaths());
}

TEST_F(Store, InputOrderIsReadFromVersion58AndBumpedOutsideACollectingLoad) {
  struct Case {
    int version;
    bool collecting;
    int order;
  };
  // Version 57 stores no order, so the default 20000 stays. From 58 on the stored 3 is kept in a
  // collecting load and becomes 3 + 10000 = 10003 in any other.
  for (const Case& c : {Case{57, true, 20000}, Case{58, true, 3}, Case{58, false, 10003}, Case{161, false, 10003}}) {
    SCOPED_TRACE(c.version);
    engine.collectingRelinks = c.collecting;
    CInstWirelessIn* in = NewIn(root);
    Bytes bytes;
    bytes.u8(26).u8(7);
    if (c.version >= 58) bytes.i16(3);
    LoadStateBytes(in, bytes.Get(), c.version);
    EXPECT_EQ(in->GetOrder(), c.order);
    EXPECT_EQ(in->GetKeyType(), CT_Poly);
    // Before version 60 the flags 7 are reduced to 1; later versions keep the byte as stored.
    EXPECT_EQ(in->GetFlags(), c.version < 60 ? 1 : 7);
  }
  engine.collectingRelinks = false;
}

TEST_F(Store, LegacyIdsTakeTheirTypeAndReadNothing) {
  struct Case {
    int typeId;
    bool output;
    int createdAs;
    int type;
  };
  // The older ids 187, 202, 188 and 203 are created as 401 or 402 and differ only in their key
  // type, while 419 keeps its own id.
  for (const Case& c : {Case{187, true, 401, CT_View}, Case{202, true, 401, CT_Preset}, Case{419, true, 419, CT_Float},
                        Case{188, false, 402, CT_View}, Case{203, false, 402, CT_Preset}}) {
    SCOPED_TRACE(c.typeId);
    std::unique_ptr<CInst> inst(CreatePrimitive(c.typeId, nullptr, nullptr, 0, 0));
    ASSERT_TRUE(inst);
    EXPECT_EQ(inst->GetTypeId(), c.createdAs);
    EXPECT_EQ(c.output ? inst->IsWirelessOutput() : inst->IsWirelessInput(), true);
    if (c.typeId == 419) continue;
    // The record is empty, so the type checked below must come from the id used at creation.
    LoadStateBytes(inst.get(), {}, 161);
    const int type = c.output ? static_cast<CInstWirelessOut*>(inst.get())->GetKeyType()
                              : static_cast<CInstWirelessIn*>(inst.get())->GetKeyType();
    EXPECT_EQ(type, c.type);
  }
}

TEST_F(Store, LoadedFixedStreamOutputIsQueuedForTheRelink) {
  CInstWirelessOut* out = NewOut(root);
  engine.collectingRelinks = true;
  // Mono with flags 1 is a fixed stream type, and the count of 0 leaves no paths. The output must
  // enter the queue during the load itself, while collecting is on.
  LoadStateBytes(out, Bytes().i32(CT_Mono).u8(1).i32(0).Get(), 161);
  engine.collectingRelinks = false;
  EXPECT_THAT(engine.relinkQueue, ::testing::Contains(out));
}

}  // namespace
