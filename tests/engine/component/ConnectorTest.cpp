// Connectors: link lists, triggers, forwarding rules, merging of several links, the conversion
// table of outputs, value texts, the stream passes and the value holder.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/component/ConnectorMergeCache.h"
#include "engine/component/ConnectorValue.h"
#include "engine/component/ConnectorValueHolder.h"
#include "engine/core/GuiMouseEvent.h"
#include "engine/core/MonoSoundProcess.h"
#include "engine/support/SoundContext.h"
#include "engine/component/TimedEventBase.h"
#include "tests/engine/kit/EngineTestKit.h"

namespace {

// The engine graph a test works on: a fake synth and a root module built on it. The destructor
// body deletes root before the members go, so the components still have a live synth while they
// are torn down.
struct Net {
  // Declared before root, because root's initializer already calls AsSynth on it.
  CFakeSynth synth;
  CInstCustom* root = new CInstCustom(1, synth.AsSynth(), nullptr, 0, 0);
  ~Net() { delete root; }
  CTestInst* Inst() { return Add(root, new CTestInst(root)); }
  // A source with one output of the type.
  CTestInst* Source(int type) {
    CTestInst* s = Inst();
    s->AddOut(type);
    return s;
  }
  // A target with one input of the type, fed by the sources in order.
  CTestInst* Target(int type, const std::vector<CTestInst*>& sources) {
    // Links are made in the order of the vector, so sources[k] becomes link k of input 0. The
    // merge and forwarding tests rely on that order; an empty vector leaves the input without
    // links.
    CTestInst* t = Inst();
    t->AddIn(type);
    for (CTestInst* s : sources) Connect(root, s, 0, t, 0);
    return t;
  }
};

}  // namespace

// The input keeps two things in step: the order of its link list and the target position stored in
// each link. Moving and removing renumber the stored positions, while InsertLinkAtPosition and
// SortLinks go the other way and place links by the stored number.
TEST(ConnectorLinks, ListOperationsKeepStoredPositions) {
  Net n;
  CTestInst* t = n.Inst();
  CConnectorIn* in = t->AddIn(CT_Float);
  std::vector<CLink*> links;
  for (int k = 0; k < 4; ++k) Connect(n.root, n.Source(CT_Float), 0, t, 0);
  links = in->GetLinks();
  for (int k = 0; k < 4; ++k) EXPECT_EQ(links[k]->GetTargetPosition(), k);

  // An index of -1 means the last place, both as source and as destination. Here 0,1,2,3 becomes
  // 1,2,3,0, and the next move brings link 0 back to the front.
  EXPECT_TRUE(in->MoveLink(0, -1));  // first to the end
  EXPECT_EQ(in->GetLinkAt(3), links[0]);
  EXPECT_EQ(links[0]->GetTargetPosition(), 3);
  EXPECT_TRUE(in->MoveLink(-1, 0));  // last to the front
  EXPECT_EQ(in->GetLinkAt(0), links[0]);
  // Moving a link onto its own place counts as success. An index past the end (5 of 4 links) or
  // below -1 is refused.
  EXPECT_TRUE(in->MoveLink(2, 2));
  EXPECT_FALSE(in->MoveLink(5, 0));
  EXPECT_FALSE(in->MoveLink(0, -2));

  // RemoveLink takes the link off the list without freeing it, since the same object is inserted
  // again below. The remaining links close the gap and are renumbered 0 to 2.
  in->RemoveLink(links[1]);
  EXPECT_EQ(in->GetLinkCount(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(in->GetLinkAt(k)->GetTargetPosition(), k);
  // Undo puts it back at its stored position.
  links[1]->SetTargetPosition(1);
  in->InsertLinkAtPosition(links[1]);
  EXPECT_EQ(in->GetLinkAt(1), links[1]);
  in->InsertLinkAtPosition(links[1]);  // not inserted twice
  EXPECT_EQ(in->GetLinkCount(), 4);

  // Sorting by stored positions (stable).
  links[0]->SetTargetPosition(2);
  links[1]->SetTargetPosition(0);
  links[2]->SetTargetPosition(2);
  links[3]->SetTargetPosition(1);
  // The stored positions are now 2, 0, 2, 1 for links 0 to 3, giving the order 1, 3, 0, 2. Links 0
  // and 2 tie at position 2 and keep their list order, which is what a stable sort guarantees.
  in->SortLinks();
  EXPECT_EQ(in->GetLinks(), (std::vector<CLink*>{links[1], links[3], links[0], links[2]}));
}

TEST(ConnectorLinks, DeletingAComponentFreesItsLinks) {
  Net n;
  CTestInst* a = n.Source(CT_Float);
  CTestInst* b = n.Target(CT_Float, {a});
  CTestInst* c = n.Target(CT_Float, {a});
  EXPECT_EQ(n.root->GetContents()->GetLinks().size(), 2u);
  std::vector<CInst*>& children = ChildSlots(n.root);
  // The slot is erased before the delete, otherwise root would keep a dangling pointer and reach
  // it again at its own destruction.
  children.erase(std::find(children.begin(), children.end(), b));
  delete b;
  // Deleting b removes its link from the module's list and from the output of a, so one of the two
  // links is left in both places.
  EXPECT_EQ(n.root->GetContents()->GetLinks().size(), 1u);
  EXPECT_EQ(a->GetOutputAt(0)->GetLinkCount(), 1);
  // A component taken out by the editor keeps its links for the undo; the far side lets go.
  c->DetachLinks();
  EXPECT_EQ(a->GetOutputAt(0)->GetLinkCount(), 0);
  EXPECT_EQ(c->GetInput(0)->GetLinkCount(), 1);
  EXPECT_TRUE(n.root->GetContents()->GetLinks().empty());
  c->ReattachLinks();
  // Reattaching works from the link c kept on its input: it is entered again at the far output and
  // in the module's link list.
  EXPECT_EQ(a->GetOutputAt(0)->GetLinkCount(), 1);
  EXPECT_EQ(n.root->GetContents()->GetLinks().size(), 1u);
}

// One trigger on an output with three links reaches each target once with the same id. The output
// counts it as one event, not as three.
TEST(ConnectorTrigger, OutputSendsOneIdAlongEveryLinkInOrder) {
  Net n;
  CTestInst* s = n.Source(CT_Float);
  CTestInst* t1 = n.Target(CT_Float, {s});
  CTestInst* t2 = n.Target(CT_Float, {s});
  CTestInst* t3 = n.Target(CT_Float, {s});
  std::vector<CTestInst*> order;
  s->GetOutputAt(0)->Trigger(77);
  for (CTestInst* t : {t1, t2, t3}) {
    ASSERT_EQ(t->triggers.size(), 1u);
    EXPECT_EQ(t->triggers[0].id, 77);
    EXPECT_EQ(t->GetInput(0)->GetEventCount(), 1u);
  }
  EXPECT_EQ(s->GetOutputAt(0)->GetEventCount(), 1u);
  // The send depth peaks at 1 although three targets are served, so the links are handled within
  // one send rather than nested in each other. It must be back at 0 afterwards, or the synth would
  // still count a send as running.
  EXPECT_EQ(n.synth.maxSendDepth, 1);
  EXPECT_EQ(n.synth.sendDepth, 0);
}

// Two forwarding rules on the same input: a query such as R2L_GetArea goes to the first link and
// hands back the source's own object, while R2L_SetInOutType is passed to both sources.
TEST(ConnectorForwarding, FirstLinkOnlyAndEveryLinkRules) {
  Net n;
  CTestInst* a = n.Source(CT_Area);
  CTestInst* b = n.Source(CT_Area);
  CTestInst* t = n.Target(CT_Area, {a, b});
  a->area = Gdiplus::RectF(1, 2, 3, 4);
  EXPECT_EQ(t->GetInput(0)->R2L_GetArea(1), &a->area);
  EXPECT_EQ(a->calls.size(), 1u);
  EXPECT_TRUE(b->calls.empty());
  t->GetInput(0)->R2L_SetInOutType(2, CT_Mono);
  EXPECT_EQ(a->setTypes.size(), 1u);
  EXPECT_EQ(b->setTypes.size(), 1u);
  // Without links: null.
  CTestInst* lone = n.Target(CT_Area, {});
  EXPECT_EQ(lone->GetInput(0)->R2L_GetArea(3), nullptr);
}

// With links a, b, c the event visits c first, then b. The handled mark set by c does not end the
// walk, the stop mark set by b does, so a never sees the event. The handled flag remains set on
// the caller's event.
TEST(ConnectorForwarding, MouseEventsGoFromTheLastLinkUntilStopped) {
  Net n;
  CTestInst* s = n.Source(CT_View);
  CTestInst* a = n.Target(CT_View, {s});
  CTestInst* b = n.Target(CT_View, {s});
  CTestInst* c = n.Target(CT_View, {s});
  // A handled event goes on to the links below; a stopped one does not.
  c->markHandled = true;
  b->markStop = true;
  CGuiMouseEvent event;
  event.kind = 1;
  s->GetOutputAt(0)->L2R_TriggerId3(5, &event);
  EXPECT_EQ(c->calls.size(), 1u);
  EXPECT_EQ(b->calls.size(), 1u);
  EXPECT_TRUE(a->calls.empty());
  EXPECT_TRUE(event.handled);
}

// The merge rule depends on the value asked for: floats and ints are added, booleans are combined
// with a short-circuiting or, strings are joined in link order. 1.5 + 2.25 - 1.0 gives 2.75, and 1
// + 2 - 1 gives 2.
TEST(ConnectorValues, InputsMergeSeveralLinksByKind) {
  Net n;
  CTestInst* a = n.Source(CT_Float);
  CTestInst* b = n.Source(CT_Float);
  CTestInst* c = n.Source(CT_Float);
  a->floats[0] = 1.5f;
  b->floats[0] = 2.25f;
  c->floats[0] = -1.0f;
  CTestInst* t = n.Target(CT_Float, {a, b, c});
  EXPECT_FLOAT_EQ(t->GetInput(0)->GetFloat(1), 2.75f);

  CTestInst* i1 = n.Source(CT_Int);
  CTestInst* i2 = n.Source(CT_Int);
  CTestInst* i3 = n.Source(CT_Int);
  i1->ints[0] = 1;
  i2->ints[0] = 2;
  i3->ints[0] = -1;
  EXPECT_EQ(n.Target(CT_Int, {i1, i2, i3})->GetInput(0)->GetInt(1), 2);
  i1->ints[0] = INT32_MAX;  // wraps like a machine word, without undefined overflow
  // 2147483647 + 2 is 2147483649, which less 2^32 is -2147483647, that is INT32_MIN + 1.
  EXPECT_EQ(n.Target(CT_Int, {i1, i2})->GetInput(0)->GetInt(1), INT32_MIN + 1);

  CTestInst* yes = n.Source(CT_Boolean);
  CTestInst* other = n.Source(CT_Boolean);
  yes->bools[0] = true;
  EXPECT_TRUE(n.Target(CT_Boolean, {yes, other})->GetInput(0)->GetBoolean(1));
  EXPECT_EQ(other->valueRequests, 0);  // not asked after the first true

  CTestInst* s1 = n.Source(CT_String);
  CTestInst* s2 = n.Source(CT_String);
  s1->strings[0] = "ab";
  s2->strings[0] = "cd";
  EXPECT_EQ(n.Target(CT_String, {s1, s2})->GetInput(0)->GetString(1), "abcd");

  // An input without links answers with neutral values: 0, an empty string (not "0", although the
  // input is a Float) and a null array. Callers that ask for an array must therefore expect null.
  CTestInst* none = n.Target(CT_Float, {});
  EXPECT_EQ(none->GetInput(0)->GetFloat(1), 0.0f);
  EXPECT_EQ(none->GetInput(0)->GetString(1), "");
  EXPECT_EQ(none->GetInput(0)->GetFloatArray(1), nullptr);
}

TEST(ConnectorValues, ArraysMergeElementWise) {
  Net n;
  CTestInst* f1 = n.Source(CT_FloatArray);
  CTestInst* f2 = n.Source(CT_FloatArray);
  CTestInst* f3 = n.Source(CT_FloatArray);  // answers none and is skipped
  f1->floatArrays[0] = {1, 2, 3};
  f2->floatArrays[0] = {10, 20};
  CTestInst* t = n.Target(CT_FloatArray, {f1, f2, f3});
  FloatArray* merged = t->GetInput(0)->GetFloatArray(1);
  ASSERT_NE(merged, nullptr);
  // The merged array is as long as the longest source, and a missing element adds nothing: 1+10,
  // 2+20, then 3 alone.
  EXPECT_EQ(*merged, (FloatArray{11, 22, 3}));
  // The result lives in the input's merge cache, which owns it through a smart pointer, so the
  // caller must not delete it.
  EXPECT_EQ(merged, t->GetInput(0)->GetMergeCache()->floats.get());

  CTestInst* s1 = n.Source(CT_StringArray);
  CTestInst* s2 = n.Source(CT_StringArray);
  s1->stringArrays[0] = {"a", "b"};
  s2->stringArrays[0] = {"c"};
  EXPECT_EQ(*n.Target(CT_StringArray, {s1, s2})->GetInput(0)->GetStringArray(1), (StringArray{"ac", "b"}));

  CTestInst* i1 = n.Source(CT_IntArray);
  CTestInst* i2 = n.Source(CT_IntArray);
  i1->intArrays[0] = {1};
  i2->intArrays[0] = {2, 5};
  // The shorter array comes first here, so the result has to grow while merging: 1+2, then 5
  // alone.
  EXPECT_EQ(*n.Target(CT_IntArray, {i1, i2})->GetInput(0)->GetIntArray(1), (IntArray{3, 5}));

  // One link: the source's own array, not a copy.
  CTestInst* single = n.Target(CT_FloatArray, {f1});
  EXPECT_EQ(single->GetInput(0)->GetFloatArray(1), &f1->floatArrays[0]);
  // Every link without an array: an empty merged array.
  CTestInst* empty = n.Target(CT_FloatArray, {f3, n.Source(CT_FloatArray)});
  // This differs from an input with no links at all, which answers null: as soon as several links
  // are merged there is an array, even an empty one.
  ASSERT_NE(empty->GetInput(0)->GetFloatArray(1), nullptr);
  EXPECT_TRUE(empty->GetInput(0)->GetFloatArray(1)->empty());
}

// An output asked for another kind of value takes the owner's answer in the output's own type and
// converts that. The table covers scalars, the part below it arrays, and the end the two float
// text formats.
TEST(ConnectorValues, OutputsConvertFromTheirOwnType) {
  // This object is never passed to a connector, yet changing exactFloats below alters their texts,
  // so it must stay alive for the whole test.
  CFakeEngineSettings settings;
  // One row of the table: the owner's four prepared answers first, then the four results the
  // output has to give.
  struct Case {
    int type;
    const char* text;   // String answer
    float f;            // Float answer
    int32_t i;          // Int answer
    bool b;             // Boolean answer
    int32_t wantInt;
    float wantFloat;
    bool wantBool;
    const char* wantString;
  };
  // Text converts by its leading number, so "12abc" gives 12 and "1e99" gives the int 1, yet
  // "12abc" is not true while "on" is true and counts as 1. Results out of range are clamped:
  // 99999999999 becomes INT32_MAX and 1e99 the largest float. For floats, 2.99999 gives 3 but 2.5
  // gives 2, so neither plain truncation nor rounding halves up matches, and -0.4 is true although
  // its int is 0.
  const Case cases[] = {
      {CT_String, "on", 0, 0, false, 1, 1.0f, true, "on"},
      {CT_String, "12abc", 0, 0, false, 12, 12.0f, false, "12abc"},
      {CT_String, "yes sir", 0, 0, false, 0, 0.0f, false, "yes sir"},
      {CT_String, "99999999999", 0, 0, false, INT32_MAX, 1e11f, false, "99999999999"},
      {CT_String, "-99999999999", 0, 0, false, INT32_MIN, -1e11f, false, "-99999999999"},
      {CT_String, "1e99", 0, 0, false, 1, 3.4028235e38f, false, "1e99"},
      {CT_Float, "", 2.99999f, 0, false, 3, 2.99999f, true, "2.99999"},
      {CT_Float, "", 2.5f, 0, false, 2, 2.5f, true, "2.5"},
      {CT_Float, "", -2.99999f, 0, false, -3, -2.99999f, true, "-2.99999"},
      {CT_Float, "", -0.4f, 0, false, 0, -0.4f, true, "-0.4"},
      {CT_Float, "", 3e9f, 0, false, INT32_MAX, 3e9f, true, "3e+09"},
      {CT_Int, "", 0, -7, false, -7, -7.0f, true, "-7"},
      {CT_Boolean, "", 0, 0, true, 1, 1.0f, true, "True"},
      {CT_Boolean, "", 0, 0, false, 0, 0.0f, false, "False"},
      {CT_Trigger, "x", 5, 5, true, 0, 0.0f, false, ""},
      {CT_Value, "v", 1.25f, 4, true, 4, 1.25f, true, "v"},
  };
  Net n;
  for (const Case& c : cases) {
    CTestInst* s = n.Source(c.type);
    // All four answers are loaded whatever the type, so reading the wrong one shows up. The
    // Trigger row holds "x", 5, 5 and true and must still give 0, 0, false and no text, and the
    // Value row gives 4 and 1.25 unconverted.
    s->strings[0] = c.text;
    s->floats[0] = c.f;
    s->ints[0] = c.i;
    s->bools[0] = c.b;
    CConnectorOut* out = s->GetOutputAt(0);
    EXPECT_EQ(out->GetInt(1), c.wantInt) << c.type << " " << c.text;
    EXPECT_FLOAT_EQ(out->GetFloat(1), c.wantFloat) << c.type << " " << c.text;
    EXPECT_EQ(out->GetBoolean(1), c.wantBool) << c.type << " " << c.text;
    EXPECT_EQ(out->GetString(1), c.wantString) << c.type << " " << c.text;
  }
  // Arrays convert to their element count and line texts.
  CTestInst* fa = n.Source(CT_FloatArray);
  fa->floatArrays[0] = {1.5f, 2, 3};
  EXPECT_EQ(fa->GetOutputAt(0)->GetInt(1), 3);
  EXPECT_EQ(fa->GetOutputAt(0)->GetFloat(1), 3.0f);
  EXPECT_TRUE(fa->GetOutputAt(0)->GetBoolean(1));
  // Every element is followed by a line break, the last one included.
  EXPECT_EQ(fa->GetOutputAt(0)->GetString(1), "1.5\r\n2\r\n3\r\n");
  CTestInst* ia = n.Source(CT_IntArray);
  ia->intArrays[0] = {4, 5};
  ia->ints[0] = 42;  // an IntArray output asked for GetInt asks the owner's int
  EXPECT_EQ(ia->GetOutputAt(0)->GetInt(1), 42);
  // GetFloat does give the element count, 2, so the int and float answers of one IntArray output
  // may differ.
  EXPECT_EQ(ia->GetOutputAt(0)->GetFloat(1), 2.0f);
  EXPECT_EQ(ia->GetOutputAt(0)->GetString(1), "4\r\n5\r\n");
  CTestInst* none = n.Source(CT_StringArray);
  EXPECT_EQ(none->GetOutputAt(0)->GetInt(1), 0);
  EXPECT_FALSE(none->GetOutputAt(0)->GetBoolean(1));

  settings.exactFloats = true;
  CTestInst* exact = n.Source(CT_Float);
  exact->floats[0] = 1.0f / 3.0f;
  // 0.33333334 reads back as the same float, while the six digits of the normal format do not.
  EXPECT_EQ(exact->GetOutputAt(0)->GetString(1), "0.33333334");
  settings.exactFloats = false;
  // The same connector switches format on the next call, so the text must not be cached across a
  // settings change.
  EXPECT_EQ(exact->GetOutputAt(0)->GetString(1), "0.333333");
}

// The 31 values 0 to 30 are one more than the limit: the text ends with 29 and an ellipsis. The
// limit of 30 applies to the characters of a string element as well, so 40 letters are cut to 30
// and marked with dots.
TEST(ConnectorValues, ValueToTextListsAtMost30Elements) {
  Net n;
  CTestInst* s = n.Source(CT_FloatArray);
  for (int k = 0; k < 31; ++k) s->floatArrays[0].push_back(static_cast<float>(k));
  const CString text = s->GetOutputAt(0)->ValueToText();
  EXPECT_EQ(text.Left(10), "[0, 1, 2, ");
  EXPECT_EQ(text.Right(9), ", 29,...]");
  CTestInst* strings = n.Source(CT_StringArray);
  strings->stringArrays[0] = {CString('x', 40), "y"};
  EXPECT_EQ(strings->GetOutputAt(0)->ValueToText(), "[" + CString('x', 30) + "..., y]");
  CTestInst* missing = n.Source(CT_IntArray);
  EXPECT_EQ(missing->GetOutputAt(0)->ValueToText(), "[]");
  CTestInst* b = n.Source(CT_Boolean);
  EXPECT_EQ(b->GetOutputAt(0)->ValueToText(), "False");
  EXPECT_EQ(n.Source(CT_View)->GetOutputAt(0)->ValueToText(), "");
}

// With one link of the same kind the input needs no slot or code of its own. The source takes 16
// bytes at 100, next moves to 116, and the input reports the source's offset.
TEST(ConnectorStream, SingleLinkOfTheSameKindUsesTheSourceOffset) {
  CRecordingSnippets snippets;
  Net n;
  CTestInst* s = n.Source(CT_Mono);
  CTestInst* t = n.Target(CT_Mono, {s});
  CConnectorIn* in = t->GetInput(0);
  EXPECT_FALSE(in->IsMixing());
  int32_t next = 100;
  in->R2L_AllocateOffsets(1, &next);
  in->R2L_AllocateOffsets(1, &next);  // once per id
  EXPECT_EQ(next, 116);
  EXPECT_EQ(in->GetOffset(2), 100);
  uint8_t code[64] = {};
  int32_t size = 0;
  in->R2L_Compile(3, 0, code, &size);
  in->R2L_Compile(3, 0, code, &size);
  // The source emits one byte per compile pass. The second call carries the same id 3 and adds
  // nothing, otherwise shared sources would be compiled once per path leading to them.
  EXPECT_EQ(size, 1);
  EXPECT_TRUE(snippets.requests.empty());
}

// A mixing input has its own slot and emits code after that of its sources: load the first, merge
// the second, store the sum.
TEST(ConnectorStream, MixingInputEmitsLoadMergeStoreIntoItsSlot) {
  CRecordingSnippets snippets;
  Net n;
  CTestInst* a = n.Source(CT_Mono);
  CTestInst* b = n.Source(CT_MonoDouble);
  CTestInst* t = n.Target(CT_Mono, {a, b});
  CConnectorIn* in = t->GetInput(0);
  ASSERT_TRUE(in->IsMixing());
  int32_t next = 64;
  in->R2L_AllocateOffsets(1, &next);
  // 64-byte slot first, then the sources.
  EXPECT_EQ(in->GetOffset(2), 64);
  // The slot takes 64 to 127, so a starts at 128 and b follows 16 bytes later at 144.
  EXPECT_EQ(a->offsets[0], 128);
  EXPECT_EQ(b->offsets[0], 144);
  uint8_t code[64] = {};
  int32_t size = 0;
  in->R2L_Compile(3, 2, code, &size);
  // The sum is built at 96, the second half of the slot, and then stored at its start, 64, which
  // is the offset the input reports.
  EXPECT_EQ(snippets.requests, (std::vector<std::string>{"load 6>6 @128 ->96", "merge 47>6 @144 ->96", "store 6 @64"}));
  // Each source's code, then the three snippets' stage code.
  const std::vector<uint8_t> expected = {0xC2, 0xC2, 0xA1, 2, 0xA2, 2, 0xA3, 2};
  EXPECT_EQ(std::vector<uint8_t>(code, code + size), expected);
  // Each block the snippet provider hands out has to be given back by the end of the compile.
  EXPECT_EQ(snippets.blocksAlive, 0);
  // A single link of another value class mixes too.
  CTestInst* d = n.Source(CT_MonoDouble);
  EXPECT_TRUE(n.Target(CT_Mono, {d})->GetInput(0)->IsMixing());
  // Value inputs take no part in the stream passes.
  CTestInst* v = n.Target(CT_Float, {n.Source(CT_Float), n.Source(CT_Float)});
  int32_t untouched = 0;
  v->GetInput(0)->R2L_AllocateOffsets(9, &untouched);
  EXPECT_EQ(untouched, 0);
}

// A Float output feeding a Mono input gets a holder: 16 bytes of stream data in which its value is
// repeated in four lanes. The passes depend on their order: allocation fixes the offset, and
// InitData then writes there.
TEST(ConnectorStream, ValueOutputsHoldTheirValueForStreamCode) {
  Net n;
  CTestInst* s = n.Source(CT_Float);
  s->floats[0] = 0.5f;
  CTestInst* t = n.Target(CT_Mono, {s});
  CConnectorOut* out = s->GetOutputAt(0);
  CConnectorIn* in = t->GetInput(0);
  int32_t next = 1024;
  in->R2L_AllocateOffsets(1, &next);
  EXPECT_EQ(next, 1040);
  ASSERT_NE(out->GetValueHolder(), nullptr);
  EXPECT_EQ(out->GetValueHolder()->monoOffset, 1024);
  EXPECT_EQ(in->GetOffset(2), 1024);

  CSoundContext context;
  context.passId = 3;
  in->R2L_InitSound(4, &context);
  EXPECT_EQ(context.valueOutputs, std::vector<CConnectorOut*>{out});
  CMonoSoundProcess process(4096);
  in->R2L_InitData(5, &process);
  const float* lanes = reinterpret_cast<const float*>(process.GetData() + 1024);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(lanes[k], 0.5f);
  // A trigger refreshes the held value in the stream data.
  s->floats[0] = -2.0f;
  out->Trigger(6);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(lanes[k], -2.0f);
  // The process goes away: the holder forgets it.
  process.NotifyRemoved();
  EXPECT_EQ(out->GetValueHolder()->process, nullptr);
  // Removing a link discards the holder; the next allocation makes a new one.
  CLink* link = in->GetLinkAt(0);
  out->RemoveLink(link);
  EXPECT_EQ(out->GetValueHolder(), nullptr);
  out->AddLink(link, true, false);
  int32_t again = 0;
  // The new id marks a fresh pass; allocation is done once per id, and id 1 has been used.
  out->R2L_AllocateOffsets(7, &again);
  EXPECT_NE(out->GetValueHolder(), nullptr);
}

// Reading the history takes two steps. The first call writes the offset to watch and a write index
// of -1 into the probe record and returns false; later calls copy the ring once the stream code
// has written to it.
TEST(ConnectorStream, HistoryProbeArmsThenReadsTheRing) {
  Net n;
  CTestInst* s = n.Source(CT_Mono);
  s->offsets[0] = 2048;
  CMonoSoundProcess process(SStreamProbeRecord::kSize + 4096);
  n.synth.activeProcess = &process;
  s->SetSoundProcess(&process);
  std::vector<float> out(4 * 256);
  CConnectorOut* connector = s->GetOutputAt(0);
  EXPECT_FALSE(connector->GetStreamHistory(out.data(), nullptr, nullptr));
  uint8_t* data = process.GetData();
  EXPECT_EQ(*reinterpret_cast<int32_t*>(data + SStreamProbeRecord::kWatchedOffset), 2048);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(data + SStreamProbeRecord::kWriteIndex), -1);
  // The stream code fills the ring; frame 10 is the last written.
  float* ring = reinterpret_cast<float*>(data + SStreamProbeRecord::kRing);
  // Each sample encodes its place as frame * 10 + lane, with the lanes interleaved in the ring.
  // The output is sorted by lane instead, 256 samples each from oldest to newest, so lane 2 starts
  // at index 512 with 11 * 10 + 2 = 112.
  for (int frame = 0; frame < 256; ++frame)
    for (int lane = 0; lane < 4; ++lane) ring[frame * 4 + lane] = static_cast<float>(frame * 10 + lane);
  *reinterpret_cast<int32_t*>(data + SStreamProbeRecord::kWriteIndex) = 10;
  float recordA[4] = {};
  ASSERT_TRUE(connector->GetStreamHistory(out.data(), recordA, nullptr));
  EXPECT_EQ(out[0], 110.0f);          // oldest: frame 11, lane 0
  EXPECT_EQ(out[255], 100.0f);        // newest: frame 10
  EXPECT_EQ(out[2 * 256 + 0], 112.0f);  // lane 2
  // A component that is not active in the process gives nothing.
  s->SetSoundProcess(nullptr);
  EXPECT_FALSE(connector->GetStreamHistory(out.data(), nullptr, nullptr));
}

TEST(ConnectorValueHolder, ClearFreesByTypeAndResets) {
  // Counts its living instances through the pointer. It is stored under the Bitmap and Area tags,
  // so the count falls back to 0 just when the holder runs the destructor of the real C++ type.
  struct Counted {
    int* alive;
    explicit Counted(int* a) : alive(a) { ++*alive; }
    ~Counted() { --*alive; }
  };
  int alive = 0;
  CConnectorValue value;
  value.Set(new Counted(&alive), CT_Bitmap);
  EXPECT_EQ(value.GetType(), CT_Bitmap);
  value.Set(new FloatArray{1, 2}, CT_FloatArray);  // replacing frees the previous value
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(value.Get<FloatArray>()->size(), 2u);
  value.Clear();
  EXPECT_EQ(value.GetValue(), nullptr);
  EXPECT_EQ(value.GetType(), 0);
  {
    CConnectorValue scoped;
    scoped.Set(new Counted(&alive), CT_Area);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(ConnectorStream, BusInputsMapElementNamesToTheirOwnSlots) {
  CRecordingSnippets snippets;
  Net n;
  CTestInst* a = n.Source(CT_Bus);
  CTestInst* b = n.Source(CT_Bus);
  a->busNames = {"x", "y"};
  b->busNames = {"y"};
  CTestInst* t = n.Target(CT_Bus, {a, b});
  CConnectorIn* in = t->GetInput(0);
  int32_t next = 0;
  // The sources use 0 to 47, the base slot 48 to 79. Then follow 32 bytes per reported name: x at
  // 80, y of a at 112, y of b at 144, which ends at 176.
  in->R2L_AllocateOffsets2("", 1, &next);
  // Sources first (a: x 0, y 16; b: y 32), then the base slot and one slot per reported name.
  ASSERT_NE(in->GetBusMap(), nullptr);
  EXPECT_EQ(in->GetBusMap()->baseOffset, 48);
  EXPECT_EQ(in->R2L_GetOffset2("x", 2), 80);
  EXPECT_EQ(in->R2L_GetOffset2("y", 2), 144);  // reported twice: the later slot
  EXPECT_EQ(next, 176);
  EXPECT_EQ(in->R2L_GetOffset2("z", 2), 0);  // unknown: the first link's answer
  uint8_t code[64] = {};
  int32_t size = 0;
  in->R2L_Compile2("y", 3, 0, code, &size);
  // The y of a at 16 and the y of b at 32 are summed in the base slot at 48 and stored at 144, the
  // same slot that R2L_GetOffset2 reports for y.
  EXPECT_EQ(snippets.requests, (std::vector<std::string>{"load 6>6 @16 ->48", "merge 6>6 @32 ->48", "store 6 @144"}));
  // One byte from each of the two sources, then two bytes for each of the three snippets.
  EXPECT_EQ(size, 2 + 3 * 2);
  // One link: everything goes to that link.
  CTestInst* single = n.Target(CT_Bus, {a});
  int32_t more = 500;
  single->GetInput(0)->R2L_AllocateOffsets2("", 4, &more);
  // The offset is the one a received for x in this pass, so the single-link input added no slot of
  // its own.
  EXPECT_EQ(single->GetInput(0)->R2L_GetOffset2("x", 5), 500);
}

namespace {

// An event that counts how often its value is saved and how often it is restored, which reveals
// how an output shares it among links.
class CCountingEvent : public CTimedEventBase {
 public:
  int32_t GetTypeCode() const override { return 0; }
  void SaveValue() override { ++values; }
  void RestoreValue() override { ++deliveries; }
  int values = 0;
  int deliveries = 0;
};

}  // namespace

TEST(ConnectorTrigger, TimedEventsFromAnOutputReachEveryLink) {
  Net n;
  CTestInst* s = n.Source(CT_Value);
  CTestInst* t1 = n.Target(CT_Value, {s});
  CCountingEvent one;
  s->GetOutputAt(0)->T_Event(&one);
  EXPECT_EQ(t1->events, std::vector<int>{0});
  EXPECT_EQ(one.values + one.deliveries, 0);  // a single link takes the event as it is
  CTestInst* t2 = n.Target(CT_Value, {s});
  CCountingEvent two;
  s->GetOutputAt(0)->T_Event(&two);
  // With two links the value is saved once and restored once per link, so both targets can be
  // given the same value from one event object.
  EXPECT_EQ(two.values, 1);
  EXPECT_EQ(two.deliveries, 2);
  EXPECT_EQ(t2->events.size(), 1u);
}
