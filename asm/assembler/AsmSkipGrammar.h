#pragma once
// The blank-and-comment skipper of the code languages: blanks, "//" line comments and
// non-nesting "/* */" block comments. An unterminated "/*" is not a comment.
//
// The skipper runs before every token, so it is plain code bound into the scanner's policy once
// per parse: no parser object is looked up or called per skip.
#include <boost/spirit/include/classic_core.hpp>
#include <string_view>

#include "asm/assembler/AsmParseResult.h"

// The position after any run of blanks and comments at first.
inline const char* SkipBlanksAndComments(const char* first, const char* last) {
  const char* p = first;
  while (p != last) {
    const char c = *p;
    // The C locale's blanks, whatever locale the host has set.
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
      ++p;
      continue;
    }
    if (c != '/' || last - p < 2) break;
    if (p[1] == '/') {
      // Up to and including the line end ("\r\n", "\r" or "\n"), or to the end of the text; the
      // line end itself is a blank.
      p += 2;
      while (p != last && *p != '\n' && *p != '\r') ++p;
      continue;
    }
    if (p[1] != '*') break;
    const std::string_view rest(p + 2, static_cast<size_t>(last - p - 2));
    const size_t close = rest.find("*/");
    if (close == std::string_view::npos) break;  // unterminated: left in place
    p += 2 + close + 2;
  }
  return p;
}

// The skipper as a parser: matches one run of blanks and comments (at least one character).
struct skip_grammar : boost::spirit::classic::parser<skip_grammar> {
  typedef skip_grammar self_t;
  template <typename ScannerT>
  typename boost::spirit::classic::parser_result<self_t, ScannerT>::type parse(ScannerT const& scan) const {
    const char* start = scan.first;
    const char* stop = SkipBlanksAndComments(start, scan.last);
    if (stop == start) return scan.no_match();
    scan.first = stop;
    return scan.create_match(static_cast<std::size_t>(stop - start), boost::spirit::classic::nil_t(), start, stop);
  }
};

// The scanner policy that skips blanks and comments before every token.
struct SkipBlanksPolicy : boost::spirit::classic::skipper_iteration_policy<> {
  SkipBlanksPolicy() = default;
  template <typename PolicyT>
  SkipBlanksPolicy(PolicyT const& other) : boost::spirit::classic::skipper_iteration_policy<>(other) {}
  template <typename ScannerT>
  void skip(ScannerT const& scan) const {
    // Most tokens follow no blank: that case costs one comparison.
    const char* p = scan.first;
    if (p != scan.last && static_cast<unsigned char>(*p) > ' ' && *p != '/') return;
    scan.first = SkipBlanksAndComments(p, scan.last);
  }
};

// Runs a grammar over [first, last) with blanks and comments skipped between its tokens.
template <class Grammar>
SSkipParseResult ParseSkippingBlanks(const Grammar& grammar, const char* first, const char* last) {
  namespace sc = boost::spirit::classic;
  typedef sc::scanner_policies<SkipBlanksPolicy> policies_t;
  typedef sc::scanner<const char*, policies_t> scanner_t;
  const char* it = first;
  scanner_t scan(it, last, policies_t());
  sc::match<sc::nil_t> hit = grammar.parse(scan);
  SSkipParseResult result;
  result.stop = SkipBlanksAndComments(it, last);
  result.full = hit && result.stop == last;
  return result;
}
