#pragma once
// The first-in first-out queue and the last-in first-out stack of texts. Each keeps its content as
// one list in the order offered on its array output: the queue front first, the stack top first.
#include "engine/component/Inst.h"

namespace StringQueuePins {  // the stack has the same pins
namespace In { enum : int { kValue, kPush, kTake, kClear, kReplace }; }
namespace Out { enum : int { kFirst, kCount, kContent }; }
}

class CInstStringSequence : public CInst {
 public:
  CInstStringSequence(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool stack);

  CString GetTypeName() override;
  CString GetTypeHelp() override;
  // Record: i32 count, then the texts in push order (queue front first, stack bottom first);
  // reading pushes them in that order without firing.
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;
  bool TriggerOnLinkChange(int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;
  CString R2L_GetString(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

  const StringArray& GetContent() const { return m_content; }

 private:
  void Push(const CString& value);

  bool m_stack;
  StringArray m_content;
};

class CInstStringQueue : public CInstStringSequence {
 public:
  CInstStringQueue(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

// An array given to the replace input lists the stack from the top down, as the content output
// does: its first element becomes the top.
class CInstStringStack : public CInstStringSequence {
 public:
  CInstStringStack(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
