#pragma once
// Queues (first in, first out) and stacks (last in, first out) of floats and ints: push, pop,
// clear and load from an array; they offer the head, the count and the content as an array.
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/component/Inst.h"

// 559 CInstFloatQueue, 587 CInstIntQueue, 238 CInstFloatStack, 588 CInstIntStack
namespace QueueStackPins {
namespace In { enum : int { kValue, kPush, kPop, kClear, kContent }; }
namespace Out { enum : int { kHead, kCount, kContent }; }
}  // namespace QueueStackPins

// The elements are kept as a double-ended sequence (a queue pushes at the back and pops at the
// front, a stack pushes and pops at the back) and, in step with them, as the content list in
// output order: a queue's front first, a stack's top first.
template <typename T, bool kStack>
class TInstQueueStack : public CInst {
 public:
  using List = std::vector<T>;
  TInstQueueStack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  bool TriggerOnLinkChange(int i) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  float R2L_GetFloat(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  FloatArray* R2L_GetFloatArray(TriggerId id, int i) override;
  IntArray* R2L_GetIntArray(TriggerId id, int i) override;

  const List& GetContent() const { return m_content; }
  T GetHead() const { return m_content.empty() ? T{} : m_content.front(); }

 protected:
  // Float queues read the pushed value with the received id, the others with a new one.
  virtual TriggerId PushReadId(TriggerId received) { return (void)received, NewTriggerId(); }

 private:
  void Push(TriggerId id);
  void Pop(TriggerId id);
  void Clear(TriggerId id);
  void LoadContent(TriggerId id);
  // Rebuilds the elements from the content list; false (and both emptied) when memory runs out.
  bool RebuildElements();
  void FireAll(TriggerId id);

  std::deque<T> m_elements;
  List m_content;
};

// Inputs: 0 Float value, 1 push, 2 pop, 3 clear, 4 FloatArray content.
// Outputs: 0 Float front, 1 Int count, 2 FloatArray content.
class CInstFloatQueue : public TInstQueueStack<float, false> {
 public:
  using TInstQueueStack::TInstQueueStack;

 protected:
  TriggerId PushReadId(TriggerId received) override { return received; }
};

// Inputs: 0 Int value, 1 push, 2 pop, 3 clear, 4 IntArray content.
// Outputs: 0 Int front, 1 Int count, 2 IntArray content.
class CInstIntQueue : public TInstQueueStack<int32_t, false> {
 public:
  using TInstQueueStack::TInstQueueStack;
};

// As the float queue, with the top as head. Files older than version 110 hold no record.
class CInstFloatStack : public TInstQueueStack<float, true> {
 public:
  using TInstQueueStack::TInstQueueStack;
  void LoadState(CArchive& ar, int version) override;
};

// As the int queue, with the top as head.
class CInstIntStack : public TInstQueueStack<int32_t, true> {
 public:
  using TInstQueueStack::TInstQueueStack;
};
