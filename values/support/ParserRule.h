#pragma once
// The value on Rule links: one element of a run-time grammar. A CParserRule is a shared holder of
// one parser. Rules refer to each other through their holders (so a later rebuild of a rule is seen
// by every rule that refers to it, and references may form cycles); a copy takes the parser held at
// that moment. The grammar machinery stays in its own translation unit (RuleGrammar.cpp).
#include <memory>

#include "engine/core/ProtocolTypes.h"

// Receives the text matched by an action's subject (white space trimmed at both ends). The link is
// cleared when the receiver goes, so rules that outlive it report to nobody.
class IRuleMatchReceiver {
 public:
  virtual void OnRuleMatch(const CString& text) = 0;

 protected:
  ~IRuleMatchReceiver() = default;
};
struct CRuleMatchLink {
  IRuleMatchReceiver* receiver = nullptr;
};
using RuleMatchLinkPtr = std::shared_ptr<CRuleMatchLink>;

class CParserRule : public std::enable_shared_from_this<CParserRule> {
 public:
  using Ptr = std::shared_ptr<CParserRule>;

  CParserRule();
  ~CParserRule();
  CParserRule(const CParserRule&) = delete;
  CParserRule& operator=(const CParserRule&) = delete;

  // True while the holder holds a parser (a holder without one matches nothing).
  bool HasParser() const;

  // Builders: each replaces the held parser. `next` (may be null) follows the element, referred to
  // through its holder.
  void SetAlnum(const Ptr& next);   // one ASCII letter or digit
  void SetAlpha(const Ptr& next);   // one ASCII letter
  void SetInt(const RuleMatchLinkPtr& action, const Ptr& next);   // signed decimal 32-bit integer
  void SetReal(const RuleMatchLinkPtr& action, const Ptr& next);  // decimal number with fraction and exponent
  void SetLiteral(const CString& text, const Ptr& next);          // the text itself, contiguous
  void SetRange(char first, char last, const Ptr& next);          // one byte first..last, compared signed
  void SetSequence(const Ptr& first, const Ptr& second);
  void SetAlternative(const Ptr& first, const Ptr& second);
  void SetStar(const Ptr& operand);
  void SetPlus(const Ptr& operand);
  void SetOptional(const Ptr& operand);
  // watched carrying the action, followed by next when given.
  void SetAction(const Ptr& watched, const RuleMatchLinkPtr& action, const Ptr& next);
  // Takes the parser that other holds now (later rebuilds of other are not seen).
  void CopyFrom(const CParserRule& other);
  // Makes the holder match nothing, and lets go of every rule it referred to.
  void SetNeverMatching();

  // Parses a zero-terminated text: skips white space at its start, runs the rule, and answers true
  // when the rule matched and its match ended exactly at the end of the text. A parse that runs
  // into a bound (rule entries nested too deep, as in a left-recursive network, or too many rule
  // entries in all) fails as a whole instead of exhausting the stack or running on for ever.
  bool ParseWhole(const char* text) const;

  struct Impl;
  Impl& GetImpl() const { return *m_impl; }

 private:
  std::unique_ptr<Impl> m_impl;
};

// How deep rule references may nest during one parse before the entry fails.
constexpr int kMaxRuleNesting = 10000;
// How many rule entries one parse may make in all: a base, and more for each byte of the text, so
// that a long text parses in full while a network that backtracks exponentially on a short one
// gives up within milliseconds.
constexpr long kMaxRuleEntries = 250000;
constexpr long kRuleEntriesPerByte = 64;
