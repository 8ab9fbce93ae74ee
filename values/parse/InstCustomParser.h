#pragma once
// Parses the text of its String input with the grammar linked to its Rule output and reports
// whether the whole text matched; the grammar's actions fire while it parses. The rule is fetched
// after loading, on RefreshLinks and on OnRecompileRequest only.
#include "engine/component/Inst.h"
#include "values/support/ParserRule.h"

// 243 CInstCustomParser
namespace CustomParserPins {
namespace In { enum : int { kText }; }
namespace Out { enum : int { kRule, kMatched, kBegin, kEnd }; }
}  // namespace CustomParserPins

// Input: 0 String text (a trigger parses it). Outputs: 0 Rule, 1 Boolean whole text matched,
// 2 parse begins, 3 parse ended.
class CInstCustomParser : public CInst {
 public:
  CInstCustomParser(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);

  void RefreshLinks() override;
  bool TriggerOnLinkChange(int i) override;
  void OnRecompileRequest() override;
  bool R2L_GetBoolean(TriggerId id, int i) override;
  void L2R_TriggerId(TriggerId id, int i) override;

  bool GetResult() const { return m_result; }

 private:
  void FetchRule();

  CParserRule::Ptr m_linkedRule;
  bool m_result = false;
};
