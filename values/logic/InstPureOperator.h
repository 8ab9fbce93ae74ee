#pragma once
// The pure operator: a component that keeps no value. A trigger passes on to output 0 with the
// same id unless that id is the last one it passed (so a trigger reaching it through two inputs
// leaves it once), and the result is computed from the inputs whenever output 0 is pulled.
// It stores nothing in the schematic.
#include "engine/component/Inst.h"

class CInstPureOperator : public CInst {
 public:
  CString GetTypeName() override;
  CString GetTypeHelp() override;
  void L2R_TriggerId(TriggerId id, int i) override;

 protected:
  // nameId / helpId: the string ids of the type's name and help text.
  CInstPureOperator(int typeId, CSynth* synth, CInstCustom* parent, int x, int y, int nameId, int helpId);
  // True when output o exists and currently carries the data type (the request is answered).
  bool Answers(int o, int type);

 private:
  int m_nameId;
  int m_helpId;
  TriggerId m_lastTriggerId = -1;
};
