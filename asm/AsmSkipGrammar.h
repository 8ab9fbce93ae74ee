#pragma once
// The blank-and-comment skipper of the code languages: blanks, "//" line comments and
// non-nesting "/* */" block comments. An unterminated "/*" is not a comment.
#include <boost/spirit/include/classic_core.hpp>

#include "asm/AsmParseResult.h"

struct skip_grammar : boost::spirit::classic::grammar<skip_grammar> {
  template <typename ScannerT>
  struct definition {
    boost::spirit::classic::rule<ScannerT> skip;
    explicit definition(skip_grammar const&) {
      using namespace boost::spirit::classic;
      // The C locale's blanks, whatever locale the host has set.
      skip = chset_p(" \t\n\v\f\r") | (str_p("//") >> *(anychar_p - eol_p) >> !eol_p) |
             (str_p("/*") >> *(anychar_p - str_p("*/")) >> str_p("*/"));
    }
    boost::spirit::classic::rule<ScannerT> const& start() const { return skip; }
  };
};

// The position after any run of blanks and comments at first.
inline const char* SkipBlanksAndComments(const char* first, const char* last) {
  static const skip_grammar skipper;
  return boost::spirit::classic::parse(first, last, *skipper).stop;
}

// Runs a grammar over [first, last) with blanks and comments skipped between its tokens.
template <class Grammar>
SSkipParseResult ParseSkippingBlanks(const Grammar& grammar, const char* first, const char* last) {
  namespace sc = boost::spirit::classic;
  static const skip_grammar skipper;
  typedef sc::skip_parser_iteration_policy<skip_grammar> iteration_policy_t;
  typedef sc::scanner_policies<iteration_policy_t> policies_t;
  typedef sc::scanner<const char*, policies_t> scanner_t;
  iteration_policy_t iterationPolicy(skipper);
  policies_t policies(iterationPolicy);
  const char* it = first;
  scanner_t scan(it, last, policies);
  sc::match<sc::nil_t> hit = grammar.parse(scan);
  SSkipParseResult result;
  result.stop = SkipBlanksAndComments(it, last);
  result.full = hit && result.stop == last;
  return result;
}
