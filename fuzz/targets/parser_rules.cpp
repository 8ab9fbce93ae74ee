// Parser rules: the input builds a network of rules, as a schematic wires rule components, and
// then supplies the text the custom parser runs it on.
//
// Layout: instructions of three bytes (operation, a, b) up to the first zero operation byte, then
// the text. Instruction k rebuilds holder k mod kHolders; a and b name holders (a value of
// kHolders or more names none, so elements without a follower occur). Literals take the two
// bytes a and b as their text, ranges run from a to b. Holder 0 parses the text.
#include <array>
#include <string>

#include "fuzz/FuzzTarget.h"
#include "values/support/ParserRule.h"

namespace {

constexpr size_t kHolders = 6;

struct CountingReceiver : IRuleMatchReceiver {
  void OnRuleMatch(const CString& text) override { length += static_cast<size_t>(text.GetLength()); }
  size_t length = 0;
};

}  // namespace

TW_FUZZ_TARGET(parser_rules) {
  std::array<CParserRule::Ptr, kHolders> rules;
  for (auto& rule : rules) rule = std::make_shared<CParserRule>();
  CountingReceiver receiver;
  auto link = std::make_shared<CRuleMatchLink>();
  link->receiver = &receiver;
  auto holder = [&](uint8_t v) { return v % 8 < kHolders ? rules[v % 8] : CParserRule::Ptr(); };

  size_t at = 0;
  for (size_t k = 0; at + 3 <= size && data[at] != 0; ++k, at += 3) {
    CParserRule& rule = *rules[k % kHolders];
    const uint8_t a = data[at + 1], b = data[at + 2];
    // Operands of the combinators are never null: the components refuse to build without them.
    const CParserRule::Ptr first = holder(a) ? holder(a) : rules[a % kHolders];
    const CParserRule::Ptr second = holder(b) ? holder(b) : rules[b % kHolders];
    switch (data[at] % 15) {
      case 0: rule.SetAlnum(holder(a)); break;
      case 1: rule.SetAlpha(holder(a)); break;
      case 2: rule.SetInt(link, holder(a)); break;
      case 3: rule.SetReal(link, holder(a)); break;
      case 4: rule.SetLiteral(CString(reinterpret_cast<const char*>(&data[at + 1]), 2), nullptr); break;
      case 5: rule.SetRange(static_cast<char>(a), static_cast<char>(b), nullptr); break;
      case 6: rule.SetSequence(first, second); break;
      case 7: rule.SetAlternative(first, second); break;
      case 8: rule.SetStar(first); break;
      case 9: rule.SetPlus(first); break;
      case 10: rule.SetOptional(first); break;
      case 11: rule.SetAction(first, link, holder(b)); break;
      case 12: rule.CopyFrom(*first); break;
      case 13: rule.SetNeverMatching(); break;
      case 14: rule.SetLiteral(CString(reinterpret_cast<const char*>(&data[at + 1]), 1), holder(b)); break;
    }
  }
  if (at < size) ++at;  // the zero that ends the instructions
  const std::string text(reinterpret_cast<const char*>(data) + at, size - at);
  rules[0]->ParseWhole(text.c_str());
  link->receiver = nullptr;
  for (auto& rule : rules) rule->SetNeverMatching();  // breaks reference cycles
}
