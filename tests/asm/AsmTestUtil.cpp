/*
 * Compiles assembler text into a block that the returned object owns, with the compiler's verdict
 * in ok, and renders a stage buffer as blank-separated hex so that tests can compare code as
 * strings.
 */
#include "tests/asm/AsmTestUtil.h"

#include <cstdio>

namespace asmtest {

std::string HexOf(const uint8_t* data, size_t size) {
  std::string text;
  char buf[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", data[i]);
    if (!text.empty()) text += ' ';
    text += buf;
  }
  return text;
}

std::string Assembled::Hex(int buffer) const {
  const std::vector<uint8_t>& code = block->StageBuffer(buffer);
  return HexOf(code.data(), code.size());
}

Assembled Assemble(const std::string& text, int architecture) {
  Assembled a;
  a.block.reset(CAsmCompiler::Compile(CString(text), architecture, &a.ok));
  return a;
}

}  // namespace asmtest
