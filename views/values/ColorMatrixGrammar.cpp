// The colour-matrix grammar on the phrase-level scanner: char const* iterators, white space
// skipped before every token. Built once, on the first parse.
#include "views/values/ColorMatrixGrammar.h"

#include <boost/spirit/include/classic_core.hpp>
#include <boost/spirit/include/classic_loops.hpp>

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <mutex>
#include <string>

namespace sp = boost::spirit::classic;

namespace {

float g_matrixTable[kColorMatrixElements] = {};
int g_matrixCount = 0;
std::mutex g_matrixMutex;

bool IsMatrixSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A decimal number text read the same way whatever locale the host set.
double ParseCDouble(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text.c_str(), nullptr, cLocale);
}

// Writes a matched number (its text, trimmed) to the table at the count.
struct WriteMatrixNumber {
  void operator()(char const* first, char const* last) const {
    while (first < last && IsMatrixSpace(*first)) ++first;
    while (last > first && IsMatrixSpace(last[-1])) --last;
    if (g_matrixCount >= kColorMatrixElements) return;
    g_matrixTable[g_matrixCount++] = static_cast<float>(ParseCDouble(std::string(first, last)));
  }
};

using MatrixScanner =
    sp::scanner<char const*, sp::scanner_policies<sp::skipper_iteration_policy<>, sp::match_policy, sp::action_policy>>;

struct MatrixGrammar {
  MatrixGrammar() {
    // A rule has no attribute, so its action receives the matched text; the comma follows.
    number = sp::lexeme_d[sp::real_p];
    element = number[WriteMatrixNumber()] >> sp::ch_p(',');
    matrix = sp::repeat_p(kColorMatrixElements)[element];
  }
  sp::rule<MatrixScanner> number;
  sp::rule<MatrixScanner> element;
  sp::rule<MatrixScanner> matrix;
};

}  // namespace

bool ParseColorMatrixText(const CString& text) {
  std::lock_guard<std::mutex> lock(g_matrixMutex);
  static const MatrixGrammar grammar;
  g_matrixCount = 0;
  std::string s = text.str();
  while (!s.empty() && IsMatrixSpace(s.back())) s.pop_back();
  if (!s.empty() && s.back() != ',') s += ',';
  const char* first = s.c_str();
  const char* last = first + s.size();
  const sp::parse_info<char const*> info = sp::parse(first, last, grammar.matrix, sp::space_p);
  return info.hit && info.stop == last;
}

void CopyColorMatrixTable(float out[kColorMatrixElements]) {
  std::lock_guard<std::mutex> lock(g_matrixMutex);
  for (int k = 0; k < kColorMatrixElements; ++k) out[k] = g_matrixTable[k];
}

int ColorMatrixParseCount() {
  std::lock_guard<std::mutex> lock(g_matrixMutex);
  return g_matrixCount;
}
