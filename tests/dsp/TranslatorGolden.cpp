/*
 * Runs the translator and the assembler and hands back their results as plain strings for
 * comparison.
 */
#include "tests/dsp/TranslatorGolden.h"

#include <memory>

#include "asm/assembler/AsmCompiler.h"
#include "dsp/translator/DspTranslator.h"
#include "tests/support/TestSupport.h"

namespace dsptest {

// A CR already there is kept: "a\r\n" becomes "a\r\r\n".
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += "\r\n";
    else out += c;
  }
  return out;
}

std::string Translate(const std::string& code) {
  CString out;
  CDspTranslator::Translate(out, CString(code));
  return out.str();
}

// The capture must exist before Compile runs; a failure that printed nothing gets a fixed text, so
// empty always means assembled.
std::string AssembleErrors(const std::string& text) {
  twtest::DebugCapture capture;
  bool ok = false;
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(CString(text), 2, &ok));
  std::string errors = capture.Text();
  if (!ok && errors.empty()) errors = "not assembled";
  return errors;
}

}  // namespace dsptest
