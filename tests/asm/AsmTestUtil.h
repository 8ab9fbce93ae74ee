#pragma once
// Helpers of the assembler tests: assemble a text and read its code as hex.
#include <memory>
#include <string>

#include "asm/assembler/AsmCompiler.h"

namespace asmtest {

struct Assembled {
  std::unique_ptr<CAsmMem> block;
  bool ok = false;
  // Bytes of a stage buffer as "03 c3 ...".
  std::string Hex(int buffer = 1) const;
};

Assembled Assemble(const std::string& text, int architecture = 1);
std::string HexOf(const uint8_t* data, size_t size);

}  // namespace asmtest
