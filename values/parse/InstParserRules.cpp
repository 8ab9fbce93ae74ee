#include "values/parse/InstParserRules.h"

#include <cstdlib>

#include "engine/links/ConnectorOut.h"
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
  m_lastRequestId = id;
  Build(id);
  return m_rule.get();
}

CParserRule::Ptr CInstRuleBase::Operand(int o, TriggerId id) {
  CConnectorOut* out = GetOutputAt(static_cast<int16_t>(o));
  CParserRule* rule = out ? out->L2R_GetRule(id) : nullptr;
  return rule ? rule->shared_from_this() : nullptr;
}

CInstRuleWithAction::CInstRuleWithAction(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInstRuleBase(typeId, synth, parent, x, y), m_matchLink(std::make_shared<CRuleMatchLink>()) {
  m_matchLink->receiver = this;
}

CInstRuleWithAction::~CInstRuleWithAction() { m_matchLink->receiver = nullptr; }

// --- Elements ----------------------------------------------------------------------------------

CString CInstRuleAlnum::GetTypeName() { return LoadResString(25101).c_str(); }
CString CInstRuleAlnum::GetTypeHelp() { return LoadResString(25100).c_str(); }
void CInstRuleAlnum::Build(TriggerId id) { m_rule->SetAlnum(Operand(RuleOut::kNext, id)); }

CString CInstRuleAlpha::GetTypeName() { return LoadResString(25103).c_str(); }
CString CInstRuleAlpha::GetTypeHelp() { return LoadResString(25102).c_str(); }
void CInstRuleAlpha::Build(TriggerId id) { m_rule->SetAlpha(Operand(RuleOut::kNext, id)); }

CString CInstRuleInt::GetTypeName() { return LoadResString(25105).c_str(); }
CString CInstRuleInt::GetTypeHelp() { return LoadResString(25104).c_str(); }
void CInstRuleInt::Build(TriggerId id) { m_rule->SetInt(m_matchLink, Operand(RuleOut::kNext, id)); }
int32_t CInstRuleInt::R2L_GetInt(TriggerId, int) { return m_value; }

void CInstRuleInt::OnRuleMatch(const CString& text) {
  // The text is what the integer parser accepted: an optional sign and digits within 32 bits.
  m_value = static_cast<int32_t>(std::strtol(text.GetString(), nullptr, 10));
  FireOutput(this, RuleOut::kValue, NewTriggerId());
}

CString CInstRuleReal::GetTypeName() { return LoadResString(25115).c_str(); }
CString CInstRuleReal::GetTypeHelp() { return LoadResString(25114).c_str(); }
void CInstRuleReal::Build(TriggerId id) { m_rule->SetReal(m_matchLink, Operand(RuleOut::kNext, id)); }
float CInstRuleReal::R2L_GetFloat(TriggerId, int) { return m_value; }

void CInstRuleReal::OnRuleMatch(const CString& text) {
  m_value = static_cast<float>(ParseDoubleCLocale(text.GetString()));
  FireOutput(this, RuleOut::kValue, NewTriggerId());
}

CString CInstRuleString::GetTypeName() { return LoadResString(25121).c_str(); }
CString CInstRuleString::GetTypeHelp() { return LoadResString(25120).c_str(); }

void CInstRuleString::Build(TriggerId id) {
  m_text = InputString(this, RulePins::In::kText, id);
  m_rule->SetLiteral(m_text, Operand(RuleOut::kNext, id));
}

CString CInstRuleRange::GetTypeName() { return LoadResString(25113).c_str(); }
CString CInstRuleRange::GetTypeHelp() { return LoadResString(25112).c_str(); }
bool CInstRuleRange::TriggerOnLinkChange(int i) { return CInst::TriggerOnLinkChange(i); }

void CInstRuleRange::Build(TriggerId id) {
  m_text = InputString(this, RulePins::In::kText, id);
  CParserRule::Ptr next = Operand(RuleOut::kNext, id);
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

CString CInstRuleSequence::GetTypeName() { return LoadResString(25117).c_str(); }
CString CInstRuleSequence::GetTypeHelp() { return LoadResString(25116).c_str(); }

void CInstRuleSequence::Build(TriggerId id) {
  CParserRule::Ptr first = Operand(RuleOperatorOut::kFirst, id);
  CParserRule::Ptr second = Operand(RuleOperatorOut::kSecond, id);
  BuildPair(*m_rule, first, second, [&](const auto& a, const auto& b) { m_rule->SetSequence(a, b); });
}

CString CInstRuleOr::GetTypeName() { return LoadResString(25109).c_str(); }
CString CInstRuleOr::GetTypeHelp() { return LoadResString(25108).c_str(); }

void CInstRuleOr::Build(TriggerId id) {
  CParserRule::Ptr first = Operand(RuleOperatorOut::kFirst, id);
  CParserRule::Ptr second = Operand(RuleOperatorOut::kSecond, id);
  BuildPair(*m_rule, first, second, [&](const auto& a, const auto& b) { m_rule->SetAlternative(a, b); });
}

CString CInstRuleStar::GetTypeName() { return LoadResString(25119).c_str(); }
CString CInstRuleStar::GetTypeHelp() { return LoadResString(25118).c_str(); }

void CInstRuleStar::Build(TriggerId id) {
  if (CParserRule::Ptr operand = Operand(RuleOperatorOut::kFirst, id)) m_rule->SetStar(operand);
}

CString CInstRulePlus::GetTypeName() { return LoadResString(25111).c_str(); }
CString CInstRulePlus::GetTypeHelp() { return LoadResString(25110).c_str(); }

void CInstRulePlus::Build(TriggerId id) {
  if (CParserRule::Ptr operand = Operand(RuleOperatorOut::kFirst, id)) m_rule->SetPlus(operand);
}

CString CInstRuleOptional::GetTypeName() { return LoadResString(25107).c_str(); }
CString CInstRuleOptional::GetTypeHelp() { return LoadResString(25106).c_str(); }
bool CInstRuleOptional::TriggerOnLinkChange(int i) { return CInst::TriggerOnLinkChange(i); }

void CInstRuleOptional::Build(TriggerId id) {
  if (CParserRule::Ptr operand = Operand(RuleOperatorOut::kFirst, id)) m_rule->SetOptional(operand);
}

CString CInstRuleAction::GetTypeName() { return LoadResString(25099).c_str(); }
CString CInstRuleAction::GetTypeHelp() { return LoadResString(25098).c_str(); }
CString CInstRuleAction::R2L_GetString(TriggerId, int) { return m_matched; }

void CInstRuleAction::Build(TriggerId id) {
  CParserRule::Ptr next = Operand(RuleActionOut::kNext, id);
  CParserRule::Ptr watched = Operand(RuleActionOut::kWatched, id);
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
