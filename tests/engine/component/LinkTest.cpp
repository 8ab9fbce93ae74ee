// Links: re-entry limits with the module's error mark, the link record of every version,
// disconnecting, mouse capture and bend points.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/GuiMouseEvent.h"
#include "engine/component/LinkPoints.h"
#include "engine/core/RunMode.h"
#include "platform/base/ProcessValues.h"
#include "platform/base/StringTable.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/Exceptions.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "tests/engine/kit/EngineTestKit.h"
#include "tests/support/TestSupport.h"

namespace {

// A module that counts the error marks raised on it.
class CCountingModule : public CInstCustom {
 public:
  explicit CCountingModule(CFakeSynth& synth) : CInstCustom(1, synth.AsSynth(), nullptr, 0, 0) {}
  // Counts the call, then forwards to the base class; without the forward, HasError() would not
  // reflect the mark that the limit tests check beside the count.
  void SetErrorInside() override {
    ++errorMarks;
    CInstCustom::SetErrorInside();
  }
  int errorMarks = 0;
};

// One component whose output 0 is wired to its own input 0, so a single link closes the feedback
// loop. Only the root is deleted here; the component and the link are not freed separately.
struct Loop {
  CFakeSynth synth;
  CCountingModule* root = new CCountingModule(synth);
  CTestInst* inst;
  CLink* link;
  // Both connectors get the same type, so one fixture serves the Float and the FloatArray loops.
  explicit Loop(int type) {
    inst = Add(root, new CTestInst(root));
    inst->AddIn(type);
    inst->AddOut(type);
    link = Connect(root, inst, 0, inst, 0);
  }
  ~Loop() { delete root; }
};

// Little-endian record bytes.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u8(int v) { b.push_back(static_cast<uint8_t>(v)); return *this; }
  // Low byte first, and negative values go out as two's complement: -999 is 0xFC19 and becomes
  // 0x19, 0xFC.
  Bytes& i16(int v) { u8(v & 0xFF); return u8((v >> 8) & 0xFF); }
};

}  // namespace

TEST(LinkLimit, TriggerFeedbackStopsAtTheLimit) {
  // The number of passes expected on the component under each limit mode.
  const struct { int mode; size_t passed; } cases[] = {{0, 20}, {1, 1009}};
  for (const auto& c : cases) {
    Loop loop(CT_Float);
    loop.synth.runtime->SetTriggerLimitMode(c.mode);
    // With both refire indexes at 0, a trigger arriving at input 0 fires output 0 again, which
    // feeds the same link. Setting refireInput to -1 further down breaks this cycle.
    loop.inst->refireInput = 0;
    loop.inst->refireOutput = 0;
    loop.inst->GetOutputAt(0)->Trigger(1);
    EXPECT_EQ(loop.inst->triggers.size(), c.passed) << c.mode;
    EXPECT_TRUE(loop.link->HasFlag(CLink::TriggerLimitReached));
    EXPECT_TRUE(loop.root->HasError());
    // The module is marked once for the whole event, not once for each of the 20 or 1009 passes.
    EXPECT_EQ(loop.root->errorMarks, 1);
    // The depth must be back at 0 once the nested calls have returned, or the next event would
    // start with part of its limit used up.
    EXPECT_EQ(loop.link->GetTriggerDepth(), 0);
    // The next trigger from outside clears the flag and the mark.
    loop.inst->refireInput = -1;
    loop.inst->GetOutputAt(0)->Trigger(2);
    EXPECT_FALSE(loop.link->HasFlag(CLink::TriggerLimitReached));
    EXPECT_FALSE(loop.root->HasError());
  }
  // The limits are set without naming a synth, so they outlast the Loop objects. Mode 1 ran last;
  // going back to 20 keeps the counts right in later tests, such as the 20 value requests below.
  SetTriggerLimits(20, 1);
}

// Each link counts only its own depth, so links into one loop multiply their rounds: the work of
// one event is bounded too, every link of the loop is marked, and the module with them.
TEST(LinkLimit, SeveralLinksIntoOneLoopEndAndMarkTheModule) {
  for (int links : {2, 3, 5}) {
    Loop loop(CT_Float);
    std::vector<CLink*> all{loop.link};
    // Starts at 1 because the fixture has already made the first link. The further links join the
    // same output and input, so one trigger passes through every one of them.
    for (int k = 1; k < links; ++k) all.push_back(Connect(loop.root, loop.inst, 0, loop.inst, 0));
    loop.inst->refireInput = 0;
    loop.inst->refireOutput = 0;
    loop.inst->GetOutputAt(0)->Trigger(1);
    // A few hundred thousand passes at most, where the depths alone would allow 21^links rounds.
    EXPECT_LT(loop.inst->triggers.size(), 2000000u) << links;
    // The lower bound shows that the rounds really multiply: a single link stops at 20 passes.
    EXPECT_GT(loop.inst->triggers.size(), 20u) << links;
    for (CLink* link : all) {
      EXPECT_TRUE(link->HasFlag(CLink::TriggerLimitReached)) << links;
      EXPECT_EQ(link->GetTriggerDepth(), 0) << links;
    }
    EXPECT_TRUE(loop.root->HasError()) << links;
    // The next event starts with a whole budget: a trigger that does not loop clears the marks.
    loop.inst->refireInput = -1;
    loop.inst->GetOutputAt(0)->Trigger(2);
    // One trigger that does not loop is enough to clear all links, since they share the output
    // that fires.
    for (CLink* link : all) EXPECT_FALSE(link->HasFlag(CLink::TriggerLimitReached)) << links;
    EXPECT_FALSE(loop.root->HasError()) << links;
  }
}

// The same loop run backwards: asking the input for a value goes through the link to the output,
// and the repull indexes make the component ask its own input again.
TEST(LinkLimit, ValueFeedbackIsCountedOnTheValueSide) {
  Loop loop(CT_Float);
  loop.inst->repullOutput = 0;
  loop.inst->repullInput = 0;
  loop.inst->floats[0] = 1.0f;
  EXPECT_EQ(loop.inst->GetInput(0)->GetFloat(1), 1.0f);
  // The request, too, ends at the limit of 20, and the caller still receives the stored 1.0
  // instead of an empty value.
  EXPECT_EQ(loop.inst->valueRequests, 20);
  EXPECT_TRUE(loop.link->HasFlag(CLink::ValueLimitReached));
  // The two directions keep separate flags and depths, so a value loop must not show up as a
  // trigger loop.
  EXPECT_FALSE(loop.link->HasFlag(CLink::TriggerLimitReached));
  EXPECT_EQ(loop.link->GetValueDepth(), 0);
}

TEST(LinkLimit, ArrayRequestsKeepTheFlagOfTheWholeRequest) {
  Loop loop(CT_FloatArray);
  loop.inst->repullOutput = 0;
  loop.inst->repullInput = 0;
  loop.inst->floatArrays[0] = {1, 2};
  FloatArray* result = loop.inst->GetInput(0)->GetFloatArray(1);
  ASSERT_NE(result, nullptr);
  // One request more than the 20 of the Float loop, with the same limit in force.
  EXPECT_EQ(loop.inst->valueRequests, 21);
  // The flag has to survive the unwinding of the nested requests; an inner one that cleared it on
  // return would hide the loop from the user.
  EXPECT_TRUE(loop.link->HasFlag(CLink::ValueLimitReached));
  EXPECT_EQ(loop.link->GetValueDepth(), 0);
  // A request that does not loop clears it.
  loop.inst->repullOutput = -1;
  loop.inst->GetInput(0)->GetFloatArray(2);
  EXPECT_FALSE(loop.link->HasFlag(CLink::ValueLimitReached));
  EXPECT_FALSE(loop.root->HasError());
}

// The second link leads out of the loop to a separate target, and the refire and repull indexes
// are not set, so nothing here runs in circles.
TEST(LinkLimit, DisconnectingAMarkedLinkRefreshesAndClearsTheMark) {
  Loop loop(CT_Float);
  CTestInst* target = Add(loop.root, new CTestInst(loop.root));
  target->AddIn(CT_Float);
  CLink* link = Connect(loop.root, loop.inst, 0, target, 0);
  // The first argument switches the flag on or off; the second picks the side, false for triggers
  // and true for values. Setting it by hand marks the module without running a loop.
  link->SetLimitFlag(true, false);
  EXPECT_TRUE(loop.root->HasError());
  // Taken before the disconnect, so that the later comparison sees only requests caused by it.
  const int requests = loop.inst->valueRequests;
  link->Disconnect(true);
  EXPECT_FALSE(loop.root->HasError());
  // The target is triggered because its input has lost its source, and the source has been asked
  // for its value during the disconnect.
  EXPECT_FALSE(target->triggers.empty());
  EXPECT_GT(loop.inst->valueRequests, requests);
  EXPECT_TRUE(link->HasFlag(CLink::DetachedAtSource | CLink::DetachedAtTarget));
  EXPECT_EQ(target->GetInput(0)->GetLinkCount(), 0);
  // Disconnecting takes the link off both connectors but does not free it, so the test has to.
  delete link;
}

// The link has a parent but neither end. Each getter falls back to the empty value of its type: an
// empty string, 0 or a null array, so callers of the array getters must expect null.
TEST(LinkForwarding, WithoutTheFarEndRequestsGiveEmptyValues) {
  CFakeSynth synth;
  // Declared before the link, so the link is destroyed while its parent still exists.
  CInstCustom root(1, synth.AsSynth(), nullptr, 0, 0);
  CLink link(&root);
  EXPECT_EQ(link.GetString(1), "");
  EXPECT_EQ(link.R2L_BusGetString("a", 1), "");
  EXPECT_EQ(link.GetFloat(1), 0.0f);
  EXPECT_EQ(link.GetFloatArray(1), nullptr);
  link.Trigger(1);
  EXPECT_EQ(link.GetTriggerDepth(), 0);
}

TEST(LinkForwarding, MouseCaptureFlagsFilterMouseEvents) {
  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  CTestInst* view = Add(root, new CTestInst(root));
  view->AddOut(CT_View);
  CTestInst* control = Add(root, new CTestInst(root));
  control->AddIn(CT_View);
  CLink* link = Connect(root, view, 0, control, 0);
  CGuiMouseEvent move;
  move.kind = GMEK_CapturedMove;
  view->GetOutputAt(0)->L2R_TriggerId3(1, &move);
  EXPECT_TRUE(control->calls.empty());  // dropped without the capture
  // The capture request travels against the trigger direction, from the control's input to the
  // link, which remembers it as a flag.
  control->GetInput(0)->R2L_CaptureMouse(2);
  EXPECT_TRUE(link->HasFlag(CLink::CarriesMouseCapture));
  view->GetOutputAt(0)->L2R_TriggerId3(3, &move);
  EXPECT_EQ(control->calls.size(), 1u);
  CGuiMouseEvent press;
  press.kind = GMEK_LeftDown;
  view->GetOutputAt(0)->L2R_TriggerId3(4, &press);  // a press ends the capture and passes
  EXPECT_EQ(control->calls.size(), 2u);
  EXPECT_FALSE(link->HasFlag(CLink::CarriesMouseCapture));
  // The press above has ended the capture, so it is taken again here to show that an explicit
  // release clears the flag as well.
  control->GetInput(0)->R2L_CaptureMouse(5);
  control->GetInput(0)->R2L_ReleaseMouse(6);
  EXPECT_FALSE(link->HasFlag(CLink::CarriesMouseCapture));
  delete root;
}

TEST(LinkForwarding, NullParentIsReported) {
  // Must exist before the link, because the message is raised inside the constructor. The
  // comparison also demands exactly one box.
  MessageBoxRecorder boxes;
  CLink link(nullptr);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"CLink::CLink>pParentInstCustom==NULL"});
}

namespace {

// The records below address components by child index: a is 0 and offers an output, b is 1 and
// offers an input. The label "Mod" is what the error texts must quote.
struct RecordFixture {
  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  CTestInst* a;
  CTestInst* b;
  RecordFixture() {
    a = Add(root, new CTestInst(root));
    a->AddOut(CT_Float);
    b = Add(root, new CTestInst(root));
    b->AddIn(CT_Float);
    root->SetLabel("Mod");
  }
  ~RecordFixture() { delete root; }
  // Reads a link from raw bytes as a document of the given version would supply it. The link joins
  // the module only after a successful load, so on an exception nobody else owns it and it is
  // deleted here before the exception goes on to the test.
  CLink* Load(const std::vector<uint8_t>& bytes, int version) {
    CMemFile file;
    file.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    // Writing leaves the position at the end of the file; without the rewind the archive would
    // find nothing to read.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    auto* link = new CLink(root);
    try {
      link->Load(ar, version);
    } catch (...) {
      delete link;
      throw;
    }
    root->AddLinkToContents(link);
    return link;
  }
  std::vector<uint8_t> Save(CLink* link) {
    CMemFile file;
    {
      CArchive ar(&file, CArchive::store);
      link->Save(ar);
      // Closing flushes the archive's buffer into the file, which must happen before the length is
      // taken.
      ar.Close();
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
  }
};

}  // namespace

TEST(LinkRecord, CurrentVersionPointsMarkerAndFilter) {
  SetRunMode(ERunMode::Editor);
  RecordFixture f;
  Bytes r;
  // Four entries follow the count. (-999, -999) is the marker for a straight link, not a point.
  // (-999, 12) and (1021, 5) are dropped as out of range, while (0, 1020) is kept, so 1020 is
  // still a valid coordinate.
  r.u8(4).i16(-999).i16(-999).i16(-999).i16(12).i16(1021).i16(5).i16(0).i16(1020);
  // The fixed tail of 8 bytes: source child and output, target child and input, then the two list
  // positions.
  r.i16(0).u8(0).i16(1).u8(0).u8(0).u8(0);
  CLink* link = f.Load(r.b, 161);
  EXPECT_TRUE(link->HasFlag(CLink::Straight));
  ASSERT_NE(link->GetPoints(), nullptr);
  ASSERT_EQ(link->GetPoints()->GetCount(), 1);
  EXPECT_EQ(link->GetPoints()->GetX(0), 0);
  EXPECT_EQ(link->GetPoints()->GetY(0), 1020);
  EXPECT_EQ(link->GetSource(), f.a->GetOutputAt(0));
  EXPECT_EQ(link->GetTarget(), f.b->GetInput(0));
  // Written back in the current layout, the marker last.
  Bytes w;
  // The dropped entries are not written again, so the count falls from 4 to 2: one point and the
  // marker.
  w.u8(2).i16(0).i16(1020).i16(-999).i16(-999).i16(0).u8(0).i16(1).u8(0).u8(0).u8(0);
  EXPECT_EQ(f.Save(link), w.b);
}

// The point must still be read past, or the connector fields after it would be misaligned; it is
// just not stored, and saving then writes a count of 0.
TEST(LinkRecord, ExportedRunModesKeepNoBendPoints) {
  SetRunMode(ERunMode::Vst2Plugin);
  RecordFixture f;
  Bytes r;
  r.u8(1).i16(3).i16(4).i16(0).u8(0).i16(1).u8(0).u8(0).u8(0);
  CLink* link = f.Load(r.b, 161);
  EXPECT_EQ(link->GetPoints(), nullptr);
  EXPECT_EQ(f.Save(link)[0], 0);
  // The run mode is global, so the editor mode is restored for the tests that follow.
  SetRunMode(ERunMode::Editor);
}

TEST(LinkRecord, OlderVersions) {
  SetRunMode(ERunMode::Editor);
  RecordFixture f;
  // Version 125: 8-bit points, positions.
  Bytes v125;
  // The values 200 and 250 lie above 127 and so prove that the old bytes are read as unsigned.
  v125.u8(2).u8(3).u8(4).u8(200).u8(250).i16(0).u8(0).i16(1).u8(0).u8(0).u8(0);
  CLink* link = f.Load(v125.b, 125);
  ASSERT_EQ(link->GetPoints()->GetCount(), 2);
  EXPECT_EQ(link->GetPoints()->GetX(1), 200);
  EXPECT_EQ(link->GetPoints()->GetY(1), 250);
  // Version 61: no positions; links keep the order of loading.
  CTestInst* c = Add(f.root, new CTestInst(f.root));
  c->AddOut(CT_Float);
  Bytes v61;
  // The source is child 2, the component just added. The record ends after the target's input, two
  // bytes earlier than in newer versions.
  v61.u8(0).i16(2).u8(0).i16(1).u8(0);
  CLink* second = f.Load(v61.b, 61);
  EXPECT_EQ(f.b->GetInput(0)->GetLinkAt(1), second);
  EXPECT_EQ(second->GetTargetPosition(), 1);
}

TEST(LinkRecord, StoredPositionsOrderTheConnectorLists) {
  RecordFixture f;
  CTestInst* c = Add(f.root, new CTestInst(f.root));
  c->AddOut(CT_Float);
  Bytes first;
  // The last byte is the place in the target input's list. This link is loaded first but asks for
  // place 1, the next one for place 0, so the list must end up in reverse order of loading.
  first.u8(0).i16(0).u8(0).i16(1).u8(0).u8(0).u8(1);
  Bytes second;
  second.u8(0).i16(2).u8(0).i16(1).u8(0).u8(0).u8(0);
  CLink* l1 = f.Load(first.b, 161);
  CLink* l2 = f.Load(second.b, 161);
  EXPECT_EQ(f.b->GetInput(0)->GetLinks(), (std::vector<CLink*>{l2, l1}));
}

TEST(LinkRecord, BrokenRecordsRaiseErrorsAndMissingConnectorsDetach) {
  RecordFixture f;
  Bytes outOfRange;
  // Child 5 does not exist; the module has only children 0 and 1.
  outOfRange.u8(0).i16(0).u8(0).i16(5).u8(0).u8(0).u8(0);
  try {
    f.Load(outOfRange.b, 161);
    FAIL() << "no error";
  } catch (const CTextException& e) {
    EXPECT_NE(std::string(e.what()).find("Mod"), std::string::npos);
  }
  Bytes negative;
  // 0xFFFF reads back as the signed index -1, which needs a check of its own beside the upper
  // bound.
  negative.u8(0).i16(0xFFFF).u8(0).i16(1).u8(0).u8(0).u8(0);
  EXPECT_THROW(f.Load(negative.b, 161), CTextException);
  ChildSlots(f.root).push_back(nullptr);  // an empty child slot at index 2
  Bytes empty;
  empty.u8(0).i16(0).u8(0).i16(2).u8(0).u8(0).u8(0);
  EXPECT_THROW(f.Load(empty.b, 161), CTextException);
  // Takes the empty slot out again, so the next loads see the two real children.
  ChildSlots(f.root).pop_back();
  // An input index past the target's inputs is no error; the link stays unattached.
  Bytes past;
  past.u8(0).i16(0).u8(0).i16(1).u8(7).u8(0).u8(0);
  CLink* link = f.Load(past.b, 161);
  EXPECT_EQ(link->GetTarget(), nullptr);
  // With the target missing, the source is not attached either, although output 0 of a exists; a
  // link never hangs on one end only here.
  EXPECT_EQ(f.a->GetOutputAt(0)->GetLinkCount(), 0);
  // Without a module.
  MessageBoxRecorder boxes;
  CLink orphan(nullptr);
  CMemFile file;
  // The archive holds no bytes, yet the expected error is the text exception and not the archive's
  // end of file, so the missing module is noticed before anything is read.
  CArchive ar(&file, CArchive::load);
  EXPECT_THROW(orphan.Load(ar, 161), CTextException);
  // A truncated record raises the archive's end of file.
  Bytes truncated;
  // The count promises three points, 12 bytes, but only half of the first one follows.
  truncated.u8(3).i16(1);
  EXPECT_THROW(f.Load(truncated.b, 161), CArchiveException);
}

// The count is stored in one byte. With 300 points and the marker it must stop at 255 and not wrap
// round to 45, which would make a reader take point data for the connector fields.
TEST(LinkRecord, PointCountNeverWraps) {
  RecordFixture f;
  CLink* link = Connect(f.root, f.a, 0, f.b, 0);
  link->SetStraight(true);
  EXPECT_EQ(f.Save(link)[0], 0);  // no bend-point list: the straight flag is not kept
  for (int k = 0; k < 300; ++k) link->EnsurePoints()->Add(Gdiplus::Point(k, k));
  std::vector<uint8_t> bytes = f.Save(link);
  ASSERT_EQ(bytes[0], 255);
  // One count byte, 255 entries of 4 bytes and the 8-byte tail. The marker takes one of the
  // entries, so 254 points remain.
  ASSERT_EQ(bytes.size(), 1u + 255u * 4u + 8u);
  EXPECT_EQ(bytes[1 + 254 * 4], 0x19);  // the marker (-999) ends the entries
  EXPECT_EQ(bytes[1 + 254 * 4 + 1], 0xFC);
  link->SetStraight(false);
  EXPECT_EQ(f.Save(link)[0], 255);
}

TEST(LinkPoints, EditingOperations) {
  CLinkPoints points;
  points.Add(Gdiplus::Point(1, 2));
  points.Add(Gdiplus::Point(70000, 3));  // cut to 16 bits
  EXPECT_EQ(points.GetX(1), static_cast<int16_t>(70000 & 0xFFFF));
  // An index below 0 inserts at the front, while an index equal to the count is ignored; appending
  // is left to Add.
  points.InsertPoint(-3, Gdiplus::Point(9, 9));
  EXPECT_EQ(points.GetX(0), 9);
  points.InsertPoint(3, Gdiplus::Point(5, 5));  // not below the count: nothing
  EXPECT_EQ(points.GetCount(), 3);
  points.RemovePoint(0);
  points.SetPoint(0, Gdiplus::Point(4, 4));
  // The offset is added to the point (4, 4) set just before, giving (5, 3).
  points.Offset(1, -1);
  EXPECT_EQ(points.GetX(0), 5);
  EXPECT_EQ(points.GetY(0), 3);
  // Reading past the end gives 0 and no error.
  EXPECT_EQ(points.GetX(7), 0);
  for (int k = 0; k < 20000; ++k) points.Add(Gdiplus::Point(k, k));
  // The list stops growing at 16383 points and ignores the rest.
  EXPECT_EQ(points.GetCount(), 16383);
  points.Clear();
  EXPECT_EQ(points.GetCount(), 0);
}

TEST(LinkRecord, ErrorTextsComeFromTheStringTableWhenTheirArgumentsFit) {
  RecordFixture f;
  const std::string path = twtest::MakeTempSubdir("strings") + "/strings.txt";
  twtest::WriteFileBytes(path, {});
  {
    std::ofstream out(path);
    // The first text takes one string, as the code supplies. The second contains %n, which does
    // not fit the arguments, so the built-in text must be used in its place.
    out << "19208\tNo such child in %s\n19255\tBad %s %n %d\n";
  }
  ASSERT_TRUE(LoadStringTableFile(path));
  Bytes outOfRange;
  outOfRange.u8(0).i16(0).u8(0).i16(5).u8(0).u8(0).u8(0);
  try {
    f.Load(outOfRange.b, 161);
    FAIL();
  } catch (const CTextException& e) {
    EXPECT_STREQ(e.what(), "No such child in Mod");
  }
  // The empty slot at index 1 moves b to index 2. The record below names child 1 as its source and
  // so meets the empty slot.
  ChildSlots(f.root).insert(ChildSlots(f.root).begin() + 1, nullptr);
  Bytes empty;
  empty.u8(0).i16(1).u8(0).i16(0).u8(0).u8(0).u8(0);
  try {
    f.Load(empty.b, 161);
    FAIL();
  } catch (const CTextException& e) {
    EXPECT_EQ(std::string(e.what()), "Link error: the source component 1 of module \"Mod\" is missing.");
  }
  // Removes the empty slot, so b is child 1 again before the fixture is torn down.
  ChildSlots(f.root).erase(ChildSlots(f.root).begin() + 1);
  LoadStringTableFile("");
}
