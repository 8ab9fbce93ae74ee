#pragma once
// Components that hold or work on a string array: the editable array, the fixed-size array, the
// history of a text, the array cut in two, the search and the element reader. Answered lists are
// owned by the component and stay valid until it next changes or refills them.
#include "engine/component/Inst.h"
#include "values/arrays/InstArrayOf.h"

namespace StringArrayPins {
namespace In { enum : int { kValue, kIndex, kSet, kClear, kReplace, kInsert, kRemove }; }
namespace Out { enum : int { kArray, kChanged, kSize }; }
}
namespace StringArrayFixedSizePins {
namespace In { enum : int { kSource, kSize, kFill, kBuild }; }
namespace Out { enum : int { kArray }; }
}
namespace StringArrayHistoryPins {
namespace In { enum : int { kLength, kValue, kPush, kOldestFirst }; }
namespace Out { enum : int { kHistory }; }
}
namespace StringArraySplitPins {
namespace In { enum : int { kArray, kIndex }; }
namespace Out { enum : int { kHead, kTail }; }
}
namespace StringArrayFindPins {
namespace In { enum : int { kArray, kSearch, kCaseSensitive, kFromEnd }; }
namespace Out { enum : int { kIndex }; }
}
namespace StringGetAtPins {
namespace In { enum : int { kArray, kIndex, kGet }; }
namespace Out { enum : int { kValue, kDone }; }
}

// The string element type of the array family. Only a link change at the replace input triggers
// it; files older than version 70 hold no record for it.
class CInstStringArray : public TInstArray<CString> {
 public:
  using TInstArray::TInstArray;
  bool TriggerOnLinkChange(int i) override;
  void LoadState(CArchive& ar, int version) override;
};

class CInstStringArrayFixedSize : public TInstArrayFixedSize<CString> {
 public:
  using TInstArrayFixedSize::TInstArrayFixedSize;
};

// The buffer lists the newest text first; the reversed copy the oldest first.
class CInstStringArrayHistory : public TInstArrayHistory<CString> {
 public:
  using TInstArrayHistory::TInstArrayHistory;
};

// Head and tail are computed by each pull of their output.
class CInstStringArraySplit : public CInst {
 public:
  CInstStringArraySplit(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
  StringArray* R2L_GetStringArray(TriggerId id, int i) override;

 private:
  StringArray m_head;
  StringArray m_tail;
};

class CInstStringArrayFind : public CInst {
 public:
  CInstStringArrayFind(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void L2R_TriggerId(TriggerId id, int i) override;
  int32_t R2L_GetInt(TriggerId id, int i) override;
};

// The element reader of the string family: the read text on output 0.
class CInstStringGetAt : public TInstGetAt<CString> {
 public:
  using TInstGetAt::TInstGetAt;
  CString R2L_GetString(TriggerId id, int i) override;
};
