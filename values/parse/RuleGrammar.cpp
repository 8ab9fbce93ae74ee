// The grammar machinery behind CParserRule, on the phrase-level scanner: char const* iterators,
// white space skipped before every primitive.
#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_stored_rule.hpp>

#include "platform/mfc/CString.h"
#include "values/support/ParserRule.h"

namespace sp = boost::spirit::classic;

namespace {

using RuleScanner =
    sp::scanner<char const*, sp::scanner_policies<sp::skipper_iteration_policy<>, sp::match_policy, sp::action_policy>>;
using StoredRule = sp::stored_rule<RuleScanner>;

bool IsRuleSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The bounds of the parse running on this thread (a parse started inside an action saves and
// restores its caller's).
struct ParseBounds {
  int nesting = 0;              // rule entries nested now
  const char* frame = nullptr;  // the frame the parse started in
  long entries = 0;             // rule entries so far
  long maxEntries = 0;          // the entry bound for this text
  // Set once the parse has run into a bound: from then on every entry fails, so that
  // backtracking cannot retry the failed branch exponentially often.
  bool exhausted = false;
};
thread_local ParseBounds t_parse;

// Stack a parse may use below its start. Frames differ between the kinds of rules (and grow under
// sanitizers), so the entry count alone does not keep a deep network off the end of the stack.
constexpr size_t kMaxRuleStackBytes = 1u << 20;

bool RuleStackExhausted() {
  const char* here = static_cast<const char*>(__builtin_frame_address(0));
  return t_parse.frame && here < t_parse.frame && static_cast<size_t>(t_parse.frame - here) > kMaxRuleStackBytes;
}

// Refers to another holder: parses with whatever rule it holds at parse time. Counts the nesting
// so that a cycle entered again without consuming a character ends in a failure.
struct RuleReference : sp::parser<RuleReference> {
  using self_t = RuleReference;
  template <typename ScannerT>
  struct result {
    using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
  };
  explicit RuleReference(CParserRule::Ptr target) : target(std::move(target)) {}

  template <typename ScannerT>
  typename sp::parser_result<self_t, ScannerT>::type parse(ScannerT const& scan) const;

  CParserRule::Ptr target;
};

// Star and plus over a holder. A repetition that matches without moving on ends the loop (it
// would match the same way forever); plus still needs its first repetition to match.
struct Repetition : sp::parser<Repetition> {
  using self_t = Repetition;
  template <typename ScannerT>
  struct result {
    using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
  };
  Repetition(CParserRule::Ptr target, bool atLeastOne) : subject(std::move(target)), atLeastOne(atLeastOne) {}

  template <typename ScannerT>
  typename sp::parser_result<self_t, ScannerT>::type parse(ScannerT const& scan) const {
    using result_t = typename sp::parser_result<self_t, ScannerT>::type;
    result_t hit = scan.empty_match();
    for (bool first = true;; first = false) {
      const auto save = scan.first;
      result_t next = subject.parse(scan);
      if (!next) {
        scan.first = save;
        return first && atLeastOne ? scan.no_match() : hit;
      }
      scan.concat_match(hit, next);
      if (scan.first == save) return hit;
    }
  }

  RuleReference subject;
  bool atLeastOne;
};

// Reports the matched range to the receiver behind the link, if it still exists.
struct MatchReporter {
  explicit MatchReporter(RuleMatchLinkPtr link) : link(std::move(link)) {}
  void operator()(char const* first, char const* last) const {
    IRuleMatchReceiver* receiver = link ? link->receiver : nullptr;
    if (!receiver) return;
    while (first < last && IsRuleSpace(*first)) ++first;
    while (last > first && IsRuleSpace(last[-1])) --last;
    receiver->OnRuleMatch(CString(first, static_cast<int>(last - first)));
  }
  RuleMatchLinkPtr link;
};

// A literal that keeps its own text (held by value in the parser object); contiguous after the
// white space in front of it.
struct OwnedLiteral : sp::parser<OwnedLiteral> {
  using self_t = OwnedLiteral;
  template <typename ScannerT>
  struct result {
    using type = typename sp::match_result<ScannerT, sp::nil_t>::type;
  };
  explicit OwnedLiteral(std::string text) : text(std::move(text)) {}
  template <typename ScannerT>
  typename sp::parser_result<self_t, ScannerT>::type parse(ScannerT const& scan) const {
    return sp::strlit<char const*>(text.data(), text.data() + text.size()).parse(scan);
  }
  std::string text;
};

// ASCII classes (bytes 128..255 belong to none).
const auto kAsciiAlpha = sp::range_p('a', 'z') | sp::range_p('A', 'Z');
const auto kAsciiAlnum = sp::range_p('a', 'z') | sp::range_p('A', 'Z') | sp::range_p('0', '9');

}  // namespace

struct CParserRule::Impl {
  StoredRule rule;
  bool hasParser = false;
};

template <typename ScannerT>
typename sp::parser_result<RuleReference, ScannerT>::type RuleReference::parse(ScannerT const& scan) const {
  static_assert(std::is_same_v<ScannerT, RuleScanner>, "rules run on the phrase scanner only");
  if (t_parse.exhausted) return scan.no_match();
  if (t_parse.nesting >= kMaxRuleNesting || ++t_parse.entries > t_parse.maxEntries || RuleStackExhausted()) {
    t_parse.exhausted = true;
    return scan.no_match();
  }
  ++t_parse.nesting;
  auto hit = target->GetImpl().rule.parse(scan);
  --t_parse.nesting;
  return hit;
}

CParserRule::CParserRule() : m_impl(std::make_unique<Impl>()) {}
CParserRule::~CParserRule() = default;

bool CParserRule::HasParser() const { return m_impl->hasParser; }

namespace {

// Sets rule to element, followed by a reference to next when there is one.
template <typename Element>
void SetFollowed(CParserRule::Impl& impl, const Element& element, const CParserRule::Ptr& next) {
  if (next) {
    impl.rule = element >> RuleReference(next);
  } else {
    impl.rule = element;
  }
  impl.hasParser = true;
}

}  // namespace

void CParserRule::SetAlnum(const Ptr& next) { SetFollowed(*m_impl, kAsciiAlnum, next); }
void CParserRule::SetAlpha(const Ptr& next) { SetFollowed(*m_impl, kAsciiAlpha, next); }

void CParserRule::SetInt(const RuleMatchLinkPtr& action, const Ptr& next) {
  // The leading empty match turns the number into a range for the action, which sees its text.
  SetFollowed(*m_impl, (sp::eps_p >> sp::int_parser<int, 10, 1, -1>())[MatchReporter(action)], next);
}

void CParserRule::SetReal(const RuleMatchLinkPtr& action, const Ptr& next) {
  SetFollowed(*m_impl, (sp::eps_p >> sp::real_parser<double, sp::real_parser_policies<double>>())[MatchReporter(action)],
              next);
}

void CParserRule::SetLiteral(const CString& text, const Ptr& next) {
  SetFollowed(*m_impl, OwnedLiteral(std::string(text.GetString(), static_cast<size_t>(text.GetLength()))), next);
}

void CParserRule::SetRange(char first, char last, const Ptr& next) {
  if (first > last) {
    SetFollowed(*m_impl, sp::nothing_p, next);
  } else {
    SetFollowed(*m_impl, sp::range<char>(first, last), next);
  }
}

void CParserRule::SetSequence(const Ptr& first, const Ptr& second) {
  m_impl->rule = RuleReference(first) >> RuleReference(second);
  m_impl->hasParser = true;
}

void CParserRule::SetAlternative(const Ptr& first, const Ptr& second) {
  m_impl->rule = RuleReference(first) | RuleReference(second);
  m_impl->hasParser = true;
}

void CParserRule::SetStar(const Ptr& operand) { SetFollowed(*m_impl, Repetition(operand, false), nullptr); }
void CParserRule::SetPlus(const Ptr& operand) { SetFollowed(*m_impl, Repetition(operand, true), nullptr); }
void CParserRule::SetOptional(const Ptr& operand) { SetFollowed(*m_impl, !RuleReference(operand), nullptr); }

void CParserRule::SetAction(const Ptr& watched, const RuleMatchLinkPtr& action, const Ptr& next) {
  SetFollowed(*m_impl, RuleReference(watched)[MatchReporter(action)], next);
}

void CParserRule::CopyFrom(const CParserRule& other) {
  if (&other == this) return;
  m_impl->rule = other.m_impl->rule;
  m_impl->hasParser = other.m_impl->hasParser;
}

void CParserRule::SetNeverMatching() {
  m_impl->rule = sp::nothing_p;
  m_impl->hasParser = true;
}

bool CParserRule::ParseWhole(const char* text) const {
  if (!text || !HasParser()) return false;
  const char* first = text;
  while (IsRuleSpace(*first)) ++first;
  const char* last = first + std::char_traits<char>::length(first);
  RuleScanner scan(first, last);
  const ParseBounds outer = t_parse;
  t_parse = ParseBounds();
  t_parse.frame = static_cast<const char*>(__builtin_frame_address(0));
  t_parse.maxEntries = kMaxRuleEntries + kRuleEntriesPerByte * static_cast<long>(last - first);
  const bool hit = m_impl->rule.parse(scan) ? true : false;
  const bool exhausted = t_parse.exhausted;
  t_parse = outer;
  return hit && !exhausted && first == last;
}
