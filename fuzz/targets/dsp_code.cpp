// DSP code text, coloured, translated to assembler text and assembled for x86_64 as the code
// component does. Bad code is refused by a failed translation (only the header lines), never by an
// exception; whatever the translator writes must assemble or be refused by the assembler.
#include <memory>

#include "asm/assembler/AsmCompiler.h"
#include "dsp/colouring/DspFormatter.h"
#include "dsp/translator/DspTranslator.h"
#include "fuzz/FuzzTarget.h"

TW_FUZZ_TARGET(dsp_code) {
  const CString code(reinterpret_cast<const char*>(data), static_cast<int>(size));
  CColorSpanList spans;
  CDspFormatter::Format(code, &spans);
  CString text;
  CDspTranslator::Translate(text, code);
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(text, CAsmMem::ARCH_X86_64));
}
