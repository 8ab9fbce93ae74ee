// Queues and stacks of floats and ints: push, pop, clear, content, the pulls and the records.
#include "tests/values/ValuesTestKit.h"
#include "values/arrays/InstQueueStack.h"

namespace queue_stack_test {

namespace In = QueueStackPins::In;
namespace Out = QueueStackPins::Out;
using Fired = std::vector<int>;

// The tests pick components by type number: 559 and 587 are the float and int queues, 238 and 588
// the float and int stacks. They share one set of inputs and outputs, so most checks run in a loop
// over the types.
class QueueStackTest : public ValuesTest {};

// Lets float and int kinds be compared with one expected list. The int pull answers null for the
// float kinds, so the float pull is tried next and its elements are cut to ints. The list with
// -999 stands for neither pull answering, and it matches no expected content.
IntArray Content(CInst* inst) {
  if (const IntArray* ints = inst->R2L_GetIntArray(0, Out::kContent)) return *ints;
  const FloatArray* floats = inst->R2L_GetFloatArray(0, Out::kContent);
  return floats ? IntArray(floats->begin(), floats->end()) : IntArray{-999};
}

// The head must be asked with the pull that fits the kind, because the int pull answers 0 on a
// float kind.
int32_t Head(CInst* inst, bool ints) {
  return ints ? inst->R2L_GetInt(0, Out::kHead) : static_cast<int32_t>(inst->R2L_GetFloat(0, Out::kHead));
}

TEST_F(QueueStackTest, PushPopAndClearInEachOrder) {
  // The content output lists the element that pops next first. After pushing 1, 2, 3 a queue shows
  // 1, 2, 3 and pops 1, while a stack shows 3, 2, 1 and pops 3. That is why the head is compared
  // with the front of the list for both.
  struct Kind {
    int type;
    bool ints;
    IntArray afterPushes, afterPop;
  } kinds[] = {
      {559, false, {1, 2, 3}, {2, 3}},
      {587, true, {1, 2, 3}, {2, 3}},
      {238, false, {3, 2, 1}, {2, 1}},
      {588, true, {3, 2, 1}, {2, 1}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.type);
    CInst* inst = Make(k.type);
    Probe* value = Feed(inst, In::kValue, k.ints ? CT_Int : CT_Float);
    Probe* sink = Watch(inst);
    for (int v : {1, 2, 3}) {
      // Both fields are set so that the same loop feeds a source of either type.
      value->number = v;
      value->value = static_cast<float>(v);
      Fire(inst, In::kPush);
    }
    EXPECT_EQ(Content(inst), k.afterPushes);
    EXPECT_EQ(Head(inst, k.ints), k.afterPushes.front());
    EXPECT_EQ(inst->R2L_GetInt(0, Out::kCount), 3);
    // Each of the three pushes fires content, head and count in output order.
    EXPECT_EQ(sink->FiredInputs(), (Fired{0, 1, 2, 0, 1, 2, 0, 1, 2}));
    sink->fired.clear();
    Fire(inst, In::kPop);
    EXPECT_EQ(Content(inst), k.afterPop);
    EXPECT_EQ(Head(inst, k.ints), k.afterPop.front());
    EXPECT_EQ(sink->FiredInputs(), (Fired{0, 1, 2}));
    // The int pull of the head output answers the head only for the int kinds.
    EXPECT_EQ(inst->R2L_GetInt(0, Out::kHead), k.ints ? k.afterPop.front() : 0);
    EXPECT_EQ(inst->R2L_GetInt(0, Out::kContent), 0);
    Fire(inst, In::kClear);
    EXPECT_EQ(Content(inst), IntArray{});
    // An empty container answers 0 for its head, so a reader needs the count to tell this from a
    // stored 0.
    EXPECT_EQ(Head(inst, k.ints), 0);
    // The pop that follows runs on an empty container and must add nothing, so the firings of the
    // clear are dropped first.
    sink->fired.clear();
    Fire(inst, In::kPop);  // empty: nothing
    EXPECT_TRUE(sink->fired.empty());
    Fire(inst, In::kClear);  // empty: still fires
    EXPECT_EQ(sink->FiredInputs(), (Fired{0, 1, 2}));
    EXPECT_EQ(inst->R2L_GetFloatArray(0, Out::kHead), nullptr);
    EXPECT_EQ(inst->R2L_GetIntArray(0, Out::kCount), nullptr);
  }
}

// A push pulls its value exactly once. Type 559 does so with the arriving id and the other three
// with a different one, which a source that counts or filters by id can notice.
TEST_F(QueueStackTest, PushReadIdsAndFiredIds) {
  for (int type : {559, 587, 238, 588}) {
    SCOPED_TRACE(type);
    CInst* inst = Make(type);
    Probe* value = Feed(inst, In::kValue, type == 587 || type == 588 ? CT_Int : CT_Float);
    Probe* sink = Watch(inst);
    const TriggerId received = Fire(inst, In::kPush);
    ASSERT_EQ(value->pulls.size(), 1u);
    // Only the float queue reads the value with the received id.
    EXPECT_EQ(value->pulls[0] == received, type == 559);
    ASSERT_EQ(sink->fired.size(), 3u);
    // The first and the third firing of a push share one id.
    EXPECT_EQ(sink->fired[0].second, sink->fired[2].second);
  }
}

// A loaded array keeps its order for both kinds: the first element becomes the head. From [5, 6,
// 7] a pop removes 5, for the stack as well as for the queue.
TEST_F(QueueStackTest, ContentInputLoadsTheArrayOnItsLinkAndTheFirstElementIsTheHead) {
  for (int type : {587, 588}) {
    SCOPED_TRACE(type);
    auto* inst = Make(type);
    Probe* sink = Watch(inst);
    Fire(inst, In::kContent);  // unlinked: nothing
    EXPECT_TRUE(sink->fired.empty());
    Probe* source = FeedInts(inst, In::kContent, {5, 6, 7});  // the link loads it at once
    EXPECT_EQ(Content(inst), (IntArray{5, 6, 7}));
    EXPECT_EQ(inst->R2L_GetInt(0, Out::kHead), 5);
    EXPECT_EQ(sink->FiredInputs(), (Fired{0, 1, 2}));
    Fire(inst, In::kPop);
    EXPECT_EQ(Content(inst), (IntArray{6, 7}));
    EXPECT_EQ(inst->R2L_GetInt(0, Out::kHead), 6);
    // An empty array is still an array and empties the container. A missing one, tested next,
    // leaves the content alone. The 0 pushed in between makes that visible, since an empty
    // container would look the same in both cases.
    source->ints.clear();
    Fire(inst, In::kContent);
    EXPECT_EQ(inst->R2L_GetInt(0, Out::kCount), 0);
    source->hasArray = false;
    Fire(inst, In::kPush);  // the value input is unlinked: pushes 0
    Fire(inst, In::kContent);  // a missing array does nothing
    EXPECT_EQ(Content(inst), IntArray{0});
  }
  // Linking a trigger source to push does nothing by itself.
  CInst* queue = Make(559);
  Feed(queue, In::kPush, CT_Trigger);
  // The trigger source is linked but has not fired, so the count would be 1 here if the link alone
  // pushed.
  EXPECT_EQ(queue->R2L_GetInt(0, Out::kCount), 0);
}

// A stack's record runs in push order, which is the reverse of its content output, and a queue's
// record runs in the same order as its content. Code that writes these records has to keep that
// difference, or a loaded stack would come out upside down.
TEST_F(QueueStackTest, RecordsHoldTheElementsFrontFirstOrBottomFirst) {
  // A stack with content [3, 2, 1] stores 1, 2, 3.
  for (int type : {238, 588}) {
    CInst* stack = Make(type);
    FeedInts(stack, In::kContent, {3, 2, 1});
    if (type == 238) FeedArray(stack, In::kContent, {3, 2, 1});
    const std::vector<uint8_t> bytes = StateBytes(stack);
    // The count comes first and is an int for both kinds. The elements after it are ints or floats
    // according to the type.
    std::vector<uint8_t> expected = I32Bytes({3});
    for (int v : {1, 2, 3}) type == 588 ? PutI32(expected, v) : PutF32(expected, static_cast<float>(v));
    EXPECT_EQ(bytes, expected) << type;
    CInst* copy = Make(type);
    EXPECT_EQ(LoadStateBytes(copy, bytes), 0u);
    // Loading turns the order round again: the 3 stored last is back at the head.
    EXPECT_EQ(Content(copy), (IntArray{3, 2, 1})) << type;
    EXPECT_EQ(copy->R2L_GetInt(0, Out::kCount), 3);
    ExpectRoundTrip(copy, type);
    ExpectDamagedRecordsFail(type, bytes, {0});
  }
  for (int type : {559, 587}) {
    std::vector<uint8_t> bytes = I32Bytes({2});
    for (int v : {4, 9}) type == 587 ? PutI32(bytes, v) : PutF32(bytes, static_cast<float>(v));
    CInst* queue = Make(type);
    EXPECT_EQ(LoadStateBytes(queue, bytes), 0u);
    EXPECT_EQ(Content(queue), (IntArray{4, 9})) << type;
    ExpectRoundTrip(queue, type);
    ExpectDamagedRecordsFail(type, bytes, {0});
    // The negative count gives an empty queue and the 5 behind it stays unread, so four bytes are
    // left.
    EXPECT_EQ(LoadStateBytes(Make(type), I32Bytes({-1, 5})), 4u);
  }
  // A float stack from a file older than version 110 holds no record.
  const std::vector<uint8_t> record = I32Bytes({1, 0x3F800000});
  CInst* old = Make(238);
  // At version 109 the eight bytes are left untouched and the stack stays empty. Version 110 reads
  // the same bytes as one element, whose bits are those of 1.0f.
  EXPECT_EQ(LoadStateBytes(old, record, 109), record.size());
  EXPECT_EQ(old->R2L_GetInt(0, Out::kCount), 0);
  CInst* current = Make(238);
  EXPECT_EQ(LoadStateBytes(current, record, 110), 0u);
  EXPECT_EQ(current->R2L_GetFloat(0, Out::kHead), 1.0f);
}

}  // namespace queue_stack_test
