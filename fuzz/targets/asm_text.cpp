// Assembler text, assembled for the architecture chosen by the first byte (x86_32, x86_64 or
// both); the rest of the input is the text. Bad text is refused by an empty block and a line on
// the debug output, never by an exception.
#include <memory>

#include "asm/assembler/AsmCompiler.h"
#include "fuzz/FuzzTarget.h"

TW_FUZZ_TARGET(asm_text) {
  if (size < 1) return;
  const int architecture = 1 + data[0] % 3;
  const CString text(reinterpret_cast<const char*>(data + 1), static_cast<int>(size - 1));
  std::unique_ptr<CAsmMem> block(CAsmCompiler::Compile(text, architecture));
}
