#pragma once
// Boolean operators (and, or, exclusive or, not) as pure operators, and the two edge detectors
// that turn a change of a Boolean value into a trigger.
#include "values/logic/InstPureOperator.h"

namespace LogicBinaryPins {
namespace In { enum : int { kFirst, kSecond }; }
namespace Out { enum : int { kResult }; }
}
namespace LogicUnaryPins {
namespace In { enum : int { kValue }; }
namespace Out { enum : int { kResult }; }
}
namespace EdgeDetectorPins {
namespace In { enum : int { kValue }; }
namespace Out { enum : int { kEdge }; }
}

// Input 1 is not asked when input 0 decides the result.
class CInstBooleanAnd : public CInstPureOperator {
 public:
  CInstBooleanAnd(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool R2L_GetBoolean(TriggerId id, int o) override;
};

class CInstBooleanOr : public CInstPureOperator {
 public:
  CInstBooleanOr(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool R2L_GetBoolean(TriggerId id, int o) override;
};

// Both inputs are asked, input 1 first.
class CInstBooleanXOr : public CInstPureOperator {
 public:
  CInstBooleanXOr(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool R2L_GetBoolean(TriggerId id, int o) override;
};

class CInstBoolNot : public CInstPureOperator {
 public:
  CInstBoolNot(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  bool R2L_GetBoolean(TriggerId id, int o) override;
};

// Fires output 0 with the arriving id when the input turns the detector's way. The last state is
// stored (one byte, from file version 40 on); a fresh detector starts from false.
class CInstBoolEdge : public CInst {
 public:
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void L2R_TriggerId(TriggerId id, int i) override;
  void LoadState(CArchive& ar, int version) override;
  void SaveState(CArchive& ar) override;

 protected:
  CInstBoolEdge(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, bool firesOn, int nameId, int helpId);

 private:
  bool m_firesOn;  // the new value that fires
  int m_nameId;
  int m_helpId;
  bool m_lastState = false;
};

class CInstBoolToFalse : public CInstBoolEdge {
 public:
  CInstBoolToFalse(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};

class CInstBoolToTrue : public CInstBoolEdge {
 public:
  CInstBoolToTrue(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
};
