/*
 * A request for a rule travels from component to component through Build and Operand under one id,
 * and each component writes the combination of its operands into its own m_rule. That holder stays
 * the same object for the component's whole life, so rules that refer to it see a rebuild without
 * being linked again. During a parse the matches come back through OnRuleMatch, which stores the
 * value first and fires afterwards, so that a receiver pulling at once gets the new one.
 */
#include "values/parse/InstParserRules.h"

#include <cstdlib>

#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace RuleOut = RulePins::Out;
namespace RuleOperatorOut = RulePins::OperatorOut;
namespace RuleActionOut = RulePins::ActionOut;

}  // namespace

// --- Base --------------------------------------------------------------------------------------

CInstRuleBase::CInstRuleBase(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)),
      m_rule(std::make_shared<CParserRule>()) {}

CInstRuleBase::~CInstRuleBase() {
  // Rules elsewhere may still refer to this holder: from now on it matches nothing, and it lets
  // go of the rules it referred to (which also breaks reference cycles).
  m_rule->SetNeverMatching();
}

bool CInstRuleBase::TriggerOnLinkChange(int) { return false; }

CParserRule* CInstRuleBase::L2R_GetRule(TriggerId id, int) {
  if (id == m_lastRequestId) return m_rule.get();
  // Stored before Build, or a cycle would never end: if A asks B and B asks A, the second request
  // to A carries the same id and returns above with the holder.
  m_lastRequestId = id;
  Build(id);
  return m_rule.get();
}

CParserRule::Ptr CInstRuleBase::Operand(int o, TriggerId id) {
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(o));
  CParserRule* rule = out ? out->L2R_GetRule(id) : nullptr;
  // Sharing ownership keeps the operand's holder alive after its component is deleted.
  return rule ? rule->shared_from_this() : nullptr;
}

CInstRuleWithAction::CInstRuleWithAction(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstRuleBase(typeId, synth, parent, x, y), m_matchLink(std::make_shared<CRuleMatchLink>()) {
  // The link holds a plain pointer, while the rule shares the link itself and may outlive this
  // component; the destructor therefore has to clear the pointer.
  m_matchLink->receiver = this;
}

CInstRuleWithAction::~CInstRuleWithAction() { m_matchLink->receiver = nullptr; }

// --- Elements ----------------------------------------------------------------------------------

void CInstRuleAlnum::Build(TriggerId id) { m_rule->SetAlnum(Operand(RuleOut::kNext, id)); }

void CInstRuleAlpha::Build(TriggerId id) { m_rule->SetAlpha(Operand(RuleOut::kNext, id)); }

// An element is set even when no next rule is linked and the operand is null, unlike the operators
// below, which then keep their rule.
void CInstRuleInt::Build(TriggerId id) { m_rule->SetInt(m_matchLink, Operand(RuleOut::kNext, id)); }
int32_t CInstRuleInt::R2L_GetInt(TriggerId, int) { return m_value; }

void CInstRuleInt::OnRuleMatch(const CString& text) {
  // The text is what the integer parser accepted: an optional sign and digits within 32 bits.
  m_value = static_cast<int32_t>(std::strtol(text.GetString(), nullptr, 10));
  // A match arrives without a trigger id, so the output fires with a new one.
  FireOutput(this, RuleOut::kValue, NewTriggerId());
}

void CInstRuleReal::Build(TriggerId id) { m_rule->SetReal(m_matchLink, Operand(RuleOut::kNext, id)); }
float CInstRuleReal::R2L_GetFloat(TriggerId, int) { return m_value; }

void CInstRuleReal::OnRuleMatch(const CString& text) {
  m_value = static_cast<float>(ParseDoubleCLocale(text.GetString()));
  FireOutput(this, RuleOut::kValue, NewTriggerId());
}

void CInstRuleString::Build(TriggerId id) {
  m_text = InputString(this, RulePins::In::kText, id);
  m_rule->SetLiteral(m_text, Operand(RuleOut::kNext, id));
}

// Goes back to the behaviour of CInst, where CInstRuleBase answers false for every connector.
bool CInstRuleRange::TriggerOnLinkChange(int i) { return CInst::TriggerOnLinkChange(i); }

void CInstRuleRange::Build(TriggerId id) {
  m_text = InputString(this, RulePins::In::kText, id);
  CParserRule::Ptr next = Operand(RuleOut::kNext, id);
  // The next rule has already been asked for, so it is rebuilt for this id even when the range
  // stays as it was. The text "az" gives a range from a to z.
  if (m_text.GetLength() < 2) return;
  m_rule->SetRange(m_text[0], m_text[1], next);
}

// --- Operators ---------------------------------------------------------------------------------

namespace {

// Two operands: both give the combined rule, one a copy of that one's rule, none leaves the rule.
template <typename Combine>
void BuildPair(CParserRule& rule, const CParserRule::Ptr& first, const CParserRule::Ptr& second, Combine combine) {
  if (first && second) {
    combine(first, second);
  } else if (first || second) {
    rule.CopyFrom(first ? *first : *second);
  }
}

}  // namespace

// Both operands are fetched before m_rule is changed. In a cycle one of them may be m_rule itself,
// which gets its new content only afterwards.
void CInstRuleSequence::Build(TriggerId id) {
  CParserRule::Ptr first = Operand(RuleOperatorOut::kFirst, id);
  CParserRule::Ptr second = Operand(RuleOperatorOut::kSecond, id);
  BuildPair(*m_rule, first, second, [&](const auto& a, const auto& b) { m_rule->SetSequence(a, b); });
}

void CInstRuleOr::Build(TriggerId id) {
  CParserRule::Ptr first = Operand(RuleOperatorOut::kFirst, id);
  CParserRule::Ptr second = Operand(RuleOperatorOut::kSecond, id);
  BuildPair(*m_rule, first, second, [&](const auto& a, const auto& b) { m_rule->SetAlternative(a, b); });
}

// With nothing linked, the rule from the last successful build stays in force; Plus and Optional
// do the same.
void CInstRuleStar::Build(TriggerId id) {
  if (CParserRule::Ptr operand = Operand(RuleOperatorOut::kFirst, id)) m_rule->SetStar(operand);
}

void CInstRulePlus::Build(TriggerId id) {
  if (CParserRule::Ptr operand = Operand(RuleOperatorOut::kFirst, id)) m_rule->SetPlus(operand);
}

bool CInstRuleOptional::TriggerOnLinkChange(int i) { return CInst::TriggerOnLinkChange(i); }

void CInstRuleOptional::Build(TriggerId id) {
  if (CParserRule::Ptr operand = Operand(RuleOperatorOut::kFirst, id)) m_rule->SetOptional(operand);
}

CString CInstRuleAction::R2L_GetString(TriggerId, int) { return m_matched; }

void CInstRuleAction::Build(TriggerId id) {
  CParserRule::Ptr next = Operand(RuleActionOut::kNext, id);
  CParserRule::Ptr watched = Operand(RuleActionOut::kWatched, id);
  // The watched rule decides: with it the action is set, whether or not a next rule is linked.
  // With only a next rule this component passes on a copy of it, and with neither the rule stays.
  if (watched) {
    m_rule->SetAction(watched, m_matchLink, next);
  } else if (next) {
    m_rule->CopyFrom(*next);
  }
}

void CInstRuleAction::OnRuleMatch(const CString& text) {
  m_matched = text;
  FireOutput(this, RuleActionOut::kText, NewTriggerId());
}
