#pragma once
// The rule components: each offers one element of a grammar at its Rule input and finds its
// operands by asking its Rule outputs. A component rebuilds its rule at most once per request id;
// a request that comes back around a cycle gets the holder whose rule is still being built, which
// turns the cycle into recursion. When a component goes, its holder matches nothing from then on,
// so rules elsewhere that still refer to it never reach it.
#include <cstdint>

#include "engine/component/Inst.h"
#include "values/support/ParserRule.h"

// 244 Real, 245 Int, 246 Or, 247 String, 248 Star, 250 Action, 251 Alnum, 252 Sequence, 254 Alpha,
// 255 Plus, 264 Optional, 265 Range
namespace RulePins {
namespace In { enum : int { kRule, kText }; }                  // kText: String and Range only
namespace Out { enum : int { kNext, kValue }; }                // elements: next, then Int/Real value
namespace OperatorOut { enum : int { kFirst, kSecond }; }      // Sequence, Or; Star, Plus, Optional use kFirst
namespace ActionOut { enum : int { kNext, kWatched, kText }; }
}  // namespace RulePins

class CInstRuleBase : public CInst {
 public:
  CInstRuleBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstRuleBase() override;

  bool TriggerOnLinkChange(int i) override;
  CParserRule* L2R_GetRule(TriggerId id, int i) override;

  const CParserRule::Ptr& GetRule() const { return m_rule; }

 protected:
  // Builds the rule for a new request id (operands asked with the same id).
  virtual void Build(TriggerId id) = 0;
  // The rule offered by the component linked to output o (first link only); null when none.
  CParserRule::Ptr Operand(int o, TriggerId id);

  CParserRule::Ptr m_rule;

 private:
  TriggerId m_lastRequestId = -1;
};

// Base of the components whose rule carries an action: it reports matches to the component for
// as long as the component exists.
class CInstRuleWithAction : public CInstRuleBase, public IRuleMatchReceiver {
 public:
  CInstRuleWithAction(int typeId, CSynth* synth, CInstCustom* parent, int x, int y);
  ~CInstRuleWithAction() override;

 protected:
  RuleMatchLinkPtr m_matchLink;
};

class CInstRuleAlnum : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;

 protected:
  void Build(TriggerId id) override;
};

class CInstRuleAlpha : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;

 protected:
  void Build(TriggerId id) override;
};

// Output 1 (Int) fires with every integer matched; pulled, it gives the last one (0 before any).
class CInstRuleInt : public CInstRuleWithAction {
 public:
  using CInstRuleWithAction::CInstRuleWithAction;
  int32_t R2L_GetInt(TriggerId id, int i) override;
  void OnRuleMatch(const CString& text) override;

 protected:
  void Build(TriggerId id) override;

 private:
  int32_t m_value = 0;
};

// Output 1 (Float) fires with every number matched; pulled, it gives the last one (0 before any).
class CInstRuleReal : public CInstRuleWithAction {
 public:
  using CInstRuleWithAction::CInstRuleWithAction;
  float R2L_GetFloat(TriggerId id, int i) override;
  void OnRuleMatch(const CString& text) override;

 protected:
  void Build(TriggerId id) override;

 private:
  float m_value = 0.0f;
};

// The literal text of input 1, read at each new request.
class CInstRuleString : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;

 protected:
  void Build(TriggerId id) override;

 private:
  CString m_text;
};

// One character from the first to the second character of input 1; shorter texts keep the rule.
class CInstRuleRange : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;
  bool TriggerOnLinkChange(int i) override;

 protected:
  void Build(TriggerId id) override;

 private:
  CString m_text;
};

class CInstRuleSequence : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;

 protected:
  void Build(TriggerId id) override;
};

class CInstRuleOr : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;

 protected:
  void Build(TriggerId id) override;
};

class CInstRuleStar : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;

 protected:
  void Build(TriggerId id) override;
};

class CInstRulePlus : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;

 protected:
  void Build(TriggerId id) override;
};

class CInstRuleOptional : public CInstRuleBase {
 public:
  using CInstRuleBase::CInstRuleBase;
  bool TriggerOnLinkChange(int i) override;

 protected:
  void Build(TriggerId id) override;
};

// Output 2 (String) fires with the text the watched rule matched, each time it matches.
class CInstRuleAction : public CInstRuleWithAction {
 public:
  using CInstRuleWithAction::CInstRuleWithAction;
  CString R2L_GetString(TriggerId id, int i) override;
  void OnRuleMatch(const CString& text) override;

 protected:
  void Build(TriggerId id) override;

 private:
  CString m_matched;
};
