/*
 * A trigger pulls the text and parses it with the rule cached by the last FetchRule; it never asks
 * for the grammar itself. The outcome goes into m_result before the matched output fires, so a
 * receiver that pulls in response gets the answer of this parse.
 */
#include "values/parse/InstCustomParser.h"

#include "engine/component/ConnectorOut.h"
#include "platform/base/StringTable.h"
#include "values/support/FloatListSupport.h"

namespace {

namespace ParserOut = CustomParserPins::Out;

}  // namespace

CInstCustomParser::CInstCustomParser(int typeId, CSynth* synth, CInstCustom* parent, int x, int y)
    : CInst(static_cast<uint16_t>(typeId), synth, parent, static_cast<uint16_t>(x), static_cast<uint16_t>(y)) {
  QueueForRelink();
}

void CInstCustomParser::RefreshLinks() {
  CInst::RefreshLinks();
  FetchRule();
}

bool CInstCustomParser::TriggerOnLinkChange(int) { return false; }

void CInstCustomParser::OnRecompileRequest() { FetchRule(); }

void CInstCustomParser::FetchRule() {
  if (!GetSynth()) return;
  CConnectorOut* out = GetOutputAt(ParserOut::kRule);
  // The new id matters: a rule component rebuilds its rule only for an id other than its last one.
  CParserRule* rule = out ? out->L2R_GetRule(NewTriggerId()) : nullptr;
  // The holder is shared: a component deleted later leaves it matching nothing.
  m_linkedRule = rule ? rule->shared_from_this() : nullptr;
}

bool CInstCustomParser::R2L_GetBoolean(TriggerId, int i) { return i == ParserOut::kMatched && m_result; }

void CInstCustomParser::L2R_TriggerId(TriggerId id, int) {
  const CString text = InputString(this, CustomParserPins::In::kText, id);
  if (!m_linkedRule) {
    // Without a rule the answer is false and only the matched output fires, neither begin nor end.
    m_result = false;
    FireOutput(this, ParserOut::kMatched, id);
    return;
  }
  FireOutput(this, ParserOut::kBegin, id);
  // Keep the rule alive through the parse even if an action's receiver refetches.
  const CParserRule::Ptr rule = m_linkedRule;
  m_result = rule->ParseWhole(text.GetString());
  FireOutput(this, ParserOut::kMatched, id);
  FireOutput(this, ParserOut::kEnd, id);
}
